#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/object/iobjectfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The object models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class ObjectFactoryRegistrar
  : public EntityFactoryRegistrar<IObjectFactory, ObjectFactoryArray>
{
  public:
    // The search paths are not used.
    explicit ObjectFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
