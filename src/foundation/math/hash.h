#pragma once

#include "foundation/math/scalar.h"

#include <cstdint>

namespace foundation
{

//
// Integer hashes; all arithmetic wraps.
//

// Mixes the bits of a 32-bit integer; the renderer's per-item seeds come from it.
inline std::uint32_t hash_uint32(std::uint32_t x)
{
    x ^= x >> 17;
    x ^= x >> 10;
    x *= 0xb36534e5u;
    x ^= (x >> 12) ^ (x >> 21);
    x *= 0x93fc4795u;
    x ^= 0xdf6e307fu;
    x ^= x >> 17;
    return x;
}

// Thomas Wang's 32-bit integer hash.
inline std::uint32_t hash_uint32_wang(std::uint32_t x)
{
    x = (x ^ 61u) ^ (x >> 16);
    x *= 9u;
    x ^= x >> 4;
    x *= 0x27d4eb2du;
    x ^= x >> 15;
    return x;
}

inline std::uint64_t hash_uint64(std::uint64_t x)
{
    x = ~x + (x << 21);
    x ^= x >> 24;
    x *= 265u;
    x ^= x >> 14;
    x *= 21u;
    x ^= x >> 28;
    x += x << 31;
    return x;
}

// Folds a 64-bit integer into 32 bits.
inline std::uint32_t hash_uint64_to_uint32(std::uint64_t x)
{
    x = ~x + (x << 18);
    x ^= x >> 31;
    x *= 21u;
    x ^= x >> 11;
    x *= 65u;
    x ^= x >> 22;
    return static_cast<std::uint32_t>(x);
}

inline std::uint32_t mix_uint32(const std::uint32_t a, const std::uint32_t b)
{
    return hash_uint32(hash_uint32(a) + b);
}

// Combines two hash values into one.
inline std::uint32_t combine_hashes(const std::uint32_t a, const std::uint32_t b)
{
    const std::uint32_t p = a * 0x517cc1b7u;
    const std::uint32_t q = b * 0x9e3779b9u;
    return 0xb504f333u + p + rotl32(p, 17) + q + rotl32(q, 19);
}

inline std::uint64_t combine_hashes(const std::uint64_t a, const std::uint64_t b)
{
    const std::uint64_t p = a * 0x517cc1b727220b7bull;
    const std::uint64_t q = b * 0x9e3779b97f4a7a97ull;
    return 0xb504f333f9de6109ull + p + rotl64(p, 17) + q + rotl64(q, 51);
}

}   // namespace foundation
