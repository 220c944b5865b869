/*
 * Checks text measuring and drawing by rendering short strings and comparing pixels, without
 * reference images. Most drawing tests go through one helper that clears an image to a known
 * colour, draws at font height 20 and copies the result into a flat canvas. Expected results come
 * from a second drawing that must match, such as a shifted, taller or differently tiled one, or
 * from the blending formula. Widths passed to the measuring functions therefore use the same
 * height of 20 wherever they are compared with drawn pixels.
 */
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/textrenderer.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Image_TextRenderer)
{
    // The alpha of 0.5 matters: on an opaque background, blending could not be seen to change the
    // alpha channel. Each channel also differs from the text colour used below.
    const Color4f Background(0.2f, 0.4f, 0.6f, 0.5f);

    // Row-major copy of an image's pixels that no longer depends on its tile layout, so images
    // with different tile sizes can be compared directly.
    struct Canvas
    {
        std::size_t             m_width;
        std::size_t             m_height;
        std::vector<Color4f>    m_pixels;

        bool operator==(const Canvas& rhs) const
        {
            return m_width == rhs.m_width && m_height == rhs.m_height && m_pixels == rhs.m_pixels;
        }

        const Color4f& pixel(const std::size_t x, const std::size_t y) const
        {
            // No bounds check is made, so callers must stay within the canvas. With a width of 64,
            // pixel (3, 2) is element 2 * 64 + 3 = 131.
            return m_pixels[y * m_width + x];
        }

        std::size_t changed_count() const
        {
            // The comparison is exact, so even the faintest blended pixel counts. The result is
            // meaningful only for a canvas that was cleared to Background.
            return static_cast<std::size_t>(
                std::count_if(m_pixels.begin(), m_pixels.end(), [](const Color4f& c) { return c != Background; }));
        }
    };

    // Draws a text into a new image of the background colour and returns its pixels.
    Canvas draw(
        const TextRenderer::Font    font,
        const float                 line_spacing,
        const Color4f&              color,
        const float                 x,
        const float                 y,
        const char*                 text,
        const std::size_t           width = 64,
        const std::size_t           height = 48,
        const std::size_t           tile_size = 16)
    {
        // Float channels keep blended values unquantized, which the tight tolerances of the tests
        // rely on.
        Image image(width, height, tile_size, tile_size, 4, PixelFormatFloat);
        image.clear(Background);

        TextRenderer::draw_string(image, font, 20.0f, line_spacing, color, x, y, text);

        Canvas canvas;
        canvas.m_width = width;
        canvas.m_height = height;
        canvas.m_pixels.resize(width * height);
        for (std::size_t py = 0; py < height; ++py)
        {
            for (std::size_t px = 0; px < width; ++px)
                image.get_pixel(px, py, canvas.m_pixels[py * width + px]);
        }

        return canvas;
    }

    const Color4f Red(1.0f, 0.0f, 0.0f, 1.0f);

    TEST_CASE(ComputeStringHeight_GivenLineBreaks_AddsOneLineSpacingPerBreak)
    {
        EXPECT_FEQ(16.0f, TextRenderer::compute_string_height(16.0f, ""));
        EXPECT_FEQ(16.0f, TextRenderer::compute_string_height(16.0f, "A"));
        // The overload without a spacing uses 1.1, so one break gives 1 + 1.1 = 2.1 font heights.
        // In the next check, two breaks at spacing 2 give 1 + 2 * 2 = 5.
        EXPECT_FEQ(2.1f * 16.0f, TextRenderer::compute_string_height(16.0f, "A\nB"));
        EXPECT_FEQ(5.0f * 16.0f, TextRenderer::compute_string_height(16.0f, 2.0f, "A\nB\nC"));
        // Lines without characters still count: two breaks at spacing 1 give 1 + 2 = 3 heights.
        EXPECT_FEQ(3.0f * 16.0f, TextRenderer::compute_string_height(16.0f, 1.0f, "\n\n"));
    }

    TEST_CASE(ComputeStringWidth_GivenLines_ReturnsWidthOfWidestLine)
    {
        for (const TextRenderer::Font font : { TextRenderer::Light, TextRenderer::Medium })
        {
            const float ab = TextRenderer::compute_string_width(font, 20.0f, "ab");
            const float c = TextRenderer::compute_string_width(font, 20.0f, "c");
            const float wide = TextRenderer::compute_string_width(font, 20.0f, "abcdef");

            EXPECT_EQ(0.0f, TextRenderer::compute_string_width(font, 20.0f, ""));
            // The comparison macros take the bound first, so this requires ab to be wider than c.
            // It makes the two checks below cover the widest line in both first and last position.
            EXPECT_GT(c, ab);
            EXPECT_FEQ(std::max(ab, c), TextRenderer::compute_string_width(font, 20.0f, "ab\nc"));
            EXPECT_FEQ(std::max(ab, c), TextRenderer::compute_string_width(font, 20.0f, "c\nab"));
            EXPECT_FEQ(wide, TextRenderer::compute_string_width(font, 20.0f, "ab\nabcdef\nc"));

            // Widths scale with the font height.
            EXPECT_FEQ_EPS(2.0f * wide, TextRenderer::compute_string_width(font, 40.0f, "abcdef"), 1.0e-5f);
        }
    }

    TEST_CASE(ComputeStringWidth_GivenKernedPair_IsNarrowerThanItsLettersApart)
    {
        const float av = TextRenderer::compute_string_width(TextRenderer::Light, 20.0f, "AV");
        const float a = TextRenderer::compute_string_width(TextRenderer::Light, 20.0f, "A");
        const float v = TextRenderer::compute_string_width(TextRenderer::Light, 20.0f, "V");

        // Without kerning, av would be about a + v. The margin of half a pixel keeps mere rounding
        // from passing as kerning.
        EXPECT_LT(a + v - 0.5f, av);
    }

    TEST_CASE(Fonts_LightAndMediumDiffer_AnyOtherValueSelectsMedium)
    {
        const Canvas light = draw(TextRenderer::Light, 1.1f, Red, 2.0f, 2.0f, "Wave");
        const Canvas medium = draw(TextRenderer::Medium, 1.1f, Red, 2.0f, 2.0f, "Wave");
        // The cast makes a font value that is neither Light nor Medium; it must draw exactly what
        // Medium draws.
        const Canvas other = draw(static_cast<TextRenderer::Font>(7), 1.1f, Red, 2.0f, 2.0f, "Wave");

        EXPECT_FALSE(light == medium);
        EXPECT_TRUE(medium == other);
        // With the bound first, this reads as Light being narrower than Medium for the same text.
        EXPECT_LT(
            TextRenderer::compute_string_width(TextRenderer::Medium, 20.0f, "Wave"),
            TextRenderer::compute_string_width(TextRenderer::Light, 20.0f, "Wave"));
    }

    TEST_CASE(DrawString_GivenFullOpacity_WritesColourAndFullOpacityWhereFullyCovered)
    {
        const Canvas canvas = draw(TextRenderer::Medium, 1.1f, Red, 4.0f, 4.0f, "I");

        std::size_t covered = 0;
        for (const Color4f& c : canvas.m_pixels)
        {
            // At full coverage and opacity nothing of the background may remain: its alpha of 0.5
            // must become 1, and its green and blue must drop to 0.
            if (std::abs(c.r - 1.0f) < 1.0e-6f && std::abs(c.a - 1.0f) < 1.0e-6f &&
                std::abs(c.g) < 1.0e-6f && std::abs(c.b) < 1.0e-6f)
                ++covered;
        }

        // More than ten fully covered pixels are required, so a blank or merely faint glyph fails.
        EXPECT_GT(10, covered);

        // Everything drawn lies inside the glyph's box.
        const float width = TextRenderer::compute_string_width(TextRenderer::Medium, 20.0f, "I");
        for (std::size_t y = 0; y < canvas.m_height; ++y)
        {
            for (std::size_t x = 0; x < canvas.m_width; ++x)
            {
                // The right limit has one extra pixel because the glyph's width may end inside a
                // column. Vertically, rows 4 to 23 are allowed, which is the font height of 20.
                if (canvas.pixel(x, y) != Background)
                {
                    EXPECT_TRUE(x >= 4 && x < 4 + width + 1.0f);
                    EXPECT_TRUE(y >= 4 && y < 4 + 20);
                }
            }
        }
    }

    TEST_CASE(DrawString_GivenZeroOpacity_LeavesEveryPixelUnchanged)
    {
        // Fractional coordinates and a line break are used so that partly covered pixels and a
        // second line are tried as well. The background must come back exactly, not just closely.
        const Canvas canvas = draw(TextRenderer::Light, 1.1f, Color4f(1.0f, 1.0f, 1.0f, 0.0f), 3.5f, 2.25f, "Zero\nopacity");

        EXPECT_EQ(0, canvas.changed_count());
    }

    TEST_CASE(DrawString_GivenPartialOpacity_BlendsStraightAlpha)
    {
        const Canvas opaque = draw(TextRenderer::Medium, 1.1f, Red, 4.0f, 4.0f, "I");
        const Canvas half = draw(TextRenderer::Medium, 1.1f, Color4f(1.0f, 0.0f, 0.0f, 0.5f), 4.0f, 4.0f, "I");

        for (std::size_t i = 0; i < opaque.m_pixels.size(); ++i)
        {
            // Coverage a gives alpha = a / 255 at full opacity and half of it here.
            const float alpha = (opaque.m_pixels[i].r - Background.r) / (1.0f - Background.r);
            // The opaque drawing gives alpha by solving r = alpha + (1 - alpha) * 0.2. For
            // example, r = 0.6 means alpha = 0.4 / 0.8 = 0.5, so the half-opaque drawing must
            // blend with 0.25 and reach r = 0.25 + 0.75 * 0.2 = 0.4.
            const float expected_alpha = 0.5f * alpha;
            const Color4f& c = half.m_pixels[i];

            EXPECT_FEQ_EPS(expected_alpha + (1.0f - expected_alpha) * Background.r, c.r, 1.0e-5f);
            EXPECT_FEQ_EPS((1.0f - expected_alpha) * Background.g, c.g, 1.0e-5f);
            // Alpha accumulates instead of being replaced: at full coverage it is 0.5 + 0.5 * 0.5
            // = 0.75.
            EXPECT_FEQ_EPS(expected_alpha + (1.0f - expected_alpha) * Background.a, c.a, 1.0e-5f);
        }
    }

    TEST_CASE(DrawString_GivenPositionLeftOfCanvas_ClipsLeftColumns)
    {
        const Canvas inside = draw(TextRenderer::Light, 1.1f, Red, 0.0f, 3.0f, "Wm");
        // The shift is a whole number of pixels, so both drawings sample the glyphs at the same
        // subpixel position and can be compared exactly.
        const Canvas outside = draw(TextRenderer::Light, 1.1f, Red, -5.0f, 3.0f, "Wm");

        // Two empty canvases would also match, so the reference must contain some text first.
        ASSERT_TRUE(inside.changed_count() > 0);

        for (std::size_t y = 0; y < inside.m_height; ++y)
        {
            // The bound is written as x + 5 to stay on columns that exist in both canvases; the
            // last five columns of the shifted one have no counterpart.
            for (std::size_t x = 0; x + 5 < inside.m_width; ++x)
                EXPECT_EQ(inside.pixel(x + 5, y), outside.pixel(x, y));
        }
    }

    TEST_CASE(DrawString_GivenGlyphCutByTopEdge_DrawsOnlyRowsThatFallInside)
    {
        // A glyph whose top rows fall just above the canvas: its first visible
        // row must be the one that lands on row 0, as when the canvas is taller.
        const Canvas cut = draw(TextRenderer::Light, 1.1f, Red, 2.0f, -6.5f, "E", 64, 48);
        // 9.5 is 16 rows below -6.5, so the half-pixel fraction is the same and row y of the cut
        // canvas must equal row y + 16 here.
        const Canvas taller = draw(TextRenderer::Light, 1.1f, Red, 2.0f, 9.5f, "E", 64, 64);

        for (std::size_t y = 0; y < cut.m_height; ++y)
        {
            for (std::size_t x = 0; x < cut.m_width; ++x)
                EXPECT_EQ(taller.pixel(x, y + 16), cut.pixel(x, y));
        }
    }

    TEST_CASE(DrawString_GivenPositionBelowCanvas_DrawsNothing)
    {
        // Row 48 and, below, column 64 are the first ones past the canvas, so these cases test the
        // exact edge. The last case draws an empty text inside it.
        EXPECT_EQ(0, draw(TextRenderer::Light, 1.1f, Red, 2.0f, 48.0f, "Below", 64, 48).changed_count());
        EXPECT_EQ(0, draw(TextRenderer::Light, 1.1f, Red, 64.0f, 2.0f, "Right", 64, 48).changed_count());
        EXPECT_EQ(0, draw(TextRenderer::Light, 1.1f, Red, 2.0f, 2.0f, "", 64, 48).changed_count());
    }

    TEST_CASE(DrawString_GivenLineBreak_StartsNextLineAtStartOneLineAdvanceLower)
    {
        Image two_lines(64, 64, 16, 16, 4, PixelFormatFloat);
        two_lines.clear(Background);
        // One line advance is 20 * 2 = 40 pixels, so the second line must start at y = 1 + 40 =
        // 41, with x back at 3.
        TextRenderer::draw_string(two_lines, TextRenderer::Light, 20.0f, 2.0f, Red, 3.0f, 1.0f, "AB\nA");

        // The image is built here and not by the helper because two strings have to be drawn into
        // the same image.
        Image separate(64, 64, 16, 16, 4, PixelFormatFloat);
        separate.clear(Background);
        TextRenderer::draw_string(separate, TextRenderer::Light, 20.0f, 2.0f, Red, 3.0f, 1.0f, "AB");
        TextRenderer::draw_string(separate, TextRenderer::Light, 20.0f, 2.0f, Red, 3.0f, 41.0f, "A");

        std::size_t differences = 0;
        for (std::size_t y = 0; y < 64; ++y)
        {
            for (std::size_t x = 0; x < 64; ++x)
            {
                Color4f a, b;
                two_lines.get_pixel(x, y, a);
                separate.get_pixel(x, y, b);
                if (a != b)
                    ++differences;
            }
        }

        EXPECT_EQ(0, differences);
    }

    TEST_CASE(DrawString_GivenImageWithSmallerEdgeTiles_DrawsAsIntoOneTile)
    {
        // 37 x 23 pixels: with tiles of 16, the last column and row of tiles are
        // smaller; the texts cover the top rows of the narrow tiles.
        for (const float y : { 2.0f, -4.0f })
        {
            // The tile columns are 16, 16 and 5 pixels wide and the rows 16 and 7 high. A tile
            // size of 64 holds the whole image in one tile and serves as the reference.
            const Canvas tiled = draw(TextRenderer::Medium, 1.1f, Red, 1.5f, y, "Edge\ntiles", 37, 23, 16);
            const Canvas single = draw(TextRenderer::Medium, 1.1f, Red, 1.5f, y, "Edge\ntiles", 37, 23, 64);

            // Checked first because two blank canvases would compare equal too.
            EXPECT_GT(0, single.changed_count());
            EXPECT_TRUE(tiled == single);
        }
    }
}
