/*
 * Instantiates the registrar template for stage factories and registers the two built-in models,
 * the colour map and the render stamp, in every registrar constructed.
 */
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"
#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // The template bodies come from the "impl" headers included above; the explicit instantiations
    // here let other files link to them.
    template class APIArray<renderer::IPostProcessingStageFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IPostProcessingStageFactory, PostProcessingStageFactoryArray>;

PostProcessingStageFactoryRegistrar::PostProcessingStageFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<IPostProcessingStageFactory>(new ColorMapPostProcessingStageFactory()));
    register_factory(foundation::auto_release_ptr<IPostProcessingStageFactory>(new RenderStampPostProcessingStageFactory()));
}

}   // namespace renderer
