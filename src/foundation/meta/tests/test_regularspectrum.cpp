/*
 * Checks arithmetic, reciprocal, saturation and extrema of a 31-component spectrum. The arithmetic
 * cases start from the ramp 1 to 31, often combined with its mirror image, so that components
 * differ and expected results are easy to derive. The saturation and extrema cases instead move
 * one odd component through every position, which shows whether any component is overlooked.
 */
#include "foundation/image/regularspectrum.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Image_RegularSpectrum31f)
{
    const float InputValues[31] =
    {
        1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f,
        17.0f, 18.0f, 19.0f, 20.0f, 21.0f, 22.0f, 23.0f, 24.0f, 25.0f, 26.0f, 27.0f, 28.0f, 29.0f, 30.0f, 31.0f
    };

    // Fills s[k] with 31 - k, the ramp from 31 down to 1. Every component is written, so none of
    // the default-constructed contents remain.
    RegularSpectrum31f reversed_input()
    {
        RegularSpectrum31f s;
        for (std::size_t k = 0; k < 31; ++k)
            s[k] = 31.0f - k;
        return s;
    }

    TEST_CASE(Set)
    {
        // Starting from differing values, a component that set() missed would stand out against
        // 42.
        RegularSpectrum31f s(InputValues);
        s.set(42.0f);

        EXPECT_EQ(RegularSpectrum31f(42.0f), s);
    }

    TEST_CASE(InPlaceAddition)
    {
        RegularSpectrum31f s(InputValues);
        s += reversed_input();

        // Component k adds k + 1 and 31 - k, which is 32 whatever k is.
        EXPECT_FEQ(RegularSpectrum31f(32.0f), s);
    }

    TEST_CASE(InPlaceMultiplicationByScalar)
    {
        const float ExpectedValues[31] =
        {
            2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f, 24.0f, 26.0f, 28.0f, 30.0f, 32.0f,
            34.0f, 36.0f, 38.0f, 40.0f, 42.0f, 44.0f, 46.0f, 48.0f, 50.0f, 52.0f, 54.0f, 56.0f, 58.0f, 60.0f, 62.0f
        };

        RegularSpectrum31f s(InputValues);
        s *= 2.0f;

        EXPECT_FEQ(RegularSpectrum31f(ExpectedValues), s);
    }

    TEST_CASE(InPlaceMultiplicationBySpectrum)
    {
        // Component k is (k + 1)(31 - k): 1 * 31 first, rising to 16 * 16 = 256 at index 15, then
        // falling symmetrically.
        const float ExpectedValues[31] =
        {
            31.0f, 60.0f, 87.0f, 112.0f, 135.0f, 156.0f, 175.0f, 192.0f, 207.0f, 220.0f, 231.0f, 240.0f, 247.0f,
            252.0f, 255.0f, 256.0f, 255.0f, 252.0f, 247.0f, 240.0f, 231.0f, 220.0f, 207.0f, 192.0f, 175.0f,
            156.0f, 135.0f, 112.0f, 87.0f, 60.0f, 31.0f
        };

        RegularSpectrum31f s(InputValues);
        s *= reversed_input();

        EXPECT_FEQ(RegularSpectrum31f(ExpectedValues), s);
    }

    TEST_CASE(Rcp)
    {
        float ExpectedValues[31];
        // Input component k is k + 1, never zero, so each reciprocal is finite.
        for (std::size_t k = 0; k < 31; ++k)
            ExpectedValues[k] = 1.0f / (k + 1);

        const RegularSpectrum31f s = rcp(RegularSpectrum31f(InputValues));

        EXPECT_FEQ(RegularSpectrum31f(ExpectedValues), s);
    }

    TEST_CASE(IsSaturated_GivenSpectrumWithAllComponentsSetToZero_ReturnsTrue)
    {
        // Both ends of the range [0, 1] count as saturated: 0 here and 1 in the next case.
        const RegularSpectrum31f s(0.0f);

        EXPECT_TRUE(is_saturated(s));
    }

    TEST_CASE(IsSaturated_GivenSpectrumWithAllComponentsSetToOne_ReturnsTrue)
    {
        const RegularSpectrum31f s(1.0f);

        EXPECT_TRUE(is_saturated(s));
    }

    TEST_CASE(IsSaturated_GivenUnsaturatedSpectrum_ReturnsFalse)
    {
        for (std::size_t i = 0; i < 31; ++i)
        {
            // The other thirty components are within range, so the single 2.0 must be enough to
            // fail the test at any index.
            RegularSpectrum31f s(0.5f);
            s[i] = 2.0f;

            EXPECT_FALSE(is_saturated(s));
        }
    }

    TEST_CASE(MinValue_Spectrum)
    {
        for (std::size_t i = 0; i < 31; ++i)
        {
            // The lone 1.0 among values of 2.0 is the minimum wherever it stands, the first and
            // last index included.
            RegularSpectrum31f s(2.0f);
            s[i] = 1.0f;

            EXPECT_EQ(1.0f, min_value(s));
        }
    }

    TEST_CASE(MaxValue_Spectrum)
    {
        for (std::size_t i = 0; i < 31; ++i)
        {
            // Mirrors the previous case, with one larger component.
            RegularSpectrum31f s(1.0f);
            s[i] = 2.0f;

            EXPECT_EQ(2.0f, max_value(s));
        }
    }
}
