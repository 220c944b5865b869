/*
 * Converts between 32-bit floats and 16-bit halves. Two tables computed at compile time serve the
 * inline conversions of Half, and nonzero floats whose table entry is 0 go on to
 * float_to_half_except. The other functions use no table: they multiply by a power of two, which
 * moves the exponent to the other bias, and then shift the bits into place.
 */
#include "foundation/image/half.h"

#include <array>
#include <cmath>

namespace foundation
{

namespace
{
    constexpr std::uint32_t h2f_bits(const std::uint32_t h)
    {
        const std::uint32_t sign = (h & 0x8000u) << 16;
        const std::uint32_t exponent = (h >> 10) & 0x1Fu;
        std::uint32_t mantissa = h & 0x3FFu;

        if (exponent == 0x1Fu)
            return sign | 0x7F800000u | (mantissa << 13);           // infinity or NaN

        // The biases differ by 127 - 15 = 112: 0x3C00 has exponent 15, which becomes 127, the
        // float 1.0.
        if (exponent != 0)
            return sign | ((exponent + 112) << 23) | (mantissa << 13);

        if (mantissa == 0)
            return sign;                                            // signed zero

        // Subnormal half: normalize into a float.
        std::uint32_t e = 113;
        // Ends because the mantissa is not zero here. For 0x0001 it shifts ten times, e falls from
        // 113 to 103, and the result is 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        return sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }

    constexpr std::array<std::uint32_t, 65536> make_h2f_table()
    {
        std::array<std::uint32_t, 65536> table {};
        for (std::uint32_t h = 0; h < 65536; ++h)
            table[h] = h2f_bits(h);
        return table;
    }

    constexpr std::array<std::uint16_t, 512> make_f2h_table()
    {
        std::array<std::uint16_t, 512> table {};
        for (std::uint32_t i = 0; i < 512; ++i)
        {
            const std::uint32_t sign = i >> 8;
            const std::uint32_t e = i & 0xFFu;
            // Float exponents 113 to 142 become half exponents 1 to 30, so a usable entry is never
            // 0. Half::float_to_half adds the rounded mantissa to it, which lets a carry reach the
            // exponent: 65520 gives 0x7800 + 0x400 = 0x7C00, infinity.
            table[i] = (e >= 113 && e <= 142)
                ? static_cast<std::uint16_t>((sign << 15) | ((e - 112) << 10))
                : 0;
        }
        return table;
    }

    float bits_to_float(const std::uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }

    std::uint32_t float_to_bits(const float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }
}

// Constant-initialized, so that load-time code of other units can already convert.
const std::array<std::uint32_t, 65536> Half::s_h2f_table = make_h2f_table();
const std::array<std::uint16_t, 512> Half::s_f2h_table = make_f2h_table();

std::uint16_t Half::float_to_half_except(const std::uint32_t bits)
{
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t e = (bits >> 23) & 0xFFu;

    if (e <= 112)
    {
        // Below 2^-14 the result counts steps of 2^-24, and adding 0.5 before truncating rounds
        // half up: 2^-25 gives 1. Values just under 2^-14 reach 1024 = 0x400, which is the
        // smallest normal half.
        const double magnitude = std::fabs(static_cast<double>(bits_to_float(bits)));
        return static_cast<std::uint16_t>(sign | static_cast<std::uint32_t>(magnitude * 16777216.0 + 0.5));
    }

    if (e < 255)
        return static_cast<std::uint16_t>(sign | 0x7C00u);

    // Infinity stays infinity; a NaN whose upper ten mantissa bits are all zero
    // keeps a mantissa bit so that it stays a NaN.
    const std::uint32_t mantissa = bits & 0x7FFFFFu;
    std::uint32_t half_mantissa = mantissa >> 13;
    if (mantissa != 0 && half_mantissa == 0)
        half_mantissa = 1;

    return static_cast<std::uint16_t>(sign | 0x7C00u | half_mantissa);
}

Half float_to_half_alt(const float f)
{
    const std::uint32_t bits = float_to_bits(f);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t a = bits & 0x7FFFFFFFu;

    if (a >= 0x7F800000u)
        return Half::from_bits(static_cast<std::uint16_t>(sign | (a == 0x7F800000u ? 0x7C00u : 0x7E00u)));

    // 2^-112 rebiases the exponent; products below 2^-14 become float subnormals,
    // which line up with half subnormals after the shift.
    const float scaled = bits_to_float(bits & 0x7FFFF000u) * bits_to_float(0x07800000u);
    // Adds half of the lowest bit that the shift by 13 keeps; 1.0 scales to 0x07800000 and ends as
    // 0x3C00. The limit below becomes 0x7C00, infinity; without it, large inputs would give NaN
    // patterns or spill into the sign bit.
    std::uint32_t h = float_to_bits(scaled) + 0x1000u;
    if (h > 0x0F800000u)
        h = 0x0F800000u;

    return Half::from_bits(static_cast<std::uint16_t>(sign | (h >> 13)));
}

Half fast_float_to_half(const float f)
{
    const std::uint32_t bits = float_to_bits(f);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const float magnitude = std::fabs(f);

    // 65536 itself passes this test and still comes out as 0x7C00, while values between 65504 and
    // 65536 truncate to 0x7BFF.
    if (magnitude > 65536.0f)
        return Half::from_bits(static_cast<std::uint16_t>(sign | 0x7C00u));

    const float scaled = magnitude * bits_to_float(0x07800000u);
    return Half::from_bits(static_cast<std::uint16_t>(sign | (float_to_bits(scaled) >> 13)));
}

float half_to_float_alt(const Half h)
{
    // 2^112 rebiases the exponent, half subnormals included; a result of 65536 or
    // more came from the all-ones half exponent: infinity or NaN.
    const std::uint32_t magnitude_bits = (static_cast<std::uint32_t>(h.bits()) & 0x7FFFu) << 13;
    const float f = bits_to_float(magnitude_bits) * bits_to_float(0x77800000u);

    std::uint32_t bits = float_to_bits(f);
    // Filling the exponent keeps the mantissa, so exactly 65536 becomes infinity and anything
    // above it a NaN.
    if (f >= 65536.0f)
        bits |= 0x7F800000u;

    return bits_to_float(bits | ((static_cast<std::uint32_t>(h.bits()) & 0x8000u) << 16));
}

}   // namespace foundation
