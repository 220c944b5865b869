#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/material/imaterialfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The material models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class MaterialFactoryRegistrar
  : public EntityFactoryRegistrar<IMaterialFactory, MaterialFactoryArray>
{
  public:
    // The search paths are not used.
    explicit MaterialFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
