#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/volume/ivolumefactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The volume models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class VolumeFactoryRegistrar
  : public EntityFactoryRegistrar<IVolumeFactory, VolumeFactoryArray>
{
  public:
    // The search paths are not used.
    explicit VolumeFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
