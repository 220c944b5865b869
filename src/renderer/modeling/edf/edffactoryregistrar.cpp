/*
 * Registers the built-in cone and diffuse EDF factories at construction, handing over ownership of
 * both, and instantiates the array and registrar templates for EDF factories.
 */
#include "renderer/modeling/edf/edffactoryregistrar.h"

#include "renderer/modeling/edf/coneedf.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEDFFactory, EDFFactoryArray>;

EDFFactoryRegistrar::EDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // A further built-in model needs its own line here.
    register_factory(foundation::auto_release_ptr<IEDFFactory>(new ConeEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEDFFactory>(new DiffuseEDFFactory()));
}

}   // namespace renderer
