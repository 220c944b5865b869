#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/scene/iassemblyfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The assembly models of a project by model name: "archive_assembly" and
// "generic_assembly" from construction on, and those that plug-ins add through
// register_factory_plugin().
//

class AssemblyFactoryRegistrar
  : public EntityFactoryRegistrar<IAssemblyFactory, AssemblyFactoryArray>
{
  public:
    // The search paths are not used.
    explicit AssemblyFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
