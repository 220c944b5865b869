#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The EDF models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class EDFFactoryRegistrar
  : public EntityFactoryRegistrar<IEDFFactory, EDFFactoryArray>
{
  public:
    // The search paths are not used.
    explicit EDFFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
