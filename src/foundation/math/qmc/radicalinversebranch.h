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
// Digits are taken two at a time, so that one division by Base^2 stands for two
// divisions by Base on the chain through the value; the integer and the product
// are those of one digit at a time.
template <typename T, std::size_t Base, typename Digit>
__attribute__((always_inline)) inline std::size_t gather_digits(std::size_t value, T& weight, const Digit& digit)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);
    constexpr std::size_t Base2 = Base * Base;

    std::size_t reversed = 0;

    while (value >= Base)
    {
        const std::size_t quotient = value / Base2;
        const std::size_t pair = value - quotient * Base2;
        const std::size_t high = pair / Base;
        const std::size_t low = pair - high * Base;
        weight *= RcpBase;
        weight *= RcpBase;
        reversed = reversed * Base2 + digit(low) * Base + digit(high);
        value = quotient;
    }

    if (value != 0)
    {
        weight *= RcpBase;
        reversed = reversed * Base + digit(value);
    }

    return reversed;
}

template <typename T, std::size_t Base>
__attribute__((noinline)) T radical_inverse_branch(std::size_t value)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    if (value == 0)
        return T(0.0) * RcpBase;

    T weight = T(1.0);
    const std::size_t reversed =
        gather_digits<T, Base>(value, weight, [](const std::size_t d) { return d; });

    return static_cast<T>(reversed) * weight;
}

template <typename T, std::size_t Base>
__attribute__((noinline)) T permuted_radical_inverse_branch(const std::size_t perm[], std::size_t value)
{
    constexpr T RcpBase = T(1.0) / static_cast<T>(Base);

    T weight = T(1.0);
    const std::size_t reversed =
        gather_digits<T, Base>(value, weight, [perm](const std::size_t d) { return perm[d]; });

    const T partial = static_cast<T>(reversed) * weight;
    const std::size_t perm0 = perm[0];

    if (perm0 == 0)
        return partial;

    return partial + LeadingZeroTerm<T>::compute(perm0, weight, RcpBase, Base);
}

}   // namespace qmc_impl
}   // namespace foundation
