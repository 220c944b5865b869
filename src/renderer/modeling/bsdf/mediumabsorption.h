#pragma once

#include <algorithm>

namespace renderer { class InputArray; }
namespace renderer { class OnFrameBeginMessageContext; }

namespace renderer
{

//
// The absorption of the medium behind a refracting interface, as the transmissive models
// read its transmittance, absorption coefficient and density: a transmittance above 1,
// or a coefficient or density below 0, would make the absorption a gain.
//

// The transmittance, at most 1. Not a number stays one.
inline float cap_medium_transmittance(const float transmittance)
{
    return std::min(transmittance, 1.0f);
}

// The density times the scale, each below its minimum 0 taken at 0, which absorbs nothing.
inline float medium_density(const float density, const float scale)
{
    return std::max(0.0f, density) * std::max(0.0f, scale);
}

// The absorption coefficient, below its minimum 0 taken at 0, which absorbs nothing.
inline float medium_absorption_coefficient(const float coefficient)
{
    return std::max(0.0f, coefficient);
}

// Warns, naming the BSDF of the context, when the uniform value of the transmittance
// input, times that of the multiplier input when one is named, is above 1 in some
// band: the medium takes it as 1. Called once per frame, from on_frame_begin.
void report_medium_transmittance_above_1(
    const InputArray&                   inputs,
    const char*                         transmittance,
    const char*                         multiplier,
    const OnFrameBeginMessageContext&   context);

// Warns, naming the BSDF of the context, when the uniform value of the absorption
// coefficient input is below 0 in some band: the medium takes it as 0. Called once per
// frame, from on_frame_begin.
void report_medium_absorption_below_0(
    const InputArray&                   inputs,
    const char*                         coefficient,
    const OnFrameBeginMessageContext&   context);

}   // namespace renderer
