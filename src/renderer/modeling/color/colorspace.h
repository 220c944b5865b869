#pragma once

namespace foundation { class LightingConditions; }

namespace renderer
{

// CIE illuminant D65 with the CIE 1931 2-degree observer: the lighting conditions
// under which the renderer turns spectra into CIE XYZ and RGB. Built at load.
extern const foundation::LightingConditions g_std_lighting_conditions;

}   // namespace renderer
