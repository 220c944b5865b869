#pragma once

#include "foundation/image/regularspectrum.h"

#include <cstddef>

namespace renderer
{

//
// The renderer's 31 bands, 400 to 700 nm in 10 nm steps, and the resampling of
// spectral values given over any wavelength range onto them.
//

// The band centres in nanometres.
extern const foundation::RegularSpectrum31f g_light_wavelengths_nm;

// The same in micrometres, each the nanometre value times 0.001f in single precision.
extern const foundation::RegularSpectrum31f g_light_wavelengths_um;

// count wavelengths evenly spaced from low to high; one count gives the midpoint.
void generate_wavelengths(
    const float                         low,
    const float                         high,
    const std::size_t                   count,
    float*                              output);

// Resamples count values (at least 1), evenly spaced from low to high nanometres, onto
// the 31 bands; before low the first value holds, after high the last.
void spectral_values_to_spectrum(
    const float                         low,
    const float                         high,
    const std::size_t                   count,
    const float*                        values,
    foundation::RegularSpectrum31f&     spectrum);

}   // namespace renderer
