#pragma once

#include <cstddef>

namespace foundation { template <typename T, std::size_t N> class Color; }
namespace foundation { template <typename T, std::size_t N> class RegularSpectrum; }
namespace foundation { class LightingConditions; }
namespace renderer { template <typename T, std::size_t N> class DynamicSpectrum; }

namespace renderer
{

// CIE illuminant D65 with the CIE 1931 2-degree observer: the lighting conditions
// under which the renderer turns spectra into CIE XYZ and RGB. Built at load.
extern const foundation::LightingConditions g_std_lighting_conditions;

// The linear RGB of a colour value in the calling thread's spectrum mode: the three
// components themselves in RGB mode; in spectral mode the bands' CIE XYZ under the
// standard lighting conditions turned into linear RGB, each channel raised to 0 when
// negative.
foundation::Color<float, 3> to_linear_rgb(const DynamicSpectrum<float, 31>& value);

// The spectrum of a linear RGB colour, reflectance or emission alike: Smits' conversion
// over basis spectra derived at load from Smits' reflectance basis so that each reads
// back exactly to its own colour under the standard lighting conditions and has no
// negative band. Every colour of non-negative components therefore reads back as itself
// (within float rounding), and white averages 1 over the bands (1.0003) with every band
// within 0.23% of 1. A negative component can give negative bands.
void linear_rgb_to_spectrum(
    const foundation::Color<float, 3>&      linear_rgb,
    foundation::RegularSpectrum<float, 31>& spectrum);

}   // namespace renderer
