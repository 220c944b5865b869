/*
 * Binds post-processing stages to Python through the shared template for entity kinds that have
 * models, which takes the stage's types, its error text and the Python names of its classes.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"

namespace bindpostprocessingstage
{
    // A named array, because C++ does not accept a string literal as a template argument.
    constexpr char not_found[] = "Post Processing Stage model not found";
}

void bind_post_processing_stage()
{
    using renderer::PostProcessingStage;

    // The call returns the class it has registered, so members particular to stages, such as
    // get_order, are chained onto it.
    bind_model_kind<
        PostProcessingStage,
        renderer::ConnectableEntity,
        renderer::IPostProcessingStageFactory,
        renderer::PostProcessingStageFactoryRegistrar,
        bindpostprocessingstage::not_found>(
        "PostProcessingStage",
        "A post-processing stage entity: an operation on the frame's image once it is rendered.",
        "PostProcessingStageContainer", "IPostProcessingStageFactory", "PostProcessingStageFactoryRegistrar")
        .def("get_order", &PostProcessingStage::get_order, bpy::args("self"),
             "The rank of the stage among the frame's stages: lower orders run first.");
}
