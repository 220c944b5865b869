#pragma once

namespace foundation { class DictionaryArray; }
namespace renderer { class InputArray; }

namespace renderer
{

// Declares, in this order, "weight", "reflectance", "reflectance_multiplier", "mfp",
// "mfp_multiplier", "ior" and "fresnel_weight".
void declare_bssrdf_inputs(InputArray& inputs);

// The inputs that every reflectance-driven BSSRDF shows: "weight", the reflectance
// and the mean free path with their multipliers, "ior" and "fresnel_weight".
void add_bssrdf_input_metadata(
    foundation::DictionaryArray&    metadata,
    const char*                     reflectance_label);

}   // namespace renderer
