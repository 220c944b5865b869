/*
 * Checks when a shading result counts as valid and how one result is composited over another. A
 * result is valid if no channel of the main colour, or of the AOVs below m_aov_count, is negative,
 * infinite or NaN; negative zero passes. The validity tests start from zeros and then change the
 * main colour or one AOV, so the outcome can be traced to that change. Compositing takes colours
 * as premultiplied by alpha and gives front + (1 - front alpha) * back.
 */
#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/image/color.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstring>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Shading_ShadingResult)
{
    struct IsValidFixture
    {
        ShadingResult m_result;

        // Zero is a valid value, so after this only the red value written by set_red can decide
        // the outcome.
        IsValidFixture()
        {
            m_result.m_main = Color4f(0.0f);
            for (std::size_t i = 0; i < ShadingResult::MaxAOVCount; ++i)
                m_result.m_aovs[i] = Color4f(0.0f);
            m_result.m_aov_count = 0;
        }

        // Stores the bit pattern in the red value of the main colour.
        void set_red(const std::uint32_t bits)
        {
            // Copying the bytes gives exact control over the pattern, NaNs included, without
            // reading an integer through a float pointer.
            std::memcpy(&m_result.m_main[0], &bits, sizeof(bits));
        }
    };

    TEST_CASE_F(IsValid_PositiveZero_ReturnsTrue, IsValidFixture)
    {
        set_red(0x00000000u);
        EXPECT_TRUE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_NegativeZero_ReturnsTrue, IsValidFixture)
    {
        set_red(0x80000000u);
        EXPECT_TRUE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_PositiveMin_ReturnsTrue, IsValidFixture)
    {
        // The smallest positive normal number, 2^-126: exponent field 1 and mantissa 0.
        set_red(0x00800000u);
        EXPECT_TRUE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_NegativeMin_ReturnsFalse, IsValidFixture)
    {
        // The same magnitude with the sign bit set, about -1.2e-38. It must fail, so the test for
        // negative values cannot have a tolerance.
        set_red(0x80800000u);
        EXPECT_FALSE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_PositiveOne_ReturnsTrue, IsValidFixture)
    {
        set_red(0x3F800000u);
        EXPECT_TRUE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_NegativeOne_ReturnsFalse, IsValidFixture)
    {
        set_red(0xBF800000u);
        EXPECT_FALSE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_PositiveInfinity_ReturnsFalse, IsValidFixture)
    {
        // All exponent bits set with a zero mantissa encode infinity. It is greater than zero, so
        // a sign test alone would let it through.
        set_red(0x7F800000u);
        EXPECT_FALSE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_NegativeInfinity_ReturnsFalse, IsValidFixture)
    {
        set_red(0xFF800000u);
        EXPECT_FALSE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_QNaN_ReturnsFalse, IsValidFixture)
    {
        // All exponent bits set with a nonzero mantissa encode a NaN. A comparison such as x < 0
        // is false for it, so validity cannot rest on that comparison alone.
        set_red(0xFFFFFFFFu);
        EXPECT_FALSE(m_result.is_valid());
    }

    TEST_CASE_F(IsValid_SNaN_ReturnsFalse, IsValidFixture)
    {
        set_red(0x7FFFFFFFu);
        EXPECT_FALSE(m_result.is_valid());
    }

    ShadingResult make_result(const Color4f& main)
    {
        ShadingResult result;
        result.m_main = main;
        result.m_aov_count = 0;
        return result;
    }

    TEST_CASE(CompositeOver_TenPercentOpaqueWhiteOverFullyTransparentBlack)
    {
        // 0.1 + (1 - 0.1) * 0 = 0.1, so an empty background leaves the front as it was.
        ShadingResult result = make_result(Color4f(0.1f, 0.1f, 0.1f, 0.1f));
        result.composite_over(make_result(Color4f(0.0f)));

        EXPECT_EQ(Color4f(0.1f, 0.1f, 0.1f, 0.1f), result.m_main);
    }

    TEST_CASE(CompositeOver_FullyTransparentBlackOverTenPercentOpaqueWhite)
    {
        // 0 + (1 - 0) * 0.1 = 0.1, so a front of zero alpha lets the whole background through.
        ShadingResult result = make_result(Color4f(0.0f));
        result.composite_over(make_result(Color4f(0.1f, 0.1f, 0.1f, 0.1f)));

        EXPECT_EQ(Color4f(0.1f, 0.1f, 0.1f, 0.1f), result.m_main);
    }
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingResult_Validity)
{
    ShadingResult zero_result(const std::size_t aov_count)
    {
        ShadingResult result;
        result.m_main = Color4f(0.0f);
        // The AOVs past the count are zeroed too, so that a value planted there is the only
        // unusual one.
        for (std::size_t i = 0; i < ShadingResult::MaxAOVCount; ++i)
            result.m_aovs[i] = Color4f(0.0f);
        result.m_aov_count = aov_count;
        return result;
    }

    TEST_CASE(IsValid_TestsEveryChannelOfTheMainColourAndOfTheAOVsInUse)
    {
        // An invalid value in the alpha of the main colour, in an AOV in use and in
        // one beyond the count.
        ShadingResult main_alpha = zero_result(0);
        main_alpha.m_main[3] = -1.0e-30f;
        EXPECT_FALSE(main_alpha.is_main_valid());
        EXPECT_FALSE(main_alpha.is_valid());

        ShadingResult aov_in_use = zero_result(3);
        // Index 2 is the last one in use when the count is 3. With a count of 2, as further down,
        // the same index lies just past the end and the same value no longer matters.
        aov_in_use.m_aovs[2][1] = -1.0f;
        EXPECT_TRUE(aov_in_use.is_main_valid());
        EXPECT_FALSE(aov_in_use.is_valid());

        ShadingResult aov_beyond = zero_result(2);
        aov_beyond.m_aovs[2][1] = -1.0f;
        EXPECT_TRUE(aov_beyond.is_valid());

        ShadingResult negative_zero = zero_result(0);
        negative_zero.m_main = Color4f(0.0f, 0.0f, 0.0f, -0.0f);
        EXPECT_TRUE(negative_zero.is_valid());
    }

    TEST_CASE(CompositeOver_ComposesTheMainColourAndEachAOVByItsOwnAlpha)
    {
        ShadingResult front = zero_result(1);
        front.m_main = Color4f(0.2f, 0.1f, 0.0f, 0.5f);
        front.m_aovs[0] = Color4f(0.3f, 0.3f, 0.3f, 0.75f);

        ShadingResult back = zero_result(1);
        back.m_main = Color4f(0.4f, 0.8f, 1.0f, 1.0f);
        back.m_aovs[0] = Color4f(1.0f, 0.0f, 0.5f, 1.0f);

        front.composite_over(back);

        // The front alpha is 0.5, so red is 0.2 + 0.5 * 0.4 = 0.4.
        EXPECT_FEQ(Color4f(0.4f, 0.5f, 0.5f, 1.0f), front.m_main);
        // The front alpha is 0.75, so red is 0.3 + 0.25 * 1.0 = 0.55. Using the main colour's
        // alpha would give 0.3 + 0.5 * 1.0 = 0.8 instead.
        EXPECT_FEQ(Color4f(0.55f, 0.3f, 0.425f, 1.0f), front.m_aovs[0]);
    }
}
