/*
 * Tests ColorMap, which replaces pixel values by colors interpolated from a palette. The palette
 * is set first, from a float array or from an image; the remap methods then scale a channel or the
 * luminance from a given range to [0, 1] and write the palette color back into the same image. The
 * static search methods supply such a range. Small images with hand-placed pixels make tile
 * borders and crop windows visible.
 */
#include "foundation/image/color.h"
#include "foundation/image/colormap.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Image_ColorMap)
{
    // Nine entries leave eight intervals of 0.125. Input 0.5 therefore falls exactly on entry 4,
    // and 0.0625 falls halfway between entries 0 and 1.
    struct JetFixture
    {
        ColorMap m_color_map;

        JetFixture()
        {
            m_color_map.set_palette_from_array(JetColorMapLinearRGB, 9);
        }
    };

    TEST_CASE_F(EvaluatePalette_GivenJetPalette_InterpolatesEntries, JetFixture)
    {
        EXPECT_EQ(Color3f(0.0f, 0.0f, 0.214041f), m_color_map.evaluate_palette(0.0f));
        EXPECT_EQ(Color3f(0.214041f, 0.0f, 0.0f), m_color_map.evaluate_palette(1.0f));
        EXPECT_EQ(Color3f(0.214041f, 1.0f, 0.214041f), m_color_map.evaluate_palette(0.5f));
        // Blue is the mean of the first two entries: (0.214041 + 1) / 2 = 0.607021 after rounding.
        EXPECT_FEQ(Color3f(0.0f, 0.0f, 0.607021f), m_color_map.evaluate_palette(0.0625f));
    }

    TEST_CASE_F(EvaluatePalette_GivenValueOutsideUnitRangeOrNaN_GivesNearestEnd, JetFixture)
    {
        EXPECT_EQ(Color3f(0.0f, 0.0f, 0.214041f), m_color_map.evaluate_palette(-0.5f));
        EXPECT_EQ(Color3f(0.214041f, 0.0f, 0.0f), m_color_map.evaluate_palette(3.0f));
        // NaN fails both range comparisons and converting it to an integer index is undefined, so
        // it has to be caught before the lookup.
        EXPECT_EQ(Color3f(0.0f, 0.0f, 0.214041f), m_color_map.evaluate_palette(std::numeric_limits<float>::quiet_NaN()));
    }

    TEST_CASE(EvaluatePalette_GivenFewerThanTwoEntries_GivesBlackOrTheOnlyColor)
    {
        ColorMap color_map;
        EXPECT_EQ(Color3f(0.0f), color_map.evaluate_palette(0.5f));

        const float single[3] = { 0.25f, 0.5f, 0.75f };
        // One entry has no neighbour to interpolate with, so the same color must come back for any
        // input, including 1.0, without reading a second entry.
        color_map.set_palette_from_array(single, 1);
        EXPECT_EQ(Color3f(0.25f, 0.5f, 0.75f), color_map.evaluate_palette(0.5f));
        EXPECT_EQ(Color3f(0.25f, 0.5f, 0.75f), color_map.evaluate_palette(1.0f));
    }

    TEST_CASE(BuiltInPalettes_StartWithDecodedPublishedValues)
    {
        EXPECT_FEQ_EPS(Color3f(0.000113f, 0.000036f, 0.001073f), Color3f(MagmaColorMapLinearRGB), 2.0e-3f);
        EXPECT_FEQ_EPS(Color3f(0.057951f, 0.000377f, 0.088657f), Color3f(ViridisColorMapLinearRGB), 2.0e-3f);
    }

    TEST_CASE_F(RemapRedChannel_GivenRGBAImage_KeepsAlpha, JetFixture)
    {
        // The arguments give a 2x1 image cut into 1x1 tiles. set_pixel takes coordinates local to
        // the tile, so pixel (0, 0) of tile (1, 0) is image pixel (1, 0).
        Image image(2, 1, 1, 1, 4, PixelFormatFloat);
        image.tile(0, 0).set_pixel(0, 0, Color4f(0.0f, 0.3f, 0.3f, 0.25f));
        image.tile(1, 0).set_pixel(0, 0, Color4f(1.0f, 0.3f, 0.3f, 0.75f));

        m_color_map.remap_red_channel(image, 0.0f, 1.0f);

        Color4f c0, c1;
        image.get_pixel(0, 0, c0);
        image.get_pixel(1, 0, c1);

        EXPECT_EQ(Color4f(0.0f, 0.0f, 0.214041f, 0.25f), c0);
        EXPECT_EQ(Color4f(0.214041f, 0.0f, 0.0f, 0.75f), c1);
    }

    TEST_CASE_F(RemapRedChannel_GivenEqualMinimumAndMaximum_GivesFirstPaletteColor, JetFixture)
    {
        Image image(2, 2, 2, 2, 3, PixelFormatFloat);
        image.clear(Color3f(0.7f));

        // The range has zero width, so scaling by its reciprocal would divide by zero. The pixel
        // value 0.7 lies above the range and still gets the first color.
        m_color_map.remap_red_channel(image, 0.5f, 0.5f);

        Color3f c;
        image.get_pixel(1, 1, c);

        EXPECT_EQ(Color3f(0.0f, 0.0f, 0.214041f), c);
    }

    TEST_CASE_F(RemapRedChannel_GivenTheRangeOfTheImage_MapsItsEndsToThePaletteEnds, JetFixture)
    {
        // 0.0080025 times its float reciprocal is just below 1.
        const struct { float m_min; float m_max; } rows[] =
        {
            { 0.0f, 0.0080025f },
            { 0.0f, 1.0f },
            { -3.0f, 0.7f },
            { 0.001f, 0.0090025f }
        };

        for (const auto& row : rows)
        {
            Image image(2, 1, 2, 1, 3, PixelFormatFloat);
            image.tile(0, 0).set_pixel(0, 0, Color3f(row.m_min, 0.0f, 0.0f));
            image.tile(0, 0).set_pixel(1, 0, Color3f(row.m_max, 0.0f, 0.0f));

            m_color_map.remap_red_channel(image, row.m_min, row.m_max);

            Color3f c0, c1;
            image.get_pixel(0, 0, c0);
            image.get_pixel(1, 0, c1);

            // Both ends are compared exactly: a scaled maximum just below 1 would blend in a
            // little of the entry before the last.
            EXPECT_EQ(Color3f(0.0f, 0.0f, 0.214041f), c0);
            EXPECT_EQ(Color3f(0.214041f, 0.0f, 0.0f), c1);
        }
    }

    TEST_CASE_F(RemapRelativeLuminance_GivenCropWindow_LeavesOtherPixels, JetFixture)
    {
        Image image(3, 1, 2, 1, 3, PixelFormatFloat);
        image.clear(Color3f(1.0f));

        // Window corners are inclusive, so equal corners select the single pixel (1, 0). It shares
        // its tile with pixel (0, 0), which must stay white.
        m_color_map.remap_relative_luminance(image, AABB2u(Vector2u(1, 0), Vector2u(1, 0)), 0.0f, 1.0f);

        Color3f c0, c1;
        image.get_pixel(0, 0, c0);
        image.get_pixel(1, 0, c1);

        EXPECT_EQ(Color3f(1.0f), c0);
        EXPECT_FEQ_EPS(Color3f(0.214041f, 0.0f, 0.0f), c1, 1.0e-5f);
    }

    TEST_CASE(FindMinMaxRelativeLuminance_GivenWhiteAndBlackPixels_ReturnsZeroAndOne)
    {
        Image image(2, 1, 2, 1, 3, PixelFormatFloat);
        image.tile(0, 0).set_pixel(0, 0, Color3f(1.0f));
        image.tile(0, 0).set_pixel(1, 0, Color3f(0.0f));

        float min_val, max_val;
        ColorMap::find_min_max_relative_luminance(image, min_val, max_val);

        EXPECT_FEQ(0.0f, min_val);
        EXPECT_FEQ(1.0f, max_val);
    }

    TEST_CASE(FindMinMaxRedChannel_GivenCropWindow_SearchesOnlyInside)
    {
        Image image(3, 2, 2, 2, 3, PixelFormatFloat);
        image.clear(Color3f(0.5f));
        image.tile(0, 0).set_pixel(0, 0, Color3f(-4.0f, 0.0f, 0.0f));
        // Pixel (0, 1) of tile (1, 0) is image pixel (2, 1), the far corner of the window. The -4
        // at (0, 0) lies outside, so the minimum stays 0.5.
        image.tile(1, 0).set_pixel(0, 1, Color3f(3.0f, 0.0f, 0.0f));

        float min_val, max_val;
        ColorMap::find_min_max_red_channel(image, AABB2u(Vector2u(1, 0), Vector2u(2, 1)), min_val, max_val);

        EXPECT_EQ(0.5f, min_val);
        EXPECT_EQ(3.0f, max_val);
    }

    TEST_CASE(SetPaletteFromImageFile_TakesFirstRow)
    {
        Image image(2, 2, 1, 1, 3, PixelFormatFloat);
        image.tile(0, 0).set_pixel(0, 0, Color3f(0.0f, 0.0f, 1.0f));
        image.tile(1, 0).set_pixel(0, 0, Color3f(1.0f, 0.0f, 0.0f));
        image.tile(1, 1).set_pixel(0, 0, Color3f(0.0f, 1.0f, 0.0f));

        ColorMap color_map;
        color_map.set_palette_from_image_file(image);

        // Halfway between blue and red, the two pixels of row 0. Any green in the result would
        // come from row 1.
        EXPECT_EQ(Color3f(0.5f, 0.0f, 0.5f), color_map.evaluate_palette(0.5f));
    }
}
