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
// over basis spectra derived at load from Smits' reflectance basis. White is the flat
// spectrum of 1, which reads back within 0.26% of white under the standard lighting
// conditions; each other basis spectrum reads back exactly as its own colour and has
// every band in [0, 1]. A colour of components in [0, 1] therefore has no band above
// the largest component, and a colour of non-negative components reads back within
// 0.3% of itself, exactly (within float rounding) when its smallest component is 0.
// A negative component can give negative bands.
void linear_rgb_to_spectrum(
    const foundation::Color<float, 3>&      linear_rgb,
    foundation::RegularSpectrum<float, 31>& spectrum);

}   // namespace renderer
