#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace foundation
{

//
// IEEE 754 binary16 value of half-float pixels: sign bit 15, exponent bits 10 to 14
// (bias 15), mantissa bits 0 to 9. Both directions are table driven so that whole
// tiles convert with one lookup per value.
//

class Half
{
  public:
    Half() = default;

    // Float to half, rounding half up (and to infinity past 65504).
    Half(const float f) : m_bits(float_to_half(f)) {}

    operator float() const { return half_to_float(m_bits); }

    static Half from_bits(const std::uint16_t bits) { Half h; h.m_bits = bits; return h; }
    std::uint16_t bits() const { return m_bits; }

    // Exact value of every 16-bit pattern, as the 32-bit pattern of that float.
    static const std::array<std::uint32_t, 65536> s_h2f_table;

    // Half sign and exponent for the upper 9 bits of a float; 0 selects the slow path.
    static const std::array<std::uint16_t, 512> s_f2h_table;

    static float half_to_float(const std::uint16_t h)
    {
        float f;
        std::memcpy(&f, &s_h2f_table[h], sizeof(f));
        return f;
    }

    // Zero of either sign gives 0.
    static std::uint16_t float_to_half(const float f)
    {
        if (f == 0.0f)
            return 0;

        std::uint32_t x;
        std::memcpy(&x, &f, sizeof(x));

        const std::uint32_t t = s_f2h_table[x >> 23];
        if (t != 0)
            return static_cast<std::uint16_t>(t + (((x & 0x7FFFFFu) + 0x1000u) >> 13));

        return float_to_half_except(x);
    }

    // Subnormal, overflowing, infinite and NaN results, from the float's bits.
    static std::uint16_t float_to_half_except(const std::uint32_t bits);

  private:
    std::uint16_t m_bits;
};

inline float half_to_float(const Half h) { return Half::half_to_float(h.bits()); }
inline float half_to_float(const std::uint16_t h) { return Half::half_to_float(h); }
inline Half float_to_half(const float f) { return Half::from_bits(Half::float_to_half(f)); }

// Through scaled float arithmetic instead of the tables; needs subnormal arithmetic
// (flush-to-zero off). Infinity stays infinity, every NaN becomes 0x7E00.
Half float_to_half_alt(const float f);

// Truncating conversion of finite values; larger than 65536 gives infinity.
Half fast_float_to_half(const float f);

// Through scaled float arithmetic instead of the table, with the same results; needs
// subnormal arithmetic (flush-to-zero off).
float half_to_float_alt(const Half h);

}   // namespace foundation
