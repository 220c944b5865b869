#include "renderer/modeling/volume/volumefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IVolumeFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IVolumeFactory, VolumeFactoryArray>;

VolumeFactoryRegistrar::VolumeFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
