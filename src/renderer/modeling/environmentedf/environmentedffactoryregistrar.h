#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The environment EDF models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class EnvironmentEDFFactoryRegistrar
  : public EntityFactoryRegistrar<IEnvironmentEDFFactory, EnvironmentEDFFactoryArray>
{
  public:
    // The search paths are not used.
    explicit EnvironmentEDFFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
