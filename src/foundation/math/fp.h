#pragma once

#include <cstdint>
#include <cstring>

namespace foundation
{

//
// The IEEE 754 representation of float (FP<float>) and double (FP<double>).
//

template <typename T> struct FPTraits;

template <>
struct FPTraits<float>
{
    using Bits = std::uint32_t;
    static constexpr int MantissaBits = 23;
    static constexpr int ExponentBits = 8;
};

template <>
struct FPTraits<double>
{
    using Bits = std::uint64_t;
    static constexpr int MantissaBits = 52;
    static constexpr int ExponentBits = 11;
};

template <typename T>
struct FP
{
    using Bits = typename FPTraits<T>::Bits;

    static constexpr int MantissaBits = FPTraits<T>::MantissaBits;
    static constexpr int ExponentBits = FPTraits<T>::ExponentBits;
    static constexpr Bits SignMask = Bits(1) << (MantissaBits + ExponentBits);
    static constexpr Bits ExponentMask = ((Bits(1) << ExponentBits) - 1) << MantissaBits;
    static constexpr Bits MantissaMask = (Bits(1) << MantissaBits) - 1;

    static Bits bits(const T x)
    {
        Bits b;
        std::memcpy(&b, &x, sizeof(T));
        return b;
    }

    static T from_bits(const Bits b)
    {
        T x;
        std::memcpy(&x, &b, sizeof(T));
        return x;
    }

    static T pos_inf() { return from_bits(ExponentMask); }
    static T neg_inf() { return from_bits(SignMask | ExponentMask); }

    // A NaN with the sign bit clear (is_snan) and one with it set (is_qnan).
    static T snan() { return from_bits(ExponentMask | MantissaMask); }
    static T qnan() { return from_bits(SignMask | ExponentMask | MantissaMask); }

    static bool is_pos_inf(const T x) { return bits(x) == ExponentMask; }
    static bool is_neg_inf(const T x) { return bits(x) == (SignMask | ExponentMask); }

    // False for infinities and NaNs.
    static bool is_finite(const T x) { return (bits(x) & ExponentMask) != ExponentMask; }

    // NaN with the sign bit clear; the quiet bit is not examined.
    static bool is_snan(const T x)
    {
        const Bits b = bits(x);
        return (b & SignMask) == 0 && (b & ExponentMask) == ExponentMask && (b & MantissaMask) != 0;
    }

    // NaN with the sign bit set; the quiet bit is not examined.
    static bool is_qnan(const T x)
    {
        const Bits b = bits(x);
        return (b & SignMask) != 0 && (b & ExponentMask) == ExponentMask && (b & MantissaMask) != 0;
    }

    // 0 for +0 and positive values, 1 for -0 and negative values.
    static Bits sign(const T x) { return bits(x) >> (MantissaBits + ExponentBits); }

    // The raw exponent and mantissa fields.
    static Bits exponent(const T x) { return (bits(x) & ExponentMask) >> MantissaBits; }
    static Bits mantissa(const T x) { return bits(x) & MantissaMask; }

    static T construct(const Bits sign, const Bits exponent, const Bits mantissa)
    {
        return from_bits(
            ((sign & 1) << (MantissaBits + ExponentBits)) |
            ((exponent << MantissaBits) & ExponentMask) |
            (mantissa & MantissaMask));
    }

    // The value n representable values away from x. Zero is not a step: from the
    // smallest positive value one step down is the negative value of smallest
    // magnitude. Infinities stay where they are when moved outwards.
    static T shift(const T x, const std::int64_t n)
    {
        if (n == 0)
            return x;

        const std::int64_t Inf = static_cast<std::int64_t>(ExponentMask);
        const Bits b = bits(x);
        const std::int64_t magnitude = static_cast<std::int64_t>(b & ~SignMask);
        const std::int64_t k = (b & SignMask) ? -magnitude : magnitude;

        std::int64_t r = k + n;
        if (k > 0 && r <= 0) --r;
        else if (k < 0 && r >= 0) ++r;

        if (r > Inf) r = Inf;
        if (r < -Inf) r = -Inf;

        return r >= 0
            ? from_bits(static_cast<Bits>(r))
            : from_bits(SignMask | static_cast<Bits>(-r));
    }
};

}   // namespace foundation
