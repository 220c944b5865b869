#pragma once

namespace foundation
{

// Built-in palettes: linear RGB floats, three per entry, from value 0 to value 1.
extern const float MagmaColorMapLinearRGB[256 * 3];
extern const float InfernoColorMapLinearRGB[256 * 3];
extern const float PlasmaColorMapLinearRGB[256 * 3];
extern const float ViridisColorMapLinearRGB[256 * 3];
extern const float JetColorMapLinearRGB[9 * 3];

}   // namespace foundation
