#pragma once

#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// Perlin's improved gradient noise over a lattice of period 256, and two sums of its
// octaves. All three are deterministic: their permutation table is drawn once when the
// library loads.
//

// In [-1, 1]; 0 at every lattice point.
template <typename T>
T noise(const Vector<T, 3>& p);

// Fractional Brownian motion: the octaves' noise weighted by amplitudes that start at 1
// and are multiplied by gain while the frequency is multiplied by lacunarity, divided
// by the sum of the amplitudes.
template <typename T>
T fbm(const Vector<T, 3>& p, const std::size_t octaves, const T lacunarity, const T gain);

// The same sum with the magnitude of each octave's noise.
template <typename T>
T turbulence(const Vector<T, 3>& p, const std::size_t octaves, const T lacunarity, const T gain);

}   // namespace foundation
