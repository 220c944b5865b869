#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IPostProcessingStageFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IPostProcessingStageFactory, PostProcessingStageFactoryArray>;

PostProcessingStageFactoryRegistrar::PostProcessingStageFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
