/*
 * Builds the dictionaries that describe colour inputs and their texture multipliers for the BSDF
 * factories, without keeping any state.
 */
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <string>

using namespace foundation;

namespace renderer
{

Dictionary colors_and_textures_entity_types()
{
    return
        Dictionary()
            .insert("color", "Colors")
            .insert("texture_instance", "Texture Instances");
}

Dictionary textures_only()
{
    return Dictionary().insert("texture_instance", "Texture Instances");
}

// Appends two entries and leaves those already in the array alone. The name and label must not be
// null, as std::string is built from both.
void add_color_with_multiplier_metadata(
    DictionaryArray&    metadata,
    const char*         name,
    const char*         label,
    const char*         default_value)
{
    metadata.push_back(make_colormap_input_metadata(name, label, "required", default_value, colors_and_textures_entity_types()));

    // Named locals keep the characters alive while their c_str() pointers are used below.
    // "reflectance" becomes "reflectance_multiplier".
    const std::string multiplier_name = std::string(name) + "_multiplier";
    const std::string multiplier_label = std::string(label) + " Multiplier";

    metadata.push_back(
        make_colormap_input_metadata(
            multiplier_name.c_str(), multiplier_label.c_str(), "optional", "1.0", textures_only()));
}

}   // namespace renderer
