#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The AOV models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class AOVFactoryRegistrar
  : public EntityFactoryRegistrar<IAOVFactory, AOVFactoryArray>
{
  public:
    // The search paths are not used.
    explicit AOVFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
