#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"

#include "renderer/modeling/bsdf/diffusebtdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bsdf/specularbrdf.h"
#include "renderer/modeling/bsdf/specularbtdf.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IBSDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IBSDFFactory, BSDFFactoryArray>;

BSDFFactoryRegistrar::BSDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new DiffuseBTDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new GlassBSDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new LambertianBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new SpecularBRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSDFFactory>(new SpecularBTDFFactory()));
}

}   // namespace renderer
