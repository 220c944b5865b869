#pragma once

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/dictionary.h"

#include <string>

namespace renderer
{

//
// What the BRDF models share when they read their evaluated inputs: the ranges that
// keep their formulas finite, the relative index of refraction at a point, and the
// metadata they publish. Stateless.
//

// The value kept within [low, high]; NaN becomes low. Used on inputs whose value
// would otherwise give NaN or infinite results.
inline float clamp_input(const float x, const float low, const float high)
{
    return x > low ? (x < high ? x : high) : low;
}

// Phong-like exponents above this overflow the normalisations of their lobes.
const float MaxLobeExponent = 1.0e18f;

// The index of refraction of the medium the point's ray travels in, 1 without medium.
inline float get_outside_ior(const ShadingPoint& shading_point)
{
    const ShadingRay::Medium* medium = shading_point.get_ray().get_current_medium();
    return medium != nullptr ? medium->m_ior : 1.0f;
}

// The outside index of refraction over the surface's, kept within [1/3, 3]: the range
// of dielectrics against the media they sit in, beyond which the fit of the internal
// diffuse reflectance passes 1. A non-positive or NaN index becomes 1/3.
inline float compute_relative_ior(const float outside_ior, const float ior)
{
    return 1.0f / clamp_input(ior / outside_ior, 1.0f / 3.0f, 3.0f);
}

// The "entity_types" of input metadata: colours and textures, or textures only.
inline foundation::Dictionary colors_and_textures()
{
    return
        foundation::Dictionary()
            .insert("color", "Colors")
            .insert("texture_instance", "Texture Instances");
}

inline foundation::Dictionary textures_only()
{
    return foundation::Dictionary().insert("texture_instance", "Texture Instances");
}

// A factory's model metadata: its "name" and "label".
inline foundation::Dictionary make_model_metadata(const char* model, const char* label)
{
    return
        foundation::Dictionary()
            .insert("name", model)
            .insert("label", label);
}

// The metadata of a required reflectance, a colour or texture, and of its optional
// multiplier "<name>_multiplier" ("<label> Multiplier"), a texture defaulting to 1.
inline void add_reflectance_input_metadata(
    foundation::DictionaryArray&    metadata,
    const char*                     name,
    const char*                     label,
    const char*                     default_value)
{
    metadata.push_back(make_colormap_input_metadata(name, label, "required", default_value, colors_and_textures()));

    const std::string multiplier_name = std::string(name) + "_multiplier";
    const std::string multiplier_label = std::string(label) + " Multiplier";
    metadata.push_back(
        make_colormap_input_metadata(
            multiplier_name.c_str(), multiplier_label.c_str(), "optional", "1.0", textures_only()));
}

}   // namespace renderer
