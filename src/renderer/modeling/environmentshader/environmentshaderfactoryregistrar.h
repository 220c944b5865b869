#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The environment shader models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class EnvironmentShaderFactoryRegistrar
  : public EntityFactoryRegistrar<IEnvironmentShaderFactory, EnvironmentShaderFactoryArray>
{
  public:
    // The search paths are not used.
    explicit EnvironmentShaderFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
