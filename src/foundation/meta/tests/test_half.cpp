/*
 * Checks the conversions between 16-bit half and 32-bit float, mostly by walking through all 65536
 * half patterns. The first suite tests round trips, agreement between the two half-to-float
 * versions, and agreement with Imath as the reference. The second suite pins single bit patterns
 * for rounding, overflow, signed zero, subnormals and NaNs, which round trips from exact half
 * values cannot reveal.
 */
#include "foundation/image/half.h"
#include "foundation/math/fp.h"
#include "foundation/utility/test.h"

#include <Imath/half.h>

#include <cstdint>
#include <cstring>

using namespace foundation;

TEST_SUITE(Foundation_Math_Half)
{
    // Loads the low 16 bits as a half and lets Imath's own conversion produce the float on return,
    // so the reference value owes nothing to the code under test.
    float imath_half_to_float(const std::uint32_t bits)
    {
        Imath::half h;
        h.setBits(static_cast<unsigned short>(bits));
        return h;
    }

    TEST_CASE(HalfToFloat_FloatToHalf_Roundtrip)
    {
        // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and the loop
        // would never end.
        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            const float expected = half_to_float(static_cast<std::uint16_t>(i));
            const float actual_float = half_to_float(float_to_half(expected));

            // A NaN compares unequal even to itself, so NaNs are matched by kind, quiet or
            // signaling, and only the other values by equality.
            if (FP<float>::is_qnan(expected))
                EXPECT_TRUE(FP<float>::is_qnan(actual_float));
            else if (FP<float>::is_snan(expected))
                EXPECT_TRUE(FP<float>::is_snan(actual_float));
            else EXPECT_EQ(expected, actual_float);
        }
    }

    TEST_CASE(HalfToFloat_FloatToHalfAlt_Roundtrip)
    {
        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            const float expected = half_to_float(static_cast<std::uint16_t>(i));
            const float actual_float = half_to_float(float_to_half_alt(expected));

            if (FP<float>::is_qnan(expected))
                EXPECT_TRUE(FP<float>::is_qnan(actual_float));
            else if (FP<float>::is_snan(expected))
                EXPECT_TRUE(FP<float>::is_snan(actual_float));
            else EXPECT_EQ(expected, actual_float);
        }
    }

    TEST_CASE(HalfToFloat_FastFloatToHalf_Roundtrip)
    {
        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            // Infinities and NaNs are outside the fast conversion's domain.
            if ((i & 0x7C00u) == 0x7C00u)
                continue;

            const float expected = half_to_float(static_cast<std::uint16_t>(i));
            const float actual_float = half_to_float(fast_float_to_half(expected));

            EXPECT_EQ(expected, actual_float);
        }
    }

    // Bit for bit over every pattern: signed zeros, subnormals, infinities, NaN payloads.
    TEST_CASE(HalfToFloatAlt_MatchesHalfToFloat)
    {
        // Mismatches are counted and checked once at the end, so a broken conversion gives one
        // failure with a total instead of thousands of messages.
        std::uint32_t mismatches = 0;

        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            const Half h = Half::from_bits(static_cast<std::uint16_t>(i));
            const float expected = half_to_float(h);
            const float actual = half_to_float_alt(h);

            // Comparing bytes tells -0 from +0 and one NaN payload from another, which
            // floating-point equality cannot do.
            if (std::memcmp(&expected, &actual, sizeof(float)) != 0)
                ++mismatches;
        }

        EXPECT_EQ(0u, mismatches);
    }

    TEST_CASE(HalfToFloat_MatchesImath)
    {
        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            const float expected = imath_half_to_float(i);
            const float as_float = half_to_float(static_cast<std::uint16_t>(i));

            if (FP<float>::is_qnan(expected))
                EXPECT_TRUE(FP<float>::is_qnan(as_float));
            else if (FP<float>::is_snan(expected))
                EXPECT_TRUE(FP<float>::is_snan(as_float));
            else EXPECT_EQ(expected, as_float);
        }
    }

    // Each input is exactly a half value, so nothing is rounded here; ties are covered by the
    // halfway test in the next suite. Both results are turned back into floats before they are
    // compared.
    TEST_CASE(FloatToHalf_MatchesImath)
    {
        for (std::uint32_t i = 0; i < 65536; ++i)
        {
            const float f = imath_half_to_float(i);
            const float expected = Imath::half(f);
            const float as_float = half_to_float(float_to_half(f));

            if (FP<float>::is_qnan(expected))
                EXPECT_TRUE(FP<float>::is_qnan(as_float));
            else if (FP<float>::is_snan(expected))
                EXPECT_TRUE(FP<float>::is_snan(as_float));
            else EXPECT_EQ(expected, as_float);
        }
    }
}

TEST_SUITE(Foundation_Math_Half_Conversions)
{
    // Copies the bits unchanged, which gives access to NaNs and subnormals that are awkward to
    // write as literals.
    float float_from_bits(const std::uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }

    TEST_CASE(FloatToHalf_GivenEdgeValues_GivesSpecifiedPatterns)
    {
        // 65504 is the largest finite half, and 65520 lies halfway between it and 65536, the first
        // value out of range. In the last two rows the payload bits that survive a shift by 13 are
        // all zero, which alone would read as infinity, so a low bit has to be set to keep a NaN.
        struct { float input; std::uint16_t expected; } cases[] =
        {
            { 1.0f, 0x3C00 },
            { -2.0f, 0xC000 },
            { 65504.0f, 0x7BFF },
            { 65520.0f, 0x7C00 },                   // rounds up to infinity
            { 1.0e10f, 0x7C00 },
            { -1.0e10f, 0xFC00 },
            { -0.0f, 0x0000 },
            { 5.9604644775390625e-8f, 0x0001 },     // 2^-24
            { 1.4901161193847656e-8f, 0x0000 },     // 2^-26
            { 6.103515625e-5f, 0x0400 },            // smallest normal half
            { float_from_bits(0x7F800000u), 0x7C00 },
            { float_from_bits(0x7FC00000u), 0x7E00 },
            { float_from_bits(0xFFC00000u), 0xFE00 },
            { float_from_bits(0x7F800001u), 0x7C01 },      // a NaN stays a NaN
            { float_from_bits(0xFF801FFFu), 0xFC01 }
        };

        for (const auto& c : cases)
            EXPECT_EQ(c.expected, Half::float_to_half(c.input));
    }

    TEST_CASE(FloatToHalfExcept_GivenNegativeZero_KeepsSign)
    {
        // The argument is the raw bit pattern of the float, here that of -0, and not a number to
        // convert.
        EXPECT_EQ(0x8000, Half::float_to_half_except(0x80000000u));
    }

    // Float subnormals lie below 2^-126, far under the smallest half, 2^-24, so only the sign is
    // left.
    TEST_CASE(FloatToHalf_GivenFloatSubnormal_GivesZero)
    {
        EXPECT_EQ(0x0000, Half::float_to_half(float_from_bits(0x00000001u)));
        EXPECT_EQ(0x8000, Half::float_to_half(float_from_bits(0x80000001u)));
    }

    TEST_CASE(FloatToHalf_GivenHalfwayValue_RoundsHalfUp)
    {
        // Halfway between 1 and the next half, 1 + 2^-10.
        EXPECT_EQ(0x3C01, Half::float_to_half(1.0f + 0.00048828125f));
    }

    // The payload moves up by 13 bits, the difference between 23 and 10 mantissa bits. 0x7D01
    // holds payload 0x101, so the float is 0x7FA02000.
    TEST_CASE(HalfToFloat_GivenNaN_KeepsPayload)
    {
        const float f = half_to_float(static_cast<std::uint16_t>(0x7D01));
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));

        EXPECT_EQ(0x7F800000u | (0x101u << 13), bits);
    }
}
