/*
 * Checks component-wise operations on three- and four-channel colors, and conversion to and from
 * the Imath color types. Expected values are compared exactly except for averages, which involve a
 * division.
 */
#include "foundation/image/color.h"
#include "foundation/utility/test.h"

#include <ImathColor.h>

#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Image_Color)
{
    TEST_CASE(TestClampLow)
    {
        EXPECT_EQ(Color3f(0.5f, 0.7f, 0.5f), clamp_low(Color3f(0.2f, 0.7f, -1.0f), 0.5f));
    }

    TEST_CASE(TestClampHigh)
    {
        EXPECT_EQ(Color3f(0.5f, 0.2f, 0.5f), clamp_high(Color3f(0.7f, 0.2f, 3.0f), 0.5f));
    }

    TEST_CASE(TestComponentWiseMin)
    {
        // Each component is chosen on its own, so the result can mix both arguments: 0.1 comes
        // from the first and -2.0 from the second.
        EXPECT_EQ(
            Color4f(0.1f, -2.0f, 0.3f, 0.0f),
            component_wise_min(Color4f(0.1f, 0.5f, 0.3f, 1.0f), Color4f(0.2f, -2.0f, 0.4f, 0.0f)));
    }

    TEST_CASE(TestComponentWiseMax)
    {
        EXPECT_EQ(
            Color4f(0.2f, 0.5f, 0.4f, 1.0f),
            component_wise_max(Color4f(0.1f, 0.5f, 0.3f, 1.0f), Color4f(0.2f, -2.0f, 0.4f, 0.0f)));
    }

    TEST_CASE(TestAverageValue)
    {
        EXPECT_FEQ(2.0f, average_value(Color3f(1.0f, 2.0f, 3.0f)));
        // The fourth channel counts like the others: (1 - 1 + 0.5 + 0.5) / 4 = 0.25.
        EXPECT_FEQ(0.25, average_value(Color4d(1.0, -1.0, 0.5, 0.5)));
        EXPECT_FEQ(0.0f, average_value(Color3f(0.0f)));
    }

    TEST_CASE(TestHasNaN)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        EXPECT_FALSE(has_nan(Color3f(0.0f, 1.0f, -1.0f)));
        // Infinities are not NaN. Adding the components up and testing the sum would fail here,
        // because inf + -inf is NaN.
        EXPECT_FALSE(has_nan(Color3f(inf, -inf, 0.0f)));
        EXPECT_TRUE(has_nan(Color3f(nan, 0.0f, 0.0f)));
        EXPECT_TRUE(has_nan(Color3f(0.0f, nan, 0.0f)));
        EXPECT_TRUE(has_nan(Color3f(0.0f, 0.0f, nan)));
        // The NaN is in the last channel alone, so a test limited to the first three would miss
        // it.
        EXPECT_TRUE(has_nan(Color4f(0.0f, 0.0f, 0.0f, nan)));
        EXPECT_TRUE(has_nan(Color4f(nan)));
    }
}

TEST_SUITE(Foundation_Image_Color3)
{
    TEST_CASE(ConstructFromImathColor3)
    {
        const Imath::Color3<float> source(1.0f, 2.0f, 3.0f);
        const Color3f c(source);

        EXPECT_EQ(Color3f(1.0f, 2.0f, 3.0f), c);
    }

    TEST_CASE(ConvertToImathColor3)
    {
        const Color3f source(1.0f, 2.0f, 3.0f);
        const Imath::Color3<float> c(source);

        EXPECT_TRUE(c == Imath::Color3<float>(1.0f, 2.0f, 3.0f));
    }
}

TEST_SUITE(Foundation_Image_Color4)
{
    TEST_CASE(Constructor_GivenColor3AndSeparateAlpha)
    {
        // Alpha is stored as given and does not scale the color; premultiplying would give 4, 8,
        // 12 in the first three channels.
        const Color4f c(Color3f(1.0f, 2.0f, 3.0f), 4.0f);

        EXPECT_EQ(Color4f(1.0f, 2.0f, 3.0f, 4.0f), c);
    }

    TEST_CASE(ConstructFromImathColor4)
    {
        const Imath::Color4<float> source(1.0f, 2.0f, 3.0f, 4.0f);
        const Color4f c(source);

        EXPECT_EQ(Color4f(1.0f, 2.0f, 3.0f, 4.0f), c);
    }

    TEST_CASE(ConvertToImathColor4)
    {
        const Color4f source(1.0f, 2.0f, 3.0f, 4.0f);
        const Imath::Color4<float> c(source);

        EXPECT_TRUE(c == Imath::Color4<float>(1.0f, 2.0f, 3.0f, 4.0f));
    }
}
