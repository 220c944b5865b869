#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary UniformPixelRendererFactory::get_params_metadata()
{
    Dictionary metadata;

    metadata.insert(
        "samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("label", "Samples")
            .insert("help", "Number of anti-aliasing samples"));

    metadata.insert(
        "force_antialiasing",
        Dictionary()
            .insert("type", "bool")
            .insert("default", "false")
            .insert("label", "Force Anti-Aliasing")
            .insert(
                "help",
                "When using 1 sample/pixel and Force Anti-Aliasing is disabled, samples are placed at the center of pixels"));

    return metadata;
}

}   // namespace renderer
