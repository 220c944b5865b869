/*
 * Checks the conversions between sRGB and linear RGB on single colors, tiles and whole images, and
 * the test for linear file formats by extension. The fast curves are compared with the exact ones,
 * then the tile functions are checked for what they add: clamping, alpha handling and
 * requantization. Tiles and images are converted in place, so a test writes pixels, converts, and
 * reads the same object back.
 */
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/conversion.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Image_Conversion)
{
    TEST_CASE(FastTransferFunctions_StayCloseToExactOnesOverUnitRange)
    {
        float max_decoding_error = 0.0f;
        float max_encoding_error = 0.0f;

        for (std::size_t i = 0; i <= 1000; ++i)
        {
            // The inclusive bound gives 1001 samples, with both 0 and 1 among them.
            const float v = i / 1000.0f;
            const Color3f c(v);

            // The color is grey, so one channel is enough for the comparison.
            const float decoding_error = std::abs(fast_srgb_to_linear_rgb(c).r - srgb_to_linear_rgb(v));
            const float encoding_error = std::abs(fast_linear_rgb_to_srgb(c).g - linear_rgb_to_srgb(v));

            max_decoding_error = std::max(max_decoding_error, decoding_error);
            max_encoding_error = std::max(max_encoding_error, encoding_error);
        }

        EXPECT_LT(2.5e-4f, max_decoding_error);
        EXPECT_LT(1.0e-4f, max_encoding_error);
    }

    TEST_CASE(FastTransferFunctions_GivenLinearSegment_AreExactProducts)
    {
        EXPECT_EQ(0.0f, fast_srgb_to_linear_rgb(Color3f(0.0f)).r);
        // 0.04045 is the last input on the linear part of the sRGB curve, where dividing by 12.92
        // is the same as multiplying by 0.07739938.
        EXPECT_EQ(0.04045f * 0.07739938f, fast_srgb_to_linear_rgb(Color3f(0.04045f)).r);
        EXPECT_EQ(0.0031308f * 12.92f, fast_linear_rgb_to_srgb(Color3f(0.0031308f)).b);
        EXPECT_FEQ_EPS(0.213993f, fast_srgb_to_linear_rgb(Color3f(0.5f)).r, 1.0e-5f);
        EXPECT_FEQ_EPS(0.735361f, fast_linear_rgb_to_srgb(Color3f(0.5f)).r, 1.0e-5f);
    }

    TEST_CASE(ConvertSRGBToLinearRGB_GivenWhite_ClampsToOne)
    {
        // The fast curve doesn't give exactly 1 for white, so the exact 1 expected from the tile
        // below has to come from the tile conversion.
        EXPECT_GT(1.0f, fast_srgb_to_linear_rgb(Color3f(1.0f)).r);

        Tile tile(1, 1, 3, PixelFormatFloat);
        tile.set_pixel(0, Color3f(1.0f));
        convert_srgb_to_linear_rgb(tile);

        Color3f c;
        tile.get_pixel(0, c);
        EXPECT_EQ(Color3f(1.0f), c);
    }

    TEST_CASE(ConvertSRGBToLinearRGB_GivenPremultipliedPixel_ConvertsUnderAlpha)
    {
        Tile tile(3, 1, 4, PixelFormatFloat);
        // Color is divided by alpha before the curve and multiplied again after it: 0.25 / 0.5 =
        // 0.5, which becomes 0.213993, and times 0.5 gives 0.107.
        tile.set_pixel(0, Color4f(0.25f, 0.25f, 0.25f, 0.5f));
        // Zero alpha leaves nothing to divide by; the pixel becomes all zero.
        tile.set_pixel(1, Color4f(0.3f, 0.3f, 0.3f, 0.0f));
        // The division uses the alpha as stored, 0.5 / 2 = 0.25, which becomes 0.0508761. Alpha is
        // then limited to 1, so the color isn't doubled again.
        tile.set_pixel(2, Color4f(0.5f, 0.5f, 0.5f, 2.0f));
        convert_srgb_to_linear_rgb(tile);

        Color4f c0, c1, c2;
        tile.get_pixel(0, c0);
        tile.get_pixel(1, c1);
        tile.get_pixel(2, c2);

        EXPECT_FEQ_EPS(Color4f(0.107f, 0.107f, 0.107f, 0.5f), c0, 1.0e-3f);
        EXPECT_EQ(Color4f(0.0f), c1);
        EXPECT_FEQ_EPS(Color4f(0.0508761f, 0.0508761f, 0.0508761f, 1.0f), c2, 1.0e-3f);
    }

    TEST_CASE(ConvertLinearRGBToSRGB_GivenUInt8Tile_Requantizes)
    {
        Tile tile(1, 1, 3, PixelFormatUInt8);
        tile.set_pixel(0, Color3b(128, 0, 255));
        convert_linear_rgb_to_srgb(tile);

        Color3b c;
        tile.get_pixel(0, c);
        // 128 / 255 is about 0.502, which encodes to about 0.737; times 255 that is 187.8, rounded
        // to 188. The ends of the range stay put.
        EXPECT_EQ(Color3b(188, 0, 255), c);
    }

    TEST_CASE(Convert_GivenTwoChannelTile_LeavesItUntouched)
    {
        Tile tile(1, 1, 2, PixelFormatFloat);
        tile.set_pixel(0, Color<float, 2>(0.5f));

        convert_srgb_to_linear_rgb(tile);
        convert_linear_rgb_to_srgb(tile);

        Color<float, 2> c;
        tile.get_pixel(0, c);
        EXPECT_EQ((Color<float, 2>(0.5f)), c);
    }

    TEST_CASE(ConvertImage_ConvertsEveryTileAndKeepsMissingTilesBlack)
    {
        Image image(3, 3, 2, 2, 3, PixelFormatFloat);
        // With tiles of 2x2, a 3x3 image has two tiles per axis, and tile (1, 1) starts at image
        // pixel (2, 2). The other tiles are left untouched.
        image.tile(1, 1).set_pixel(0, Color3f(0.5f));
        convert_srgb_to_linear_rgb(image);

        Color3f converted, missing;
        image.get_pixel(2, 2, converted);
        image.get_pixel(0, 0, missing);

        EXPECT_FEQ_EPS(Color3f(0.213993f), converted, 1.0e-5f);
        EXPECT_EQ(Color3f(0.0f), missing);
    }

    TEST_CASE(IsLinearImageFileFormat_LooksAtLowerCasedExtension)
    {
        EXPECT_TRUE(is_linear_image_file_format("frames/beauty.EXR"));
        EXPECT_TRUE(is_linear_image_file_format("texture.Tif"));
        EXPECT_TRUE(is_linear_image_file_format("probe.hdr"));
        EXPECT_TRUE(is_linear_image_file_format("scan.tiff"));
        EXPECT_FALSE(is_linear_image_file_format("beauty.png"));
        EXPECT_FALSE(is_linear_image_file_format("beauty.jpg"));
        EXPECT_FALSE(is_linear_image_file_format("beauty"));
    }
}
