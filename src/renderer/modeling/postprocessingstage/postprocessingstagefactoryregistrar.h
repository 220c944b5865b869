#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The post-processing stage models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class PostProcessingStageFactoryRegistrar
  : public EntityFactoryRegistrar<IPostProcessingStageFactory, PostProcessingStageFactoryArray>
{
  public:
    // The search paths are not used.
    explicit PostProcessingStageFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
