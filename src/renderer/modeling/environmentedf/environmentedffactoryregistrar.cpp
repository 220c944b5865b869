#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEnvironmentEDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEnvironmentEDFFactory, EnvironmentEDFFactoryArray>;

EnvironmentEDFFactoryRegistrar::EnvironmentEDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
