/*
 * Checks how FP reads and builds the IEEE 754 fields of floats and doubles, and how it steps
 * between neighbouring floats. The float and double suites compare infinities, signs, biased
 * exponents and stored mantissas with known values, then pass the three fields of a number through
 * construct to get that number back. The shift cases work on patterns around zero, around one and
 * at the infinities. A last suite gives raw patterns and extreme values to the NaN and finiteness
 * predicates. The cases share only constants and a small helper, so their order does not matter.
 */
#include "foundation/math/fp.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Math_FP_Float)
{
    // Divisor for the infinity cases: under IEEE 754, 1 or -1 divided by +0 gives an infinity with
    // the sign of the numerator.
    const float Zero = 0.0f;

    float from_bits(const std::uint32_t bits)
    {
        return FP<float>::from_bits(bits);
    }

    // The subnormals on either side of zero, about 1.4e-45 and its negative. Their patterns differ
    // only in the sign bit.
    const float PosMin = from_bits(0x00000001u);
    const float NegMin = from_bits(0x80000001u);

    TEST_CASE(PosInf_ReturnsPositiveInfinite)
    {
        const float expected = 1.0f / Zero;
        EXPECT_EQ(expected, FP<float>::pos_inf());
    }

    TEST_CASE(NegInf_ReturnsNegativeInfinite)
    {
        const float expected = -1.0f / Zero;
        EXPECT_EQ(expected, FP<float>::neg_inf());
    }

    TEST_CASE(Sign_GivenPositiveZero_ReturnsZero)
    {
        EXPECT_EQ(0u, FP<float>::sign(+0.0f));
    }

    TEST_CASE(Sign_GivenNegativeZero_ReturnsOne)
    {
        // -0.0f compares equal to +0.0f, so the sign has to come from the top bit; a test such as
        // x < 0 would give 0 here.
        EXPECT_EQ(1u, FP<float>::sign(-0.0f));
    }

    TEST_CASE(Sign_GivenStrictlyPositiveValue_ReturnsZero)
    {
        EXPECT_EQ(0u, FP<float>::sign(42.0f));
    }

    TEST_CASE(Sign_GivenStrictlyNegativeValue_ReturnsOne)
    {
        EXPECT_EQ(1u, FP<float>::sign(-42.0f));
    }

    TEST_CASE(IsSNan_GivenSNan_ReturnsTrue)
    {
        EXPECT_TRUE(FP<float>::is_snan(FP<float>::snan()));
    }

    TEST_CASE(IsQNan_GivenQNan_ReturnsTrue)
    {
        EXPECT_TRUE(FP<float>::is_qnan(FP<float>::qnan()));
    }

    TEST_CASE(Shift_GivenZeroAndShiftOfZero_ReturnsZero)
    {
        // Compared as bits because the two zeros are equal as floats, which would hide a lost
        // sign.
        EXPECT_EQ(0u, FP<float>::bits(FP<float>::shift(+0.0f, 0)));
        EXPECT_EQ(0x80000000u, FP<float>::bits(FP<float>::shift(-0.0f, 0)));
    }

    TEST_CASE(Shift_GivenZeroAndShiftOfPlusOne_ReturnsPosMin)
    {
        EXPECT_EQ(PosMin, FP<float>::shift(0.0f, +1));
    }

    TEST_CASE(Shift_GivenZeroAndShiftOfMinusOne_ReturnsNegMin)
    {
        // One step down from +0 passes over -0 (0x80000000): both zeros count as a single
        // position.
        EXPECT_EQ(NegMin, FP<float>::shift(0.0f, -1));
    }

    TEST_CASE(Shift_GivenOneAndShiftOfPlusOne_ReturnsValueSlightlyGreaterThanOne)
    {
        // 0x3F800000 becomes 0x3F800001, about 1.00000012: different from one, yet within the
        // tolerance of EXPECT_FEQ.
        const float result = FP<float>::shift(1.0f, +1);

        EXPECT_GT(1.0f, result);
        EXPECT_FEQ(1.0f, result);
    }

    TEST_CASE(Shift_GivenOneAndShiftOfMinusOne_ReturnsValueSlightlyLesserThanOne)
    {
        const float result = FP<float>::shift(1.0f, -1);

        EXPECT_LT(1.0f, result);
        EXPECT_FEQ(1.0f, result);
    }

    TEST_CASE(Shift_GivenPosMinAndShiftOfMinusOne_ReturnsNegMin)
    {
        // Zero is not a stop when a shift crosses the sign, so 0x00000001 goes straight to
        // 0x80000001.
        EXPECT_EQ(NegMin, FP<float>::shift(PosMin, -1));
    }

    TEST_CASE(Shift_GivenPosMinSuccessorAndShiftOfMinusTwo_ReturnsNegMin)
    {
        // 0x00000002 steps to 0x00000001, then to 0x80000001.
        EXPECT_EQ(NegMin, FP<float>::shift(from_bits(0x00000002u), -2));
    }

    TEST_CASE(Shift_GivenNegMinAndShiftOfPlusOne_ReturnsPosMin)
    {
        EXPECT_EQ(PosMin, FP<float>::shift(NegMin, +1));
    }

    TEST_CASE(Shift_GivenNegMinPredecessorAndShiftOfPlusTwo_ReturnsPosMin)
    {
        EXPECT_EQ(PosMin, FP<float>::shift(from_bits(0x80000002u), +2));
    }

    TEST_CASE(Shift_GivenPosInfAndShiftOnePlusOne_ReturnsPosInf)
    {
        // Infinity has to absorb the step: adding one to its bits, 0x7F800000, would give
        // 0x7F800001, which is a NaN.
        EXPECT_EQ(FP<float>::pos_inf(), FP<float>::shift(FP<float>::pos_inf(), +1));
    }

    TEST_CASE(Shift_GivenNegInfAndShiftOneMinusOne_ReturnsNegInf)
    {
        EXPECT_EQ(FP<float>::neg_inf(), FP<float>::shift(FP<float>::neg_inf(), -1));
    }

    TEST_CASE(Sign_GivenNegativeAndPositiveFloats_ReturnsOneAndZero)
    {
        EXPECT_EQ(1u, FP<float>::sign(-1.0e-20f));
        EXPECT_EQ(0u, FP<float>::sign(1.0e20f));
    }

    TEST_CASE(Exponent_GivenFloat_ReturnsValidExponent)
    {
        // 6.5 = 1.625 x 2^2.
        EXPECT_EQ(127u + 2u, FP<float>::exponent(6.5f));
    }

    TEST_CASE(Mantissa_GivenFloat_ReturnsValidMantissa)
    {
        // The leading 1 is not stored: 0.625 x 2^23 = 5242880 = 0x500000.
        EXPECT_EQ(0x500000u, FP<float>::mantissa(6.5f));
    }

    TEST_CASE(Construct_GivenSignExponentMantissaOfAFloat_ReturnsTheSameNumber)
    {
        const float x = -1.2345e-6f;

        // The exponent goes back in with its bias and the mantissa without its leading 1, so the
        // match can be exact.
        EXPECT_EQ(x, FP<float>::construct(FP<float>::sign(x), FP<float>::exponent(x), FP<float>::mantissa(x)));
    }
}

// The same field checks on the 64-bit layout, with an exponent bias of 1023 and 52 mantissa bits.
// Names such as Zero recur here, so each suite needs a scope of its own.
TEST_SUITE(Foundation_Math_FP_Double)
{
    const double Zero = 0.0;

    TEST_CASE(PosInf_ReturnsPositiveInfinite)
    {
        const double expected = 1.0 / Zero;
        EXPECT_EQ(expected, FP<double>::pos_inf());
    }

    TEST_CASE(NegInf_ReturnsNegativeInfinite)
    {
        const double expected = -1.0 / Zero;
        EXPECT_EQ(expected, FP<double>::neg_inf());
    }

    TEST_CASE(Sign_GivenPositiveZero_ReturnsZero)
    {
        EXPECT_EQ(0u, FP<double>::sign(+0.0));
    }

    TEST_CASE(Sign_GivenNegativeZero_ReturnsOne)
    {
        EXPECT_EQ(1u, FP<double>::sign(-0.0));
    }

    TEST_CASE(Sign_GivenStrictlyPositiveValue_ReturnsZero)
    {
        EXPECT_EQ(0u, FP<double>::sign(42.0));
    }

    TEST_CASE(Sign_GivenStrictlyNegativeValue_ReturnsOne)
    {
        EXPECT_EQ(1u, FP<double>::sign(-42.0));
    }

    TEST_CASE(IsSNan_GivenSNan_ReturnsTrue)
    {
        EXPECT_TRUE(FP<double>::is_snan(FP<double>::snan()));
    }

    TEST_CASE(IsQNan_GivenQNan_ReturnsTrue)
    {
        EXPECT_TRUE(FP<double>::is_qnan(FP<double>::qnan()));
    }

    TEST_CASE(Sign_GivenNegativeAndPositiveFloats_ReturnsOneAndZero)
    {
        EXPECT_EQ(1u, FP<double>::sign(-1.0e-200));
        EXPECT_EQ(0u, FP<double>::sign(1.0e200));
    }

    TEST_CASE(Exponent_GivenFloat_ReturnsValidExponent)
    {
        EXPECT_EQ(1023u + 2u, FP<double>::exponent(6.5));
    }

    TEST_CASE(Mantissa_GivenFloat_ReturnsValidMantissa)
    {
        // 0.625 x 2^52, whose top hexadecimal digit is 0.625 x 16 = 10, or A.
        EXPECT_EQ(0xA000000000000ull, FP<double>::mantissa(6.5));
    }

    TEST_CASE(Construct_GivenSignExponentMantissaOfAFloat_ReturnsTheSameNumber)
    {
        const double x = -1.2345e-100;

        EXPECT_EQ(x, FP<double>::construct(FP<double>::sign(x), FP<double>::exponent(x), FP<double>::mantissa(x)));
    }
}

// The NaN kinds, which the suites above only test on their own constants.
TEST_SUITE(Foundation_Math_FP_NaN)
{
    TEST_CASE(IsSNanAndIsQNan_LookOnlyAtTheSignOfNaNs)
    {
        EXPECT_TRUE(FP<float>::is_snan(FP<float>::from_bits(0x7F800001u)));
        EXPECT_FALSE(FP<float>::is_snan(FP<float>::from_bits(0xFFC00000u)));
        EXPECT_TRUE(FP<float>::is_qnan(FP<float>::from_bits(0xFFC00000u)));
        // Infinities have the all-ones exponent of NaNs but a zero mantissa, so the exponent alone
        // cannot decide.
        EXPECT_FALSE(FP<float>::is_snan(FP<float>::pos_inf()));
        EXPECT_FALSE(FP<float>::is_qnan(FP<float>::neg_inf()));
        EXPECT_FALSE(FP<double>::is_snan(1.0));
    }

    TEST_CASE(IsFinite_RejectsInfinitiesAndNaNs)
    {
        // Close to the largest float, about 3.4028e38, whose exponent field is 254; only 255 marks
        // infinities and NaNs.
        EXPECT_TRUE(FP<float>::is_finite(3.4e38f));
        EXPECT_FALSE(FP<float>::is_finite(FP<float>::neg_inf()));
        EXPECT_FALSE(FP<float>::is_finite(FP<float>::qnan()));
    }
}
