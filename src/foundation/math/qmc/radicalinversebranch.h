#pragma once

#include <cstddef>
#include <cstdint>

//
// The body of one base's branch of the fast radical inverses. Base and its
// reciprocal (the nearest float or double to 1 / Base) are compile-time
// constants, so the quotient and the remainder by Base need no divide
// instruction. Only the generated per-base dispatch includes this header.
//
// Each branch is a function of its own that the dispatch jumps to: inlining
// 1,000 digit loops into one switch doubles the compile time of the dispatch
// and makes it no faster.
//

namespace foundation {
namespace qmc_impl {

// The term of the endless run of permuted zero digits above the last digit,
// in the operation order of each precision.
template <typename T> struct LeadingZeroTerm;

template <>
struct LeadingZeroTerm<float>
{
    static float compute(const std::size_t perm0, const float weight, const float rcp_base, const std::size_t base)
    {
        return (static_cast<float>(perm0) * weight) / static_cast<float>(base - 1);
    }
};

template <>
struct LeadingZeroTerm<double>
{
    static double compute(const std::size_t perm0, const double weight, const double rcp_base, const std::size_t base)
    {
        double t = weight * rcp_base;
        t *= static_cast<double>(perm0);
        t *= static_cast<double>(base);
        return t / static_cast<double>(base - 1);
    }
};

// The digits are gathered in mirrored order into an integer and scaled once by
// the running product of the reciprocal; the value 0 gives +0 as one zero digit.
// Digits are taken two at a time, so that one division by Base^2 stands for two
// divisions by Base on the chain through the value; the integer and the product
// are those of one digit at a time. mirror_pair maps a pair high * Base + low to
// digit(low) * Base + digit(high). scale is multiplied by Base once per digit.
template <typename T, std::size_t Base, typename MirrorPair, typename Digit>
__attribute__((always_inline)) inline std::size_t gather_digits(
    std::size_t         value,
    T&                  weight,
    std::size_t&        scale,
    const MirrorPair&   mirror_pair,
    const Digit&        digit)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);
    constexpr std::size_t Base2 = Base * Base;

    std::size_t reversed = 0;

    while (value >= Base)
    {
        const std::size_t quotient = value / Base2;
        const std::size_t pair = value - quotient * Base2;
        weight *= RcpBase;
        weight *= RcpBase;
        scale *= Base2;
        reversed = reversed * Base2 + mirror_pair(pair);
        value = quotient;
    }

    if (value != 0)
    {
        weight *= RcpBase;
        scale *= Base;
        reversed = reversed * Base + digit(value);
    }

    return reversed;
}

// The mirrored pair of a digit function, one digit at a time.
template <std::size_t Base, typename Digit>
__attribute__((always_inline)) inline std::size_t mirror_digits(const std::size_t pair, const Digit& digit)
{
    const std::size_t high = pair / Base;
    const std::size_t low = pair - high * Base;
    return digit(low) * Base + digit(high);
}

// The permuted value from the gathered digits, with the run of permuted zeros above them.
template <typename T, std::size_t Base>
__attribute__((always_inline)) inline T finish_permuted(const std::size_t perm0, const std::size_t reversed, const T weight)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    const T partial = static_cast<T>(reversed) * weight;

    if (perm0 == 0)
        return partial;

    return partial + LeadingZeroTerm<T>::compute(perm0, weight, RcpBase, Base);
}

// The plain radical inverse from mirrored pairs of digits.
template <typename T, std::size_t Base, typename MirrorPair>
__attribute__((always_inline)) inline T plain_radical_inverse(const std::size_t value, const MirrorPair& mirror_pair)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    if (value == 0)
        return T(0.0) * RcpBase;

    T weight = T(1.0);
    std::size_t scale = 1;
    const std::size_t reversed =
        gather_digits<T, Base>(value, weight, scale, mirror_pair, [](const std::size_t d) { return d; });

    return static_cast<T>(reversed) * weight;
}

// Mirrored pairs of permuted digits: split and permuted, or read from a table of them.
template <std::size_t Base>
inline auto permuted_pair_mirror(const std::size_t perm[])
{
    return [perm](const std::size_t pair) { return mirror_digits<Base>(pair, [perm](const std::size_t d) { return perm[d]; }); };
}

inline auto tabulated_pair_mirror(const std::uint16_t pairs[])
{
    return [pairs](const std::size_t pair) { return static_cast<std::size_t>(pairs[pair]); };
}

template <typename T, std::size_t Base>
__attribute__((noinline)) T radical_inverse_branch(std::size_t value)
{
    return plain_radical_inverse<T, Base>(
        value,
        [](const std::size_t pair) { return mirror_digits<Base>(pair, [](const std::size_t d) { return d; }); });
}

// The same with the mirrored pairs tabulated: pairs[p] is (p % Base) * Base + p / Base.
template <typename T, std::size_t Base>
__attribute__((noinline)) T tabulated_radical_inverse_branch(const std::uint16_t pairs[], std::size_t value)
{
    return plain_radical_inverse<T, Base>(value, tabulated_pair_mirror(pairs));
}

// The permuted radical inverse from mirrored pairs of digits.
template <typename T, std::size_t Base, typename MirrorPair>
__attribute__((always_inline)) inline T permuted_radical_inverse_from_pairs(
    const std::size_t   perm[],
    const std::size_t   value,
    const MirrorPair&   mirror_pair)
{
    T weight = T(1.0);
    std::size_t scale = 1;
    const std::size_t reversed =
        gather_digits<T, Base>(value, weight, scale, mirror_pair, [perm](const std::size_t d) { return perm[d]; });

    return finish_permuted<T, Base>(perm[0], reversed, weight);
}

// The same, filling the cache entry of the value's block of Base^2 values: the
// mirrored digits of value / Base^2 and their count, the weight of the block's
// values, and what cached_faure_radical_inverse needs to split the lowest pair.
// The lowest pair comes first in the mirrored integer, above the digits of
// value / Base^2, and the weight has one factor per digit: both are those of the
// whole value gathered at once. A value below Base^2 has no such block.
template <typename Entry, std::size_t Base, typename MirrorPair>
__attribute__((always_inline)) inline decltype(Entry::m_weight) fill_cache_entry_from_pairs(
    Entry&              entry,
    const std::size_t   perm[],
    const std::size_t   value,
    const MirrorPair&   mirror_pair)
{
    typedef decltype(Entry::m_weight) T;
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);
    constexpr std::size_t Base2 = Base * Base;

    if (value < Base2)
        return permuted_radical_inverse_from_pairs<T, Base>(perm, value, mirror_pair);

    const std::size_t high = value / Base2;
    const std::size_t low = value - high * Base2;

    T weight = RcpBase;
    weight *= RcpBase;
    std::size_t scale = 1;
    const std::size_t reversed_high =
        gather_digits<T, Base>(high, weight, scale, mirror_pair, [perm](const std::size_t d) { return perm[d]; });

    // The last block may be cut short by the end of the range, and small values
    // would then fall in it once wrapped around: it is not kept.
    const std::size_t block = value - low;
    if (block <= ~std::size_t(0) - Base2 + 1)
    {
        entry.m_block = block;
        entry.m_span = Base2;
        entry.m_reversed = reversed_high;
        entry.m_scale = scale;
        entry.m_weight = weight;
        entry.m_base = Base;
        entry.m_reciprocal = (std::size_t(1) << 32) / Base + 1;
        entry.m_digits = perm;
    }

    return finish_permuted<T, Base>(perm[0], mirror_pair(low) * scale + reversed_high, weight);
}

template <typename T, std::size_t Base>
__attribute__((noinline)) T permuted_radical_inverse_branch(const std::size_t perm[], std::size_t value)
{
    return permuted_radical_inverse_from_pairs<T, Base>(perm, value, permuted_pair_mirror<Base>(perm));
}

// The same for a permutation whose mirrored pairs are tabulated: pairs[p] is
// perm[p % Base] * Base + perm[p / Base], which saves splitting each pair.
template <typename T, std::size_t Base>
__attribute__((noinline)) T tabulated_permuted_radical_inverse_branch(
    const std::uint16_t     pairs[],
    const std::size_t       perm[],
    std::size_t             value)
{
    return permuted_radical_inverse_from_pairs<T, Base>(perm, value, tabulated_pair_mirror(pairs));
}

template <std::size_t Base, typename Entry>
__attribute__((noinline)) decltype(Entry::m_weight) fill_cache_entry_branch(
    Entry&                  entry,
    const std::size_t       perm[],
    const std::size_t       value)
{
    return fill_cache_entry_from_pairs<Entry, Base>(entry, perm, value, permuted_pair_mirror<Base>(perm));
}

template <std::size_t Base, typename Entry>
__attribute__((noinline)) decltype(Entry::m_weight) tabulated_fill_cache_entry_branch(
    Entry&                  entry,
    const std::uint16_t     pairs[],
    const std::size_t       perm[],
    const std::size_t       value)
{
    return fill_cache_entry_from_pairs<Entry, Base>(entry, perm, value, tabulated_pair_mirror(pairs));
}

}   // namespace qmc_impl
}   // namespace foundation
