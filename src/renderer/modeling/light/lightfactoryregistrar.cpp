#include "renderer/modeling/light/lightfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::ILightFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<ILightFactory, LightFactoryArray>;

LightFactoryRegistrar::LightFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
