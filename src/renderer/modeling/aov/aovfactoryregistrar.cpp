#include "renderer/modeling/aov/aovfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IAOVFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IAOVFactory, AOVFactoryArray>;

AOVFactoryRegistrar::AOVFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
