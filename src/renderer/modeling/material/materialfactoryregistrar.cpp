#include "renderer/modeling/material/materialfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IMaterialFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IMaterialFactory, MaterialFactoryArray>;

MaterialFactoryRegistrar::MaterialFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
