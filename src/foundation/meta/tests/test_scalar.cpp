/*
 * Checks the scalar helpers: angle conversion, integer powers, powers of two, multiples,
 * combinatorics, rounding, bit rotation, interpolation and tolerant comparison. Each case calls a
 * helper with fixed inputs and compares what it returns with a known result, the expected value
 * being the first macro argument. The cases share no state, so they can run in any order. Integer
 * results and exact end points are compared with EXPECT_EQ, while computed floating-point values
 * mostly go through EXPECT_FEQ. The second suite pins down the limits of feq: operand order,
 * non-finite values and explicit tolerances.
 */
#include "foundation/math/scalar.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Math_Scalar)
{
    TEST_CASE(DegToRad)
    {
        EXPECT_FEQ(0.0, deg_to_rad(0.0));
        EXPECT_FEQ(Pi<double>() / 4.0, deg_to_rad(45.0));
        EXPECT_FEQ(Pi<double>() / 2.0, deg_to_rad(90.0));
        EXPECT_FEQ(Pi<double>(), deg_to_rad(180.0));
        EXPECT_FEQ(2.0 * Pi<double>(), deg_to_rad(360.0));
        // The float arguments select the single-precision instantiation; the lines above it
        // exercise double.
        EXPECT_FEQ(-Pi<float>() / 2.0f, deg_to_rad(-90.0f));
    }

    TEST_CASE(RadToDeg)
    {
        EXPECT_FEQ(0.0, rad_to_deg(0.0));
        EXPECT_FEQ(45.0, rad_to_deg(Pi<double>() / 4.0));
        EXPECT_FEQ(90.0, rad_to_deg(Pi<double>() / 2.0));
        EXPECT_FEQ(180.0, rad_to_deg(Pi<double>()));
        EXPECT_FEQ(360.0, rad_to_deg(2.0 * Pi<double>()));
        EXPECT_FEQ(-90.0f, rad_to_deg(-Pi<float>() / 2.0f));
    }

    // The exponent is a template argument here. The run-time overload below is held to the same
    // values, so a change to one form has to be matched in the other.
    TEST_CASE(PowInt_CompileTimeExponent)
    {
        // Zero to the power zero is defined as 1, as the empty product, so exponent 0 must not
        // depend on the base.
        EXPECT_EQ(1, pow_int<0>(0));
        EXPECT_EQ(0, pow_int<1>(0));
        EXPECT_EQ(0, pow_int<2>(0));
        EXPECT_EQ(0, pow_int<3>(0));

        EXPECT_EQ(1, pow_int<0>(1));
        EXPECT_EQ(1, pow_int<1>(1));
        EXPECT_EQ(1, pow_int<2>(1));
        EXPECT_EQ(1, pow_int<3>(1));

        EXPECT_EQ(1, pow_int<0>(2));
        EXPECT_EQ(2, pow_int<1>(2));
        EXPECT_EQ(4, pow_int<2>(2));
        EXPECT_EQ(8, pow_int<3>(2));

        EXPECT_FEQ(1.0, pow_int<0>(-1.5));
        EXPECT_FEQ(-1.5, pow_int<1>(-1.5));
        EXPECT_FEQ(2.25, pow_int<2>(-1.5));
        // An odd exponent keeps the sign of a negative base: -1.5 * -1.5 = 2.25, and 2.25 * -1.5 =
        // -3.375.
        EXPECT_FEQ(-3.375, pow_int<3>(-1.5));
    }

    TEST_CASE(PowInt_RunTimeExponent)
    {
        EXPECT_EQ(1, pow_int(0, 0));
        EXPECT_EQ(0, pow_int(0, 1));
        EXPECT_EQ(0, pow_int(0, 2));
        EXPECT_EQ(0, pow_int(0, 3));

        EXPECT_EQ(1, pow_int(1, 0));
        EXPECT_EQ(1, pow_int(1, 1));
        EXPECT_EQ(1, pow_int(1, 2));
        EXPECT_EQ(1, pow_int(1, 3));

        EXPECT_EQ(1, pow_int(2, 0));
        EXPECT_EQ(2, pow_int(2, 1));
        EXPECT_EQ(4, pow_int(2, 2));
        // An exponent of 10 goes past the small cases, so an implementation that only handles 0 to
        // 3 would fail here.
        EXPECT_EQ(1024, pow_int(2, 10));

        EXPECT_FEQ(1.0, pow_int(-1.5, 0));
        EXPECT_FEQ(-1.5, pow_int(-1.5, 1));
        EXPECT_FEQ(2.25, pow_int(-1.5, 2));
        EXPECT_FEQ(-3.375, pow_int(-1.5, 3));
    }

    // The result is the smallest power of two that is not below the argument, so an exact power
    // maps to itself: 4 gives 4, while 5 gives 8.
    TEST_CASE(NextPow2)
    {
        EXPECT_EQ(1, next_pow2(1));
        EXPECT_EQ(2, next_pow2(2));
        EXPECT_EQ(4, next_pow2(3));
        EXPECT_EQ(4, next_pow2(4));
        EXPECT_EQ(8, next_pow2(5));
        EXPECT_EQ(8, next_pow2(6));
        EXPECT_EQ(8, next_pow2(7));
        EXPECT_EQ(8, next_pow2(8));
        EXPECT_EQ(16, next_pow2(9));
        EXPECT_EQ(16, next_pow2(10));
    }

    TEST_CASE(NextPow2_Large)
    {
        // 1 << 30 is the largest power of two that a 32-bit signed int can hold, so this is the
        // top of the usable range. One above 1 << 29 needs every lower bit filled before the final
        // step up.
        EXPECT_EQ(1 << 30, next_pow2((1 << 29) + 1));
    }

    TEST_CASE(NextPow2_Int64)
    {
        EXPECT_EQ(1, next_pow2<std::int64_t>(1));
        EXPECT_EQ(2, next_pow2<std::int64_t>(2));
        EXPECT_EQ(4, next_pow2<std::int64_t>(3));
        EXPECT_EQ(4, next_pow2<std::int64_t>(4));
        EXPECT_EQ(8, next_pow2<std::int64_t>(5));
        EXPECT_EQ(8, next_pow2<std::int64_t>(6));
        EXPECT_EQ(8, next_pow2<std::int64_t>(7));
        EXPECT_EQ(8, next_pow2<std::int64_t>(8));
        EXPECT_EQ(16, next_pow2<std::int64_t>(9));
        EXPECT_EQ(16, next_pow2<std::int64_t>(10));
    }

    TEST_CASE(NextPow2_Int64_Large)
    {
        // The 64-bit counterpart of the limit: the input has its top bit at position 61, so any
        // step that only handles the low 32 bits gives a wrong answer.
        EXPECT_EQ(std::int64_t(1) << 62, next_pow2<std::int64_t>((std::int64_t(1) << 61) + 1));
    }

    TEST_CASE(NextPow2_UInt64)
    {
        EXPECT_EQ(1u, next_pow2<std::uint64_t>(1));
        EXPECT_EQ(2u, next_pow2<std::uint64_t>(2));
        EXPECT_EQ(4u, next_pow2<std::uint64_t>(3));
        EXPECT_EQ(4u, next_pow2<std::uint64_t>(4));
        EXPECT_EQ(8u, next_pow2<std::uint64_t>(5));
        EXPECT_EQ(8u, next_pow2<std::uint64_t>(6));
        EXPECT_EQ(8u, next_pow2<std::uint64_t>(7));
        EXPECT_EQ(8u, next_pow2<std::uint64_t>(8));
        EXPECT_EQ(16u, next_pow2<std::uint64_t>(9));
        EXPECT_EQ(16u, next_pow2<std::uint64_t>(10));
    }

    TEST_CASE(NextPow2_UInt64_Large)
    {
        // An unsigned type has one more usable bit than the signed one, so the largest result is 1
        // << 63 instead of 1 << 62.
        EXPECT_EQ(std::uint64_t(1) << 63, next_pow2<std::uint64_t>((std::uint64_t(1) << 62) + 1));
    }

    TEST_CASE(IsPow2_PowerOfTwoValues)
    {
        EXPECT_TRUE(is_pow2(1));
        EXPECT_TRUE(is_pow2(2));
        EXPECT_TRUE(is_pow2(4));
        EXPECT_TRUE(is_pow2(1024));
        EXPECT_TRUE(is_pow2(1 << 30));
        // This value has only the top bit set, which would be the sign bit in a signed type. It
        // has to be treated as an unsigned quantity.
        EXPECT_TRUE(is_pow2(std::uint64_t(1) << 63));
    }

    TEST_CASE(IsPow2_NonPowerOfTwoValues)
    {
        // Zero needs its own check in the usual bit trick: x & (x - 1) is 0 for zero just as it is
        // for a real power of two.
        EXPECT_FALSE(is_pow2(0));
        EXPECT_FALSE(is_pow2(3));
        EXPECT_FALSE(is_pow2(5));
        EXPECT_FALSE(is_pow2(1023));
        // In two's complement -4 is a run of ones followed by two zeros, so it has many bits set
        // although its magnitude is a power of two.
        EXPECT_FALSE(is_pow2(-4));
        EXPECT_FALSE(is_pow2((std::uint64_t(1) << 63) + 1));
    }

    // The result is the position of the highest set bit, that is, the logarithm rounded down: 7
    // gives 2 and 8 gives 3. Inputs start at 1, because zero has no logarithm.
    TEST_CASE(Log2Int)
    {
        EXPECT_EQ(0, log2_int(1));
        EXPECT_EQ(1, log2_int(2));
        EXPECT_EQ(1, log2_int(3));
        EXPECT_EQ(2, log2_int(4));
        EXPECT_EQ(2, log2_int(7));
        EXPECT_EQ(3, log2_int(8));
        EXPECT_EQ(9, log2_int(1023));
        EXPECT_EQ(10, log2_int(1024));
        EXPECT_EQ(30, log2_int(1 << 30));
        // With all 32 bits set the answer is still 31. Going through float would round this input
        // up to 2^32 and yield 32.
        EXPECT_EQ(31u, log2_int(0xFFFFFFFFu));
        EXPECT_EQ(62, log2_int(std::int64_t(1) << 62));
        EXPECT_EQ(63u, log2_int(std::numeric_limits<std::uint64_t>::max()));
    }

    // Rounds up to a multiple, leaving exact multiples alone, zero included. The step need not be
    // a power of two: 10 with step 3 gives 12, so masking low bits would not be enough.
    TEST_CASE(NextMultiple)
    {
        EXPECT_EQ(0u, next_multiple(0u, 4u));
        EXPECT_EQ(4u, next_multiple(1u, 4u));
        EXPECT_EQ(4u, next_multiple(3u, 4u));
        EXPECT_EQ(4u, next_multiple(4u, 4u));
        EXPECT_EQ(8u, next_multiple(5u, 4u));
        EXPECT_EQ(7u, next_multiple(7u, 1u));
        EXPECT_EQ(12u, next_multiple(10u, 3u));
    }

    // The counterpart that rounds down: 10 with step 3 gives 9. For an exact multiple such as 4
    // with step 4 both functions agree.
    TEST_CASE(PrevMultiple)
    {
        EXPECT_EQ(0u, prev_multiple(0u, 4u));
        EXPECT_EQ(0u, prev_multiple(1u, 4u));
        EXPECT_EQ(0u, prev_multiple(3u, 4u));
        EXPECT_EQ(4u, prev_multiple(4u, 4u));
        EXPECT_EQ(4u, prev_multiple(5u, 4u));
        EXPECT_EQ(7u, prev_multiple(7u, 1u));
        EXPECT_EQ(9u, prev_multiple(10u, 3u));
    }

    // 0! is 1 by convention. Growth is quick: 12! is the last factorial that fits in a 32-bit
    // signed int.
    TEST_CASE(Factorial)
    {
        EXPECT_EQ(1, factorial(0));
        EXPECT_EQ(1, factorial(1));
        EXPECT_EQ(2, factorial(2));
        EXPECT_EQ(6, factorial(3));
        EXPECT_EQ(24, factorial(4));
        EXPECT_EQ(3628800, factorial(10));
    }

    TEST_CASE(Binomial)
    {
        // Rows 0 to 5 of Pascal's triangle.
        const int Expected[6][6] =
        {
            { 1 },
            { 1, 1 },
            { 1, 2, 1 },
            { 1, 3, 3, 1 },
            { 1, 4, 6, 4, 1 },
            { 1, 5, 10, 10, 5, 1 }
        };

        for (int n = 0; n < 6; ++n)
        {
            // Each row holds n + 1 meaningful entries. The rest of the 6-wide array is
            // zero-filled, so k stops at n and the padding is never compared.
            for (int k = 0; k <= n; ++k)
                EXPECT_EQ(Expected[n][k], binomial(n, k));
        }
    }

    // Maps a value to its fractional position in a period of 1, with 1.0 itself going back to 0.
    // Negative values count up from the integer below: -2.75 - (-3) = 0.25.
    TEST_CASE(Wrap)
    {
        EXPECT_FEQ(0.0, wrap(0.0));
        EXPECT_FEQ(0.5, wrap(0.5));
        EXPECT_FEQ(0.0, wrap(1.0));
        EXPECT_FEQ(0.5, wrap(1.5));
        EXPECT_FEQ(0.75, wrap(-0.25));
        EXPECT_FEQ(0.25, wrap(-2.75));
        // Doubles just below 1 are about 1.1e-16 apart, so -1.0e-20 + 1.0 rounds to exactly 1.0.
        // This is the input for which a plain x - floor(x) lands on the upper bound.
        EXPECT_LT(1.0, wrap(-1.0e-20));
    }

    // The fraction is dropped toward zero, so both 0.6 and -0.6 give 0 and -1.9 gives -1.
    // FastFloor below differs on negatives.
    TEST_CASE(Truncate_FloatToSignedInteger)
    {
        EXPECT_EQ(0, truncate<int>(0.0f));
        EXPECT_EQ(0, truncate<int>(0.4f));
        EXPECT_EQ(0, truncate<int>(0.6f));
        EXPECT_EQ(1, truncate<int>(1.9f));
        EXPECT_EQ(0, truncate<int>(-0.4f));
        EXPECT_EQ(0, truncate<int>(-0.6f));
        EXPECT_EQ(-1, truncate<int>(-1.9f));
    }

    TEST_CASE(Truncate_FloatToUnsignedInteger)
    {
        EXPECT_EQ(3u, truncate<unsigned int>(3.9f));
    }

    TEST_CASE(Truncate_DoubleToUnsignedInteger)
    {
        // The input is 2^40 + 0.75, which does not fit in 32 bits, so the conversion must not pass
        // through a narrower integer.
        EXPECT_EQ(std::uint64_t(1) << 40, truncate<std::uint64_t>(1099511627776.75));
    }

    // Halves go away from zero: 0.5 gives 1, -0.5 gives -1 and -1.5 gives -2. This differs from
    // rounding halves to even, which would give 0 for 0.5.
    TEST_CASE(Round_FloatToSignedInteger)
    {
        EXPECT_EQ(0, round<int>(0.0f));
        EXPECT_EQ(0, round<int>(0.4f));
        EXPECT_EQ(1, round<int>(0.5f));
        EXPECT_EQ(1, round<int>(0.6f));
        // The largest float below 0.5. In float arithmetic adding 0.5f to it rounds to 1.0f, so a
        // plain "add a half and truncate" would return 1 instead of 0.
        EXPECT_EQ(0, round<int>(0.49999997f));
        EXPECT_EQ(0, round<int>(-0.4f));
        EXPECT_EQ(-1, round<int>(-0.5f));
        EXPECT_EQ(-1, round<int>(-0.6f));
        EXPECT_EQ(-2, round<int>(-1.5f));
    }

    // Negative fractions go down, not toward zero: -0.4 gives -1. An exact integer such as -1.0
    // must stay put, which a simple "truncate and subtract one if negative" would break.
    TEST_CASE(FastFloor)
    {
        EXPECT_EQ(0.0f, fast_floor(0.0f));
        EXPECT_EQ(0.0f, fast_floor(0.4f));
        EXPECT_EQ(1.0f, fast_floor(1.0f));
        EXPECT_EQ(1.0f, fast_floor(1.6f));
        EXPECT_EQ(-1.0f, fast_floor(-0.4f));
        EXPECT_EQ(-1.0f, fast_floor(-1.0f));
        EXPECT_EQ(-2.0f, fast_floor(-1.6f));
    }

    TEST_CASE(FastCeil)
    {
        EXPECT_EQ(0.0f, fast_ceil(0.0f));
        EXPECT_EQ(1.0f, fast_ceil(0.4f));
        EXPECT_EQ(1.0f, fast_ceil(1.0f));
        EXPECT_EQ(2.0f, fast_ceil(1.6f));
        // A result of negative zero would satisfy this too, since -0.0f compares equal to 0.0f.
        EXPECT_EQ(0.0f, fast_ceil(-0.4f));
        EXPECT_EQ(-1.0f, fast_ceil(-1.0f));
        EXPECT_EQ(-1.0f, fast_ceil(-1.6f));
    }

    // Measured from the floor, so the result is not negative for negative input: -0.25 - (-1) =
    // 0.75. Integers, negative ones included, give 0.
    TEST_CASE(Frac)
    {
        EXPECT_FEQ(0.0, frac(0.0));
        EXPECT_FEQ(0.25, frac(0.25));
        EXPECT_FEQ(0.0, frac(1.0));
        EXPECT_FEQ(0.5, frac(2.5));
        EXPECT_FEQ(0.75, frac(-0.25));
        EXPECT_FEQ(0.5, frac(-1.5));
        EXPECT_FEQ(0.0, frac(-3.0));
        EXPECT_FEQ(0.5f, frac(10.5f));
    }

    // The result takes the sign of the divisor, unlike the built-in % operator: -4 % 3 is -1 in
    // C++, while mod(-4, 3) is 2.
    TEST_CASE(Mod)
    {
        EXPECT_EQ(0, mod(0, 3));
        EXPECT_EQ(1, mod(1, 3));
        EXPECT_EQ(0, mod(3, 3));
        EXPECT_EQ(1, mod(4, 3));
        EXPECT_EQ(2, mod(-1, 3));
        EXPECT_EQ(0, mod(-3, 3));
        EXPECT_EQ(2, mod(-4, 3));
        // With a negative divisor the result is zero or negative: the floor of 2 / -3 is -1, and 2
        // - (-3 * -1) = -1.
        EXPECT_EQ(-1, mod(2, -3));

        EXPECT_FEQ(0.5, mod(2.5, 2.0));
        EXPECT_FEQ(1.5, mod(-0.5, 2.0));
        EXPECT_FEQ(0.25f, mod(-3.75f, 1.0f));
    }

    // Bits pushed out at the top come back at the bottom. The count of 0 matters because the
    // complementary shift would be by 32, which is undefined for a 32-bit operand.
    TEST_CASE(RotL32)
    {
        EXPECT_EQ(0x12345678u, rotl32(0x12345678u, 0));
        EXPECT_EQ(0x23456781u, rotl32(0x12345678u, 4));
        EXPECT_EQ(0x00000001u, rotl32(0x80000000u, 1));
    }

    TEST_CASE(RotL64)
    {
        // For the 64-bit version a count of 0 has the same edge case, with a complementary shift
        // of 64.
        EXPECT_EQ(0x123456789ABCDEF0ull, rotl64(0x123456789ABCDEF0ull, 0));
        EXPECT_EQ(0x23456789ABCDEF01ull, rotl64(0x123456789ABCDEF0ull, 4));
        EXPECT_EQ(0x0000000000000001ull, rotl64(0x8000000000000000ull, 1));
    }

    // Rotating right undoes rotating left by the same count; here the low digit 8 reappears at the
    // top.
    TEST_CASE(RotR32)
    {
        EXPECT_EQ(0x12345678u, rotr32(0x12345678u, 0));
        EXPECT_EQ(0x81234567u, rotr32(0x12345678u, 4));
        EXPECT_EQ(0x80000000u, rotr32(0x00000001u, 1));
    }

    TEST_CASE(RotR64)
    {
        EXPECT_EQ(0x123456789ABCDEF0ull, rotr64(0x123456789ABCDEF0ull, 0));
        EXPECT_EQ(0x0123456789ABCDEFull, rotr64(0x123456789ABCDEF0ull, 4));
        EXPECT_EQ(0x8000000000000000ull, rotr64(0x0000000000000001ull, 1));
    }

    // The result is clamped to 0 and 1 outside the edges, and those values must be exact. At 2.0
    // the position is t = (2 - 1) / (3 - 1) = 0.5, and t * t * (3 - 2 * t) = 0.25 * 2 = 0.5.
    TEST_CASE(SmoothStep)
    {
        EXPECT_EQ(0.0, smoothstep(1.0, 3.0, 0.0));
        EXPECT_EQ(0.0, smoothstep(1.0, 3.0, 1.0));
        EXPECT_FEQ(0.5, smoothstep(1.0, 3.0, 2.0));
        EXPECT_EQ(1.0, smoothstep(1.0, 3.0, 3.0));
        EXPECT_EQ(1.0, smoothstep(1.0, 3.0, 4.0));
    }

    // The blend parameter is clamped, which is what sets mix apart from lerp: -0.5 yields the
    // first value itself, where lerp yields 5.
    TEST_CASE(Mix_GivenBlendParameterLessThan0_ReturnsFirstValue)
    {
        EXPECT_EQ(10.0, mix(10.0, 20.0, -0.5));
    }

    TEST_CASE(Mix_GivenBlendParameterEqualTo0_ReturnsFirstValue)
    {
        EXPECT_EQ(10.0, mix(10.0, 20.0, 0.0));
    }

    TEST_CASE(Mix_GivenBlendParameterEqualTo1_ReturnsSecondValue)
    {
        EXPECT_EQ(20.0, mix(10.0, 20.0, 1.0));
    }

    TEST_CASE(Mix_GivenBlendParameterGreatherThan1_ReturnsSecondValue)
    {
        EXPECT_EQ(20.0, mix(10.0, 20.0, 1.5));
    }

    TEST_CASE(Mix_GivenBlendParameterBetween0And1_ReturnsCorrectlyBlendedValue)
    {
        EXPECT_FEQ(12.5, mix(10.0, 20.0, 0.25));
    }

    // The values are float and the parameter is double, so the two types must be deducible
    // independently.
    TEST_CASE(Mix_GivenBlendParameterOfDifferentTypeBetween0And1_ReturnsCorrectlyBlendedValue)
    {
        EXPECT_FEQ(12.5f, mix(10.0f, 20.0f, 0.25));
    }

    // No clamping here, so the line continues past its end points: 10 + (-0.5) * 10 = 5.
    TEST_CASE(Lerp_GivenBlendParameterLessThan0_ReturnsCorrectlyExtrapoledValue)
    {
        EXPECT_FEQ(5.0, lerp(10.0, 20.0, -0.5));
    }

    TEST_CASE(Lerp_GivenBlendParameterEqualTo0_ReturnsFirstValue)
    {
        EXPECT_EQ(10.0, lerp(10.0, 20.0, 0.0));
    }

    // The end point has to be hit exactly, not just within a tolerance.
    TEST_CASE(Lerp_GivenBlendParameterEqualTo1_ReturnsSecondValue)
    {
        EXPECT_EQ(20.0, lerp(10.0, 20.0, 1.0));
    }

    TEST_CASE(Lerp_GivenBlendParameterGreatherThan1_ReturnsCorrectlyExtrapoledValue)
    {
        EXPECT_FEQ(25.0, lerp(10.0, 20.0, 1.5));
    }

    TEST_CASE(Lerp_GivenBlendParameterBetween0And1_ReturnsCorrectlyBlendedValue)
    {
        EXPECT_FEQ(12.5, lerp(10.0, 20.0, 0.25));
    }

    TEST_CASE(Lerp_GivenBlendParameterOfDifferentTypeBetween0And1_ReturnsCorrectlyBlendedValue)
    {
        EXPECT_FEQ(12.5f, lerp(10.0f, 20.0f, 0.25));
    }

    // Solves lerp for its parameter, again without clamping: (5 - 10) / (20 - 10) = -0.5.
    TEST_CASE(InverseLerp_GivenBlendParameterLessThanFirstValue_ReturnsCorrectlyExtrapoledValue)
    {
        EXPECT_FEQ(-0.5, inverse_lerp(10.0, 20.0, 5.0));
    }

    TEST_CASE(InverseLerp_GivenBlendParameterEqualToFirstValue_Returns0)
    {
        EXPECT_EQ(0.0, inverse_lerp(10.0, 20.0, 10.0));
    }

    TEST_CASE(InverseLerp_GivenBlendParameterEqualToSecondValue_Returns1)
    {
        EXPECT_EQ(1.0, inverse_lerp(10.0, 20.0, 20.0));
    }

    TEST_CASE(InverseLerp_GivenBlendParameterGreaterThanSecondValue_ReturnsCorrectlyExtrapoledValue)
    {
        EXPECT_FEQ(1.5, inverse_lerp(10.0, 20.0, 25.0));
    }

    TEST_CASE(InverseLerp_GivenBlendParameterBetweenFirstValueAndSecondValue_ReturnsCorrectlyBlendedValue)
    {
        EXPECT_FEQ(0.25, inverse_lerp(10.0, 20.0, 12.5));
    }

    TEST_CASE(InverseLerp_GivenBlendParameterOfDifferentTypeBetweenFirstValueAndSecondValue_ReturnsCorrectlyBlendedValue)
    {
        // The explicit double makes the integer arguments convert first; 3 / 10 in integers would
        // be 0 instead of 0.3.
        EXPECT_FEQ(0.3, inverse_lerp<double>(10, 20, 13));
    }

    TEST_CASE(Fit_GivenIntegerInputRangeAndFloatingPointOutputRange)
    {
        // 64 of 256 is a quarter of the input range. The division has to happen in floating point,
        // as integer division would give 0.
        EXPECT_FEQ(0.25, fit(64, 0, 256, 0.0, 1.0));
    }

    // The default tolerance depends on the type. The float value is 1 + 2^-20, eight float steps
    // above 1, and would be far outside the double tolerance. Against zero the size of the other
    // operand decides.
    TEST_CASE(Feq_ScalarScalar_ReturnsTrue)
    {
        EXPECT_TRUE(feq(1.0, 1.0 + 1.0e-15));
        EXPECT_TRUE(feq(0.0, -0.5e-14));
        EXPECT_TRUE(feq(1.0f, 1.0000009536743164f));
    }

    TEST_CASE(Feq_ScalarScalar_ReturnsFalse)
    {
        EXPECT_FALSE(feq(1.0, 1.0 + 1.0e-13));
        EXPECT_FALSE(feq(0.0, 1.0e-14));
        // These are tiny in absolute terms but their quotient is 0.5, so two nonzero values are
        // judged by ratio and not by difference.
        EXPECT_FALSE(feq(1.0e-30, 2.0e-30));
        EXPECT_FALSE(feq(1.0f, 1.000002f));
    }

    // The quotient would be about 1e600, beyond the range of double. The two cases cover both
    // directions: here it grows too large, in the next it shrinks to zero.
    TEST_CASE(Feq_ScalarScalar_Overflows)
    {
        EXPECT_FALSE(feq(1.0e300, 1.0e-300));
    }

    TEST_CASE(Feq_ScalarScalar_Underflows)
    {
        EXPECT_FALSE(feq(1.0e-300, 1.0e300));
    }

    TEST_CASE(Fz_Scalar_ReturnsTrue)
    {
        EXPECT_TRUE(fz(0.0));
        // The sign is ignored and only the magnitude counts. The float tolerance is much wider
        // than the double one, which already rejects 1.0e-14.
        EXPECT_TRUE(fz(-0.5e-6f));
    }

    TEST_CASE(Fz_Scalar_ReturnsFalse)
    {
        EXPECT_FALSE(fz(1.0e-14));
        EXPECT_FALSE(fz(-1.0f));
    }
}

// Edge cases of the comparison rule that the suite above does not cover.
TEST_SUITE(Foundation_Math_Scalar_Feq)
{
    TEST_CASE(Feq_IsRelativeToTheRightValue)
    {
        // 0.999999 rounds to the lower bound of the quotient; the reverse quotient is above the upper one.
        EXPECT_TRUE(feq(0.999999f, 1.0f));
        EXPECT_FALSE(feq(1.0f, 0.999999f));
    }

    TEST_CASE(Feq_GivenNaNOrInfinities_ReturnsFalse)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        EXPECT_FALSE(feq(nan, nan));
        EXPECT_FALSE(feq(1.0, nan));
        // Infinity divided by infinity is NaN, and a NaN fails every ordered comparison, so equal
        // infinities do not count as equal here.
        EXPECT_FALSE(feq(inf, inf));
        EXPECT_FALSE(feq(-1.0, 1.0));
    }

    // With a zero operand the test is strict, so a tolerance of 0 rejects even 0.0 against 0.0.
    // For nonzero values the bounds are inclusive: 2 / 2 = 1 lies in [1, 1]. A tolerance of -1
    // turns the bounds into [2, 0], which nothing satisfies.
    TEST_CASE(Feq_GivenExplicitEpsilon_UsesIt)
    {
        EXPECT_FALSE(feq(0.0, 0.0, 0.0));
        EXPECT_TRUE(feq(2.0, 2.0, 0.0));
        EXPECT_FALSE(feq(2.0, 2.0, -1.0));
        EXPECT_TRUE(feq(0.0, -0.0, 1.0e-300));
    }
}
