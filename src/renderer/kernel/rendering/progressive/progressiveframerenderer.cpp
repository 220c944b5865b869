#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary ProgressiveFrameRendererFactory::get_params_metadata()
{
    Dictionary metadata;

    metadata.insert(
        "max_fps",
        Dictionary()
            .insert("type", "float")
            .insert("default", "30.0")
            .insert("label", "Max FPS")
            .insert("help", "Maximum progressive rendering update rate in frames per second"));

    metadata.insert(
        "max_average_spp",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("unlimited", "true")
            .insert("label", "Max Average Samples Per Pixel")
            .insert("help", "Maximum number of average samples per pixel"));

    metadata.insert(
        "time_limit",
        Dictionary()
            .insert("type", "int")
            .insert("default", "60")
            .insert("unlimited", "true")
            .insert("label", "Time Limit:")
            .insert("help", "Maximum rendering time"));

    return metadata;
}

}   // namespace renderer
