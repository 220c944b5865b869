#pragma once

#include "foundation/math/permutation.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation
{

//
// Radical inverses: an index written in a base, its digits mirrored about the
// radix point. Successive bases give the coordinates of Halton points.
//
// radical_inverse_base2 reverses the 64 bits of the index and scales them by a
// factor two units in the last place below 2^-64, so that it never returns 1.
//
// fast_radical_inverse and fast_permuted_radical_inverse take a base index
// (0 for base 2, 1 for base 3, ... 999 for base 7919, see Primes) and have one
// branch per base with the base as a constant; a base index above 999 gives 0.
// Their results follow a fixed order of rounded operations, bit for bit.
//

// Radical inverse in base 2.
template <typename T>
T radical_inverse_base2(const std::size_t value);

// Radical inverse in any base >= 2, digit by digit.
template <typename T>
T radical_inverse(const std::size_t base, std::size_t value);

// Radical inverse with every digit d replaced by perm[d]; the endless run of zero
// digits above the index adds perm[0] / (base - 1) scaled by the last weight.
template <typename T>
T permuted_radical_inverse(const std::size_t base, const std::size_t perm[], std::size_t value);

// Radical inverse in the prime base of a base index.
template <typename T>
T fast_radical_inverse(const std::size_t base_index, const std::size_t value);

// Permuted radical inverse in the prime base of a base index. In base 2 only
// perm[0] is read: 1 complements all 64 bits of the value.
template <typename T>
T fast_permuted_radical_inverse(const std::size_t base_index, const std::size_t perm[], const std::size_t value);

template <> float fast_radical_inverse<float>(const std::size_t base_index, const std::size_t value);
template <> double fast_radical_inverse<double>(const std::size_t base_index, const std::size_t value);
template <> float fast_permuted_radical_inverse<float>(const std::size_t base_index, const std::size_t perm[], const std::size_t value);
template <> double fast_permuted_radical_inverse<double>(const std::size_t base_index, const std::size_t perm[], const std::size_t value);

// What the cached radical inverses keep of the last value they were given in each
// base: the mirrored digits above the value's lowest pair of digits, which the
// base^2 values of its block share. The Faure-permuted ones in double precision
// serve the first FaurePermutationCount bases, the plain ones in single precision
// the bases 3, 5 and 7. Serves one thread; what it holds never changes a result.
template <typename T>
struct RadicalInverseCacheEntry
{
    std::size_t         m_block;        // first value of the block
    std::size_t         m_span;         // base^2; 0 while empty, so that every value misses
    std::size_t         m_reversed;     // mirrored digits of m_block / base^2
    std::size_t         m_scale;        // base to the power of their count
    T                   m_weight;       // running product of 1 / base over the digits of a value of the block
    std::size_t         m_base;
    std::size_t         m_reciprocal;   // 2^32 / base + 1: the quotient of a pair by the base in a product and a shift
    const std::size_t*  m_digits;       // the digit permutation, the identity for plain ones
};

struct RadicalInverseCache
{
    static constexpr std::size_t HaltonBaseCount = 3;

    RadicalInverseCacheEntry<double>    m_faure[FaurePermutationCount] = {};
    RadicalInverseCacheEntry<float>     m_halton[HaltonBaseCount] = {};
};

// fast_permuted_radical_inverse<double>(base_index, FaurePermutations[base_index], value),
// the same bits, for a base index below FaurePermutationCount.
double cached_faure_radical_inverse(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value);

// fast_radical_inverse<float>(base_index, value), the same bits, for a base index
// from 1 to RadicalInverseCache::HaltonBaseCount.
float cached_halton_radical_inverse(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value);

// The same from all the digits of the value, filling the cache entry of its block
// when the value is at least base^2. A value in the block of the last one of its
// base (never one below base^2) splits only its lowest pair instead.
double fill_faure_radical_inverse_cache(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value);
float fill_halton_radical_inverse_cache(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value);

// Point index of the Halton sequence in the given bases; base 2 is computed by
// radical_inverse_base2. The second form permutes the digits of each dimension
// with its own permutation, those of the dimensions one after the other in perms.
template <typename T, std::size_t N>
Vector<T, N> halton_sequence(const std::size_t bases[], const std::size_t index);
template <typename T, std::size_t N>
Vector<T, N> halton_sequence(const std::size_t bases[], const std::size_t perms[], const std::size_t index);

// Point index of a Hammersley set of count points: (index / count, then the
// radical inverses of index in the N - 1 given bases).
template <typename T, std::size_t N>
Vector<T, N> hammersley_sequence(const std::size_t bases[], const std::size_t count, const std::size_t index);

// Entry i holds the radical inverses of i in bases 2, 3, 5 and 7, each the nearest double.
const std::size_t PrecomputedHaltonSequenceSize = 256;
extern const double PrecomputedHaltonSequence[PrecomputedHaltonSequenceSize * 4];

// The digit pairs of Primes[1] to Primes[10] (3 to 31) mirrored: MirroredDigitPairs[i - 1][p],
// for Primes[i] = b, is (p % b) * b + p / b, for p from 0 to b * b - 1.
const std::size_t MirroredDigitPairCount = 10;
extern const std::uint16_t* const MirroredDigitPairs[MirroredDigitPairCount];


//
// Implementation.
//

namespace qmc_impl
{

__attribute__((always_inline)) inline std::uint64_t reverse_bits(std::uint64_t x)
{
    x = __builtin_bswap64(x);
    x = ((x & 0x0f0f0f0f0f0f0f0fULL) << 4) | ((x >> 4) & 0x0f0f0f0f0f0f0f0fULL);
    x = ((x & 0x3333333333333333ULL) << 2) | ((x >> 2) & 0x3333333333333333ULL);
    x = ((x & 0x5555555555555555ULL) << 1) | ((x >> 1) & 0x5555555555555555ULL);
    return x;
}

// 2^-64 x (1 - 2^-23) and 2^-64 x (1 - 2^-52): the largest reversal, 2^64 once
// converted, maps to the largest value below 1.
template <typename T> T base2_scale();
template <> inline float base2_scale<float>() { return 0x1.fffffcp-65f; }
template <> inline double base2_scale<double>() { return 0x1.ffffffffffffep-65; }

template <typename T> struct FloatBits;
template <> struct FloatBits<float> { typedef std::uint32_t Type; };
template <> struct FloatBits<double> { typedef std::uint64_t Type; };

// Unsigned 64-bit integer to float or double, rounded to nearest with ties to even,
// without a branch on the top bit (which a reversal makes unpredictable): from 2^63
// on, the value is halved with its lowest bit kept as a sticky bit, then doubled.
template <typename T>
__attribute__((always_inline)) inline T unsigned_to_float(const std::uint64_t x)
{
    typedef typename FloatBits<T>::Type Bits;

    const T low = static_cast<T>(static_cast<std::int64_t>(x));
    const T high = static_cast<T>(static_cast<std::int64_t>((x >> 1) | (x & 1))) * T(2.0);

    Bits low_bits, high_bits;
    std::memcpy(&low_bits, &low, sizeof(T));
    std::memcpy(&high_bits, &high, sizeof(T));

    const Bits mask = Bits(0) - static_cast<Bits>(x >> 63);
    const Bits bits = (low_bits & ~mask) | (high_bits & mask);

    T result;
    std::memcpy(&result, &bits, sizeof(T));
    return result;
}

}   // namespace qmc_impl

template <typename T>
__attribute__((always_inline)) inline T radical_inverse_base2(const std::size_t value)
{
    return qmc_impl::unsigned_to_float<T>(qmc_impl::reverse_bits(value)) * qmc_impl::base2_scale<T>();
}

template <typename T>
inline T radical_inverse(const std::size_t base, std::size_t value)
{
    const T rcp_base = T(1.0) / static_cast<T>(base);
    T weight = rcp_base;
    T result = T(0.0);

    while (value > 0)
    {
        result += static_cast<T>(value % base) * weight;
        weight *= rcp_base;
        value /= base;
    }

    return result;
}

template <typename T>
inline T permuted_radical_inverse(const std::size_t base, const std::size_t perm[], std::size_t value)
{
    const T rcp_base = T(1.0) / static_cast<T>(base);
    T weight = rcp_base;
    T result = T(0.0);

    while (value > 0)
    {
        result += static_cast<T>(perm[value % base]) * weight;
        weight *= rcp_base;
        value /= base;
    }

    if (perm[0] != 0)
        result += weight * static_cast<T>(perm[0]) * static_cast<T>(base) / static_cast<T>(base - 1);

    return result;
}

namespace qmc_impl
{

// The lowest pair's digits are permuted and mirrored above those of the block;
// the permutations map 0 to 0, so no term of leading zeros follows.
template <typename T, typename Fill>
inline T cached_radical_inverse(const RadicalInverseCacheEntry<T>& entry, const std::size_t value, const Fill& fill)
{
    const std::size_t low = value - entry.m_block;
    if (low >= entry.m_span)
        return fill();

    const std::size_t high = (low * entry.m_reciprocal) >> 32;
    const std::size_t pair = entry.m_digits[low - high * entry.m_base] * entry.m_base + entry.m_digits[high];

    return static_cast<T>(pair * entry.m_scale + entry.m_reversed) * entry.m_weight;
}

}   // namespace qmc_impl

inline double cached_faure_radical_inverse(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value)
{
    return qmc_impl::cached_radical_inverse(
        cache.m_faure[base_index],
        value,
        [&]() { return fill_faure_radical_inverse_cache(cache, base_index, value); });
}

inline float cached_halton_radical_inverse(
    RadicalInverseCache&        cache,
    const std::size_t           base_index,
    const std::size_t           value)
{
    return qmc_impl::cached_radical_inverse(
        cache.m_halton[base_index - 1],
        value,
        [&]() { return fill_halton_radical_inverse_cache(cache, base_index, value); });
}

template <typename T, std::size_t N>
inline Vector<T, N> halton_sequence(const std::size_t bases[], const std::size_t index)
{
    Vector<T, N> result;

    for (std::size_t d = 0; d < N; ++d)
    {
        result[d] = bases[d] == 2
            ? radical_inverse_base2<T>(index)
            : radical_inverse<T>(bases[d], index);
    }

    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> halton_sequence(const std::size_t bases[], const std::size_t perms[], const std::size_t index)
{
    Vector<T, N> result;

    for (std::size_t d = 0; d < N; ++d)
    {
        result[d] = bases[d] == 2
            ? radical_inverse_base2<T>(index)
            : permuted_radical_inverse<T>(bases[d], perms, index);

        perms += bases[d];
    }

    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> hammersley_sequence(const std::size_t bases[], const std::size_t count, const std::size_t index)
{
    Vector<T, N> result;

    result[0] = static_cast<T>(index) / static_cast<T>(count);

    for (std::size_t d = 1; d < N; ++d)
    {
        result[d] = bases[d - 1] == 2
            ? radical_inverse_base2<T>(index)
            : radical_inverse<T>(bases[d - 1], index);
    }

    return result;
}

}   // namespace foundation
