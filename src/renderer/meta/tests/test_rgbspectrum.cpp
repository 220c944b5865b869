/*
 * Checks arithmetic on three-channel spectra: interpolation, the smallest and largest component,
 * and the square root. Expected values come from plain per-channel float code or are spelled out.
 */
#include "renderer/utility/rgbspectrum.h"

#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_RGBSpectrumf)
{
    TEST_CASE(Lerp)
    {
        const RGBSpectrumf a(44.36867f, 40.342136f, 33.453224f);
        const RGBSpectrumf b(7.1637115f, 4.92346f, 45.253204f);
        const RGBSpectrumf t(0.048860945f, 0.9669037f, 0.1684644f);

        const RGBSpectrumf result = lerp(a, b, t);

        // t has its own weight for each channel, 0 giving a and 1 giving b; channel 0 is 0.0489 x
        // 7.1637 + 0.9511 x 44.3687, about 42.55.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FEQ(t[i] * b[i] + (1.0f - t[i]) * a[i], result[i]);
    }

    // The extreme in each position in turn.
    TEST_CASE(MinValue)
    {
        EXPECT_EQ(1.0f, min_value(RGBSpectrumf(1.0f, 2.0f, 3.0f)));
        EXPECT_EQ(1.0f, min_value(RGBSpectrumf(3.0f, 1.0f, 2.0f)));
        EXPECT_EQ(1.0f, min_value(RGBSpectrumf(2.0f, 3.0f, 1.0f)));
    }

    TEST_CASE(MaxValue)
    {
        EXPECT_EQ(3.0f, max_value(RGBSpectrumf(3.0f, 1.0f, 2.0f)));
        EXPECT_EQ(3.0f, max_value(RGBSpectrumf(2.0f, 3.0f, 1.0f)));
        EXPECT_EQ(3.0f, max_value(RGBSpectrumf(1.0f, 2.0f, 3.0f)));
    }

    TEST_CASE(Sqrt)
    {
        static const float Values[3] = { 33.779457f, 34.60171f, 10.859893f };

        const RGBSpectrumf result = sqrt(RGBSpectrumf(Values[0], Values[1], Values[2]));

        // Compared within a tolerance, since the spectrum's square root may round differently from
        // std::sqrt.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FEQ(std::sqrt(Values[i]), result[i]);
    }
}
