/*
 * Builds the input descriptions that environment EDF factories share: the block common to the sky
 * models and the entry for a radiance. The sky block is appended to the caller's array, so a model
 * can add its own entries around it, while the radiance entry is returned for the caller to store.
 * Defaults and limits are mere strings here; nothing in this code applies them to an entity's
 * parameters.
 */
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void IEnvironmentEDFFactory::add_common_sky_input_metadata(DictionaryArray& metadata)
{
    // The angle is measured from the zenith: 0 puts the sun overhead and 90 on the horizon, so the
    // hard limits keep it from going below.
    metadata.push_back(
        make_numeric_input_metadata(
            "sun_theta", "Sun Theta Angle", "required", "45.0", "0.0", "hard", "90.0", "hard")
            .insert("help", "Sun polar (vertical) angle in degrees"));

    // The limits are soft because an azimuth wraps around: 370 degrees is the same direction as
    // 10.
    metadata.push_back(
        make_numeric_input_metadata(
            "sun_phi", "Sun Phi Angle", "required", "0.0", "-360.0", "soft", "360.0", "soft")
            .insert("help", "Sun azimuthal (horizontal) angle in degrees"));

    // Unlike the numeric entries, this one can also be bound to a texture instance.
    metadata.push_back(
        make_colormap_input_metadata("turbidity", "Turbidity", "required", "1.0", Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("help", "Atmospheric haziness"));

    metadata.push_back(
        make_numeric_input_metadata(
            "turbidity_multiplier", "Turbidity Multiplier", "optional", "2.0", "0.0", "hard", "8.0", "hard")
            .insert("help", "Atmospheric haziness multiplier"));

    metadata.push_back(
        make_numeric_input_metadata(
            "luminance_multiplier", "Luminance Multiplier", "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Sky luminance multiplier"));

    metadata.push_back(
        make_numeric_input_metadata(
            "luminance_gamma", "Luminance Gamma", "optional", "1.0", "0.0", "hard", "3.0", "soft")
            .insert("help", "Sky luminance gamma"));

    metadata.push_back(
        make_numeric_input_metadata(
            "saturation_multiplier", "Saturation Multiplier", "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Sky color saturation multiplier"));

    // A text entry without limits, so negative shifts can be entered too.
    metadata.push_back(
        make_input_metadata("horizon_shift", "Horizon Shift", "text", "optional", "0.0")
            .insert("help", "Shift the horizon vertically"));
}

// Offers colors but no texture instances, which suits a model such as the constant one that caches
// a single radiance per frame.
Dictionary IEnvironmentEDFFactory::make_radiance_input_metadata(
    const char*     name,
    const char*     label,
    const char*     default_value,
    const char*     help)
{
    return
        make_colormap_input_metadata(name, label, "required", default_value, Dictionary().insert("color", "Colors"))
            .insert("help", help);
}

}   // namespace renderer
