/*
 * Registers the built-in volume model and instantiates the array and registrar templates for
 * volume factories.
 */
#include "renderer/modeling/volume/volumefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/volume/genericvolume.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation
{
    template class APIArray<renderer::IVolumeFactory*>;
}

namespace renderer
{

// Explicit instantiation emits the registrar's members here, where the header with their
// implementation is included.
template class EntityFactoryRegistrar<IVolumeFactory, VolumeFactoryArray>;

VolumeFactoryRegistrar::VolumeFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<IVolumeFactory>(new GenericVolumeFactory()));
}

}   // namespace renderer
