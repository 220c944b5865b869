#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/light/ilightfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The light models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class LightFactoryRegistrar
  : public EntityFactoryRegistrar<ILightFactory, LightFactoryArray>
{
  public:
    // The search paths are not used.
    explicit LightFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
