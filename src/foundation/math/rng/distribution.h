#pragma once

#include <cstdint>

//
// Numbers of a given kind and range from one 32-bit output u of a generator
// (any class with rand_uint32()):
//
//   rand_int31     a non-negative 31-bit integer
//   rand_int1      an integer in [low, high]
//   rand_*1        a number in [0, 1] or [low, high]
//   rand_*2        a number in [0, 1) or [low, high)
//   rand_*3        a number in (0, 1) or (low, high)
//
// The float forms never round to a bound that their interval excludes.
//

namespace foundation
{

template <typename RNG>
inline std::int32_t rand_int31(RNG& rng)
{
    return static_cast<std::int32_t>(rng.rand_uint32() >> 1);
}

template <typename RNG, typename Int>
inline Int rand_int1(RNG& rng, const Int low, const Int high)
{
    const double x = rng.rand_uint32() * (1.0 / 4294967296.0);
    return static_cast<Int>(static_cast<double>(low) * (1.0 - x) + (static_cast<double>(high) + 1.0) * x);
}

// u / (2^32 - 1).
template <typename RNG>
inline double rand_double1(RNG& rng)
{
    return rng.rand_uint32() * 2.3283064370807974e-10;
}

template <typename RNG>
inline float rand_float1(RNG& rng)
{
    return static_cast<float>(rand_double1(rng));
}

// u x 2^-32.
template <typename RNG>
inline double rand_double2(RNG& rng)
{
    return rng.rand_uint32() * (1.0 / 4294967296.0);
}

// u x 2^-32 x (1 - 2^-23): u converted to float may round up to 2^32.
template <typename RNG>
inline float rand_float2(RNG& rng)
{
    return static_cast<float>(rng.rand_uint32()) * 0x1.fffffcp-33f;
}

// (u + 1/2) x 2^-32.
template <typename RNG>
inline double rand_double3(RNG& rng)
{
    return (static_cast<double>(rng.rand_uint32()) + 0.5) * (1.0 / 4294967296.0);
}

// The upper 23 bits of u, centred in their interval: (k + 1/2) x 2^-23.
template <typename RNG>
inline float rand_float3(RNG& rng)
{
    return (static_cast<float>(rng.rand_uint32() >> 9) + 0.5f) * 0x1p-23f;
}

namespace rng_impl
{
    template <typename T>
    inline T map_to_range(const T x, const T low, const T high)
    {
        return low * (T(1.0) - x) + high * x;
    }
}

template <typename RNG>
inline float rand_float1(RNG& rng, const float low, const float high)
{
    return rng_impl::map_to_range(rand_float1(rng), low, high);
}

template <typename RNG>
inline double rand_double1(RNG& rng, const double low, const double high)
{
    return rng_impl::map_to_range(rand_double1(rng), low, high);
}

template <typename RNG>
inline float rand_float2(RNG& rng, const float low, const float high)
{
    return rng_impl::map_to_range(rand_float2(rng), low, high);
}

template <typename RNG>
inline double rand_double2(RNG& rng, const double low, const double high)
{
    return rng_impl::map_to_range(rand_double2(rng), low, high);
}

template <typename RNG>
inline float rand_float3(RNG& rng, const float low, const float high)
{
    return rng_impl::map_to_range(rand_float3(rng), low, high);
}

template <typename RNG>
inline double rand_double3(RNG& rng, const double low, const double high)
{
    return rng_impl::map_to_range(rand_double3(rng), low, high);
}

}   // namespace foundation
