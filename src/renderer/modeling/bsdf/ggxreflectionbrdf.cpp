/*
 * Builds the metadata that describes the inputs shared by the models derived from
 * GGXReflectionBRDF; the inputs themselves are declared separately.
 */
#include "renderer/modeling/bsdf/ggxreflectionbrdf.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void append_lobe_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_colormap_input_metadata(
            "reflectance_multiplier", "Reflectance Multiplier", "optional", "1.0",
            Dictionary().insert("texture_instance", "Texture Instances")));

    // The defaults repeat those in declare_lobe_inputs, 0.15 here and 0.0 for anisotropy, so a
    // change has to be made in both places.
    metadata.push_back(
        make_bounded_input_metadata("roughness", "Roughness", "colormap", "optional", "0.15", "0.0", "hard", "1.0", "hard")
            .insert("entity_types", colors_and_textures_entity_types()));

    metadata.push_back(
        make_bounded_input_metadata("anisotropy", "Anisotropy", "colormap", "optional", "0.0", "-1.0", "hard", "1.0", "hard")
            .insert("entity_types", colors_and_textures_entity_types()));
}

// Returned instead of appended, which leaves its position in the list to the caller.
Dictionary energy_compensation_input_metadata()
{
    return make_numeric_input_metadata("energy_compensation", "Energy Compensation", "optional", "0.0", "0.0", "hard", "1.0", "hard");
}

}   // namespace renderer
