/*
 * Hands one factory of each built-in BSSRDF model to the registrar while it is constructed, and
 * instantiates the array and registrar templates for BSSRDF factories.
 */
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"

#include "renderer/modeling/bssrdf/betterdipolebssrdf.h"
#include "renderer/modeling/bssrdf/directionaldipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/bssrdf/standarddipolebssrdf.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // An explicit instantiation has to stand in a namespace that encloses its template, hence the
    // separate foundation block.
    template class APIArray<renderer::IBSSRDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IBSSRDFFactory, BSSRDFFactoryArray>;

BSSRDFFactoryRegistrar::BSSRDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // The factories are created on the heap and passed on through auto_release_ptr, since
    // release() of such a factory is "delete this". A further built-in model needs its header
    // above and a line here.
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new BetterDipoleBSSRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new DirectionalDipoleBSSRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new GaussianBSSRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new NormalizedDiffusionBSSRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new RandomwalkBSSRDFFactory()));
    register_factory(foundation::auto_release_ptr<IBSSRDFFactory>(new StandardDipoleBSSRDFFactory()));
}

}   // namespace renderer
