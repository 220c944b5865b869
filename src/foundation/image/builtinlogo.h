#pragma once

#include <cstddef>

namespace foundation
{

// The library's logo, a lantern, for stamps drawn into rendered images.
constexpr std::size_t BuiltinLogoWidth = 256;
constexpr std::size_t BuiltinLogoHeight = 243;

// BuiltinLogoWidth x BuiltinLogoHeight pixels of 4 floats (RGBA, premultiplied alpha),
// rows from the top, without padding. Made on first use; read-only afterwards.
const float* builtin_logo_256();

}   // namespace foundation
