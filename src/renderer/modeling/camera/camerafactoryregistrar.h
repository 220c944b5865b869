#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The camera models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class CameraFactoryRegistrar
  : public EntityFactoryRegistrar<ICameraFactory, CameraFactoryArray>
{
  public:
    // The search paths are not used.
    explicit CameraFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
