#pragma once

#include <cstddef>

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
template <typename T, std::size_t Base>
__attribute__((noinline)) T radical_inverse_branch(std::size_t value)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    T weight = T(1.0);
    std::size_t reversed = 0;

    while (true)
    {
        weight *= RcpBase;
        const std::size_t quotient = value / Base;
        const std::size_t digit = value - quotient * Base;
        reversed = reversed * Base + digit;
        if (quotient == 0)
            break;
        value = quotient;
    }

    return static_cast<T>(reversed) * weight;
}

template <typename T, std::size_t Base>
__attribute__((noinline)) T permuted_radical_inverse_branch(const std::size_t perm[], std::size_t value)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    T weight = T(1.0);
    std::size_t reversed = 0;

    if (value != 0)
    {
        while (true)
        {
            const std::size_t quotient = value / Base;
            const std::size_t digit = value - quotient * Base;
            weight *= RcpBase;
            reversed = reversed * Base + perm[digit];
            if (quotient == 0)
                break;
            value = quotient;
        }
    }

    const T partial = static_cast<T>(reversed) * weight;
    const std::size_t perm0 = perm[0];

    if (perm0 == 0)
        return partial;

    return partial + LeadingZeroTerm<T>::compute(perm0, weight, RcpBase, Base);
}

}   // namespace qmc_impl
}   // namespace foundation
