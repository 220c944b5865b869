#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The BSSRDF models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class BSSRDFFactoryRegistrar
  : public EntityFactoryRegistrar<IBSSRDFFactory, BSSRDFFactoryArray>
{
  public:
    // The search paths are not used.
    explicit BSSRDFFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
