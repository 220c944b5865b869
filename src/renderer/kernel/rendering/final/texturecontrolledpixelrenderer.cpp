#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary TextureControlledPixelRendererFactory::get_params_metadata()
{
    Dictionary metadata;

    metadata.insert(
        "min_samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "0")
            .insert("label", "Minimum Samples")
            .insert("help", "Minimum number of anti-aliasing samples"));

    metadata.insert(
        "max_samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("label", "Maximum Samples")
            .insert("help", "Maximum number of anti-aliasing samples"));

    metadata.insert(
        "file_path",
        Dictionary()
            .insert("type", "text")
            .insert("default", "")
            .insert("label", "File Path")
            .insert("help", "Path to a black and white texture used to determine the sample count"));

    metadata.insert(
        "force_antialiasing",
        Dictionary()
            .insert("type", "bool")
            .insert("default", "true")
            .insert("label", "Force Anti-Aliasing")
            .insert(
                "help",
                "When using 1 sample/pixel and Force Anti-Aliasing is disabled, samples are placed at the center of pixels"));

    return metadata;
}

}   // namespace renderer
