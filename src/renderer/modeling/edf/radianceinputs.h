#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include <cmath>

namespace foundation { class DictionaryArray; }
namespace renderer { class InputArray; }

namespace renderer
{

// The inputs that lead the input arrays of the built-in EDFs, in this order:
// "radiance" (required), "radiance_multiplier" (1.0) and "exposure" (0.0).
void declare_radiance_inputs(InputArray& inputs);

// Their input metadata, in the same order.
void add_radiance_input_metadata(foundation::DictionaryArray& metadata);

// The emitted value radiance x (radiance multiplier x 2^exposure) of an input record
// that leads with those three inputs.
template <typename InputValues>
void compute_emitted_radiance(const InputValues& values, DynamicSpectrum31f& value)
{
    value = values.m_radiance;
    value *= values.m_radiance_multiplier * std::exp2(values.m_exposure);
}

}   // namespace renderer
