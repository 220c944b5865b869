/*
 * Checks the built-in logo's pixels: finite, within range, premultiplied by alpha, transparent in
 * two opposite corners and opaque near the middle.
 */
#include "foundation/image/builtinlogo.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Image_BuiltinLogo)
{
    // Rows follow one another, four floats to a pixel, with alpha at index 3.
    const float* logo_pixel(const std::size_t x, const std::size_t y)
    {
        return builtin_logo_256() + (y * BuiltinLogoWidth + x) * 4;
    }

    TEST_CASE(Pixels_ArePremultipliedColoursOnATransparentBackground)
    {
        std::size_t invalid = 0;

        for (std::size_t i = 0; i < BuiltinLogoWidth * BuiltinLogoHeight; ++i)
        {
            const float* p = builtin_logo_256() + i * 4;

            for (std::size_t c = 0; c < 4; ++c)
            {
                // The small tolerance absorbs rounding above 1. Alpha itself is exempt from the
                // premultiplication test below.
                const bool in_range = std::isfinite(p[c]) && p[c] >= 0.0f && p[c] <= 1.0f + 1.0e-6f;
                const bool premultiplied = c == 3 || p[c] <= p[3] + 1.0e-6f;
                // Counts bad components, so that a broken image gives one failure instead of
                // thousands.
                if (!in_range || !premultiplied)
                    ++invalid;
            }
        }

        EXPECT_EQ(0, invalid);

        // Transparent corners, an opaque flame in the middle.
        EXPECT_EQ(0.0f, logo_pixel(0, 0)[3]);
        EXPECT_EQ(0.0f, logo_pixel(BuiltinLogoWidth - 1, BuiltinLogoHeight - 1)[3]);
        EXPECT_EQ(1.0f, logo_pixel(128, 150)[3]);

        // Made once.
        EXPECT_TRUE(builtin_logo_256() == builtin_logo_256());
    }
}
