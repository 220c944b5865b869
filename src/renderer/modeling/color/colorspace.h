#pragma once

#include <cstddef>

namespace foundation { template <typename T, std::size_t N> class Color; }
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

}   // namespace renderer
