/*
 * Hashes the eight corners of the lattice cell around a point through the shared permutation
 * table, then blends the corner gradients' contributions along x, y and z. Both octave sums call
 * this noise at growing or shrinking positions and normalize by the total amplitude. The table is
 * filled by a static constructor in another source file, so a call made during static
 * initialization may read it too early.
 */
#include "foundation/math/noise.h"

#include "foundation/math/noisepermutations.h"

#include <cmath>
#include <cstdint>

namespace foundation
{

namespace
{
    // Dot product of the corner's offset with one of the twelve cube-edge gradients,
    // picked by the low four bits of the hash (four of them repeated).
    template <typename T>
    T grad(const std::size_t hash, const T x, const T y, const T z)
    {
        // Hash 12 gives y + x, the same as hash 0, and hash 13 gives -y + z, the same as hash 9.
        const std::size_t h = hash & 15;
        const T u = h < 8 ? x : y;
        const T v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
    }

    // The first and second derivatives vanish at 0 and 1, so neighbouring cells join smoothly;
    // fade(0.5) is 0.5.
    template <typename T>
    T fade(const T t)
    {
        return (t * t * t) * ((t * T(6.0) - T(15.0)) * t + T(10.0));
    }

    template <typename T>
    T lerp(const T a, const T b, const T s)
    {
        return a * (T(1.0) - s) + b * s;
    }
}

template <typename T>
T noise(const Vector<T, 3>& p)
{
    const std::size_t* P = noise_impl::g_perms;

    // Rounding down, not toward zero, keeps the fractions in the cell: -0.25 gives cell -1 and
    // fraction 0.75. The floored coordinates must fit in 32 bits.
    const std::int32_t nx = static_cast<std::int32_t>(std::floor(p.x));
    const std::int32_t ny = static_cast<std::int32_t>(std::floor(p.y));
    const std::int32_t nz = static_cast<std::int32_t>(std::floor(p.z));

    const T fx = p.x - static_cast<T>(nx);
    const T fy = p.y - static_cast<T>(ny);
    const T fz = p.z - static_cast<T>(nz);

    // The lattice repeats every 256 units, negative coordinates included.
    const std::size_t X = static_cast<std::size_t>(nx & 255);
    const std::size_t Y = static_cast<std::size_t>(ny & 255);
    const std::size_t Z = static_cast<std::size_t>(nz & 255);

    // Each sum is at most 255 + 255, so even the + 1 lookups stay within the 512 entries of the
    // first table.
    const std::size_t A = P[X] + Y;
    const std::size_t AA = P[A] + Z;
    const std::size_t AB = P[A + 1] + Z;
    const std::size_t B = P[X + 1] + Y;
    const std::size_t BA = P[B] + Z;
    const std::size_t BB = P[B + 1] + Z;

    // The digits name the corner's x, y and z steps; each gradient is dotted with the offset from
    // that corner to the point.
    const T c000 = grad(P[AA], fx, fy, fz);
    const T c100 = grad(P[BA], fx - T(1.0), fy, fz);
    const T c010 = grad(P[AB], fx, fy - T(1.0), fz);
    const T c110 = grad(P[BB], fx - T(1.0), fy - T(1.0), fz);
    const T c001 = grad(P[AA + 1], fx, fy, fz - T(1.0));
    const T c101 = grad(P[BA + 1], fx - T(1.0), fy, fz - T(1.0));
    const T c011 = grad(P[AB + 1], fx, fy - T(1.0), fz - T(1.0));
    const T c111 = grad(P[BB + 1], fx - T(1.0), fy - T(1.0), fz - T(1.0));

    const T sx = fade(fx);
    const T sy = fade(fy);
    const T sz = fade(fz);

    const T e00 = lerp(c000, c100, sx);
    const T e10 = lerp(c010, c110, sx);
    const T e01 = lerp(c001, c101, sx);
    const T e11 = lerp(c011, c111, sx);

    const T q0 = lerp(e00, e10, sy);
    const T q1 = lerp(e01, e11, sy);

    const T r = lerp(q0, q1, sz);

    // NaN passes through.
    return r > T(1.0) ? T(1.0) : r < T(-1.0) ? T(-1.0) : r;
}

template <typename T>
T fbm(const Vector<T, 3>& p, const std::size_t octaves, const T lacunarity, const T gain)
{
    // With gain 0.5 and three octaves the amplitudes are 1, 0.5 and 0.25, and the sum is divided
    // by 1.75. Zero octaves would divide 0 by 0.
    T sum(0.0), amplitude(1.0), amplitude_sum(0.0);
    Vector<T, 3> q = p;

    for (std::size_t i = 0; i < octaves; ++i)
    {
        sum += amplitude * noise(q);
        amplitude_sum += amplitude;
        amplitude *= gain;
        q *= lacunarity;
    }

    return sum / amplitude_sum;
}

template <typename T>
T turbulence(const Vector<T, 3>& p, const std::size_t octaves, const T lacunarity, const T gain)
{
    T sum(0.0), amplitude(1.0), amplitude_sum(0.0);
    Vector<T, 3> q = p;

    for (std::size_t i = 0; i < octaves; ++i)
    {
        // Taking the magnitude per octave keeps octaves of opposite sign from cancelling.
        sum += amplitude * std::abs(noise(q));
        amplitude_sum += amplitude;
        amplitude *= gain;
        q *= lacunarity;
    }

    return sum / amplitude_sum;
}

// The template bodies live in this source file, so another scalar type needs its own
// instantiations here.
template float noise(const Vector3f& p);
template float fbm(const Vector3f& p, const std::size_t octaves, const float lacunarity, const float gain);
template float turbulence(const Vector3f& p, const std::size_t octaves, const float lacunarity, const float gain);

}   // namespace foundation
