#pragma once

#include "renderer/utility/dynamicspectrum.h"

namespace foundation { class DictionaryArray; }
namespace renderer { class InputArray; }
namespace renderer { class Light; }

namespace renderer
{

//
// The inputs of the lights that emit one uniform quantity (an intensity or an
// irradiance) scaled by a multiplier and an exposure.
//

// The evaluated inputs, in the layout of the input array.
struct UniformEmissionInputValues
{
    DynamicSpectrum31f  m_value;
    float               m_multiplier;
    float               m_exposure;
};

// Declares the quantity (required), its multiplier (1.0) and "exposure" (0.0).
void declare_uniform_emission_inputs(
    InputArray&                     inputs,
    const char*                     value_name,
    const char*                     multiplier_name);

// Their input metadata, in the same order.
void add_uniform_emission_input_metadata(
    foundation::DictionaryArray&    metadata,
    const char*                     value_name,
    const char*                     value_label,
    const char*                     multiplier_name,
    const char*                     multiplier_label);

// At frame begin: requires the light's inputs, which are these three, to be uniform
// (false, with the error, at the first that is not), warns when nothing is emitted, and evaluates them with the
// quantity multiplied out: value x multiplier x 2^exposure.
bool evaluate_uniform_emission(
    const Light&                    light,
    const char*                     value_name,
    const char*                     multiplier_name,
    UniformEmissionInputValues&     values);

}   // namespace renderer
