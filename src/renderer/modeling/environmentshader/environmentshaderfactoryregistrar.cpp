#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEnvironmentShaderFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEnvironmentShaderFactory, EnvironmentShaderFactoryArray>;

EnvironmentShaderFactoryRegistrar::EnvironmentShaderFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
