/*
 * Registers the built-in BSDF models when the registrar is constructed, and instantiates the
 * templates it is built on. Each factory is created on the heap and handed over in an
 * auto_release_ptr, which passes its ownership along. A new built-in model needs both its header
 * included here and a line in the constructor; otherwise projects find it by name only if a
 * plug-in registers it.
 */
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"

#include "renderer/modeling/bsdf/ashikhminbrdf.h"
#include "renderer/modeling/bsdf/blinnbrdf.h"
#include "renderer/modeling/bsdf/bsdfblend.h"
#include "renderer/modeling/bsdf/bsdfmix.h"
#include "renderer/modeling/bsdf/diffusebtdf.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/bsdf/kelemenbrdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bsdf/metalbrdf.h"
#include "renderer/modeling/bsdf/orennayarbrdf.h"
#include "renderer/modeling/bsdf/plasticbrdf.h"
#include "renderer/modeling/bsdf/sheenbrdf.h"
#include "renderer/modeling/bsdf/specularbrdf.h"
#include "renderer/modeling/bsdf/specularbtdf.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // Emits the array's members, defined in apiarrayimpl.h, in this translation unit. The
    // instantiation has to stand in a namespace enclosing the template, hence the separate
    // foundation block.
    template class APIArray<renderer::IBSDFFactory*>;
}

namespace renderer
{

// Does the same for the registrar's base class, with the definitions from
// entityfactoryregistrarimpl.h.
template class EntityFactoryRegistrar<IBSDFFactory, BSDFFactoryArray>;

BSDFFactoryRegistrar::BSDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // The base class is fully constructed before this body runs, so register_factory() can be used
    // at once. Factories must come from new, since release(), as in the blend and mix factories,
    // deletes the object.
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new AshikhminBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new BlinnBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new BSDFBlendFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new BSDFMixFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new DiffuseBTDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new DisneyBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new GlassBSDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new GlossyBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new KelemenBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new LambertianBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new MetalBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new OrenNayarBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new PlasticBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new SheenBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new SpecularBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new SpecularBTDFFactory()));
}

}   // namespace renderer
