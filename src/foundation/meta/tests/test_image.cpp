/*
 * Checks how a tiled image stores, copies and converts its pixels. The first suite covers blank
 * construction, copying, clearing and size overflow. The second adds canvases whose size is not a
 * multiple of the tile size, so that the right and bottom tiles are cut, and checks retiling,
 * channel shuffling, tile replacement and format conversion. Pixels are reached either through a
 * tile with local coordinates or through the image with canvas coordinates.
 */
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using namespace foundation;

TEST_SUITE(Foundation_Image_Image)
{
    TEST_CASE(Constructor_GivenMorePixelBytesThanASizeCounts_Throws)
    {
        // The canvas has 2^66 pixels of 16 bytes, 2^70 bytes in all. In 64 bits the pixel count
        // alone would wrap to 0, so the constructor has to notice the overflow before it
        // multiplies blindly.
        EXPECT_EXCEPTION(std::overflow_error, { Image image(std::size_t(1) << 33, std::size_t(1) << 33, 16, 16, 4, PixelFormatFloat); });
    }

    TEST_CASE(Constructor_CreatesBlankImage)
    {
        Image image(2, 1, 1, 1, 3, PixelFormatFloat);

        Color3f c00, c10;
        image.tile(0, 0).get_pixel(0, 0, c00);
        image.tile(1, 0).get_pixel(0, 0, c10);

        EXPECT_EQ(Color3f(0.0f), c00);
        EXPECT_EQ(Color3f(0.0f), c10);
    }

    TEST_CASE(CopyConstructor_GivenVirginSourceImage_CreatesBlankImage)
    {
        Image source(2, 1, 1, 1, 3, PixelFormatFloat);
        // No tile of the source has been accessed yet, and the copy must still read as zero.
        Image image(source);

        Color3f c00, c10;
        image.tile(0, 0).get_pixel(0, 0, c00);
        image.tile(1, 0).get_pixel(0, 0, c10);

        EXPECT_EQ(Color3f(0.0f), c00);
        EXPECT_EQ(Color3f(0.0f), c10);
    }

    TEST_CASE(Clear_Given4x4ImageWith2x2Tiles_FillsImageWithGivenValue)
    {
        Image image(4, 4, 2, 2, 3, PixelFormatFloat);
        image.clear(Color3f(42.0f));

        for (std::size_t ty = 0; ty < 2; ++ty)
        {
            for (std::size_t tx = 0; tx < 2; ++tx)
            {
                // A 4 x 4 canvas with 2 x 2 tiles gives two tiles each way; x and y below count
                // from the corner of the tile.
                const Tile& tile = image.tile(tx, ty);

                for (std::size_t y = 0; y < 2; ++y)
                {
                    for (std::size_t x = 0; x < 2; ++x)
                    {
                        Color3f value;
                        tile.get_pixel(x, y, value);
                        EXPECT_EQ(Color3f(42.0f), value);
                    }
                }
            }
        }
    }
}

TEST_SUITE(Foundation_Image_Image_Geometry)
{
    // Distinct value of every pixel of a 10 x 7 canvas.
    Color3f pixel_value(const std::size_t x, const std::size_t y)
    {
        // The third channel alone tells pixels apart, since y stays below 100: (3, 5) gives 305.
        // These whole numbers are exact as floats.
        return Color3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x * 100 + y));
    }

    void fill(Image& image)
    {
        const CanvasProperties& props = image.properties();
        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                // The quotient picks the tile and the remainder the pixel in it: with tiles 4
                // wide, x = 9 is pixel 1 of tile 2.
                image.tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(
                    x % props.m_tile_width, y % props.m_tile_height, pixel_value(x, y));
            }
        }
    }

    TEST_CASE(Constructor_Given10x7CanvasWith4x4Tiles_CutsEdgeTiles)
    {
        Image image(10, 7, 4, 4, 4, PixelFormatFloat);
        const CanvasProperties& props = image.properties();

        // Tile counts round up: 10 / 4 gives 3 columns and 7 / 4 gives 2 rows. The last column
        // keeps 10 - 8 = 2 pixels and the last row 7 - 4 = 3.
        EXPECT_EQ(3, props.m_tile_count_x);
        EXPECT_EQ(2, props.m_tile_count_y);
        EXPECT_EQ(6, props.m_tile_count);
        EXPECT_EQ(2, props.get_tile_width(2));
        EXPECT_EQ(3, props.get_tile_height(1));
        EXPECT_EQ(2, image.tile(2, 1).get_width());
        EXPECT_EQ(3, image.tile(2, 1).get_height());
    }

    TEST_CASE(RetilingConstructor_KeepsEveryPixel)
    {
        Image source(10, 7, 4, 4, 3, PixelFormatFloat);
        fill(source);

        const Image image(source, 3, 5, PixelFormatFloat);
        const CanvasProperties& props = image.properties();

        // With 3 x 5 tiles there are 4 columns, the last 10 - 9 = 1 pixel wide, and 2 rows, the
        // last 7 - 5 = 2 pixels high.
        EXPECT_EQ(4, props.m_tile_count_x);
        EXPECT_EQ(2, props.m_tile_count_y);
        EXPECT_EQ(1, image.tile(3, 1).get_width());
        EXPECT_EQ(2, image.tile(3, 1).get_height());

        // One flag gathers the result of all 70 pixels, so a broken copy gives one failure instead
        // of many.
        bool all_equal = true;
        for (std::size_t y = 0; y < 7; ++y)
        {
            for (std::size_t x = 0; x < 10; ++x)
            {
                Color3f c;
                image.get_pixel(x, y, c);
                all_equal = all_equal && c == pixel_value(x, y);
            }
        }
        EXPECT_TRUE(all_equal);
    }

    TEST_CASE(ShufflingConstructor_GivenRGBAImageAndRGBTable_KeepsRGB)
    {
        Image source(3, 3, 2, 2, 4, PixelFormatFloat);
        source.clear(Color4f(0.25f, 0.5f, 0.75f, 1.0f));

        // The alpha channel is dropped, which leaves an image of three channels.
        const std::size_t shuffle[4] = { 0, 1, 2, Pixel::SkipChannel };
        const Image image(source, PixelFormatUInt8, shuffle);

        Color3b c;
        image.get_pixel(2, 2, c);

        EXPECT_EQ(3, image.properties().m_channel_count);
        // The bytes fit a scale of 256, not 255: 0.75 * 256 = 192, while 0.75 * 255 would give
        // 191.25.
        EXPECT_EQ(Color3b(64, 128, 192), c);
    }

    TEST_CASE(CopyFrom_GivenImageInOtherFormat_ConvertsEveryTile)
    {
        Image source(5, 3, 2, 2, 4, PixelFormatFloat);
        source.clear(Color4f(1.0f, 0.5f, 0.0f, 1.0f));

        Image image(5, 3, 2, 2, 4, PixelFormatUInt16);
        image.copy_from(source);

        Color4f c;
        // Pixel (4, 2) is in the corner tile, cut to 1 x 1, so the conversion is checked on the
        // last tile too.
        image.get_pixel(4, 2, c);

        // One step of a 16-bit channel is about 1.5e-5, so 0.5 comes back slightly off but well
        // within the tolerance.
        EXPECT_FEQ_EPS(Color4f(1.0f, 0.5f, 0.0f, 1.0f), c, 1.0e-4f);
    }

    TEST_CASE(SetTile_ReplacesTile)
    {
        Image image(2, 2, 2, 2, 1, PixelFormatFloat);
        // The new tile has the size, channel count and format of the one it replaces. The test
        // passes the pointer on and does not delete it.
        Tile* tile = new Tile(2, 2, 1, PixelFormatFloat);
        tile->clear(Color<float, 1>(7.0f));
        image.set_tile(0, 0, tile);

        float value;
        image.get_pixel(1, 1, &value, 1);

        EXPECT_EQ(7.0f, value);
    }

    TEST_CASE(Clear_GivenEightBitColor_ConvertsItToEveryPixelFormat)
    {
        Image float_image(2, 2, 2, 2, 4, PixelFormatFloat);
        float_image.clear(Color4b(255, 0, 128, 255));
        Color4f f;
        float_image.get_pixel(1, 1, f);
        // Bytes become floats by dividing by 255: 128 / 255 = 0.5019608.
        EXPECT_EQ(Color4f(1.0f, 0.0f, 0.5019608f, 1.0f), f);

        Image uint16_image(3, 3, 2, 2, 4, PixelFormatUInt16);
        uint16_image.clear(Color4b(255, 255, 255, 255));
        std::uint16_t c16[4];
        uint16_image.get_pixel(2, 2, c16, 4);
        // Full scale has to map to full scale: 255 becomes 65535, not 255 * 256 = 65280.
        const std::uint16_t expected16[4] = { 65535, 65535, 65535, 65535 };
        EXPECT_ARRAY_EQ(expected16, c16);

        Image uint32_image(3, 3, 2, 2, 4, PixelFormatUInt32);
        uint32_image.clear(Color4b(255, 255, 255, 255));
        std::uint32_t c32[4];
        uint32_image.get_pixel(2, 1, c32, 4);
        // The largest 32-bit value does not fit a float exactly and rounds up to 2^32, so a
        // conversion by way of float has to keep the result in range.
        const std::uint32_t expected32[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
        EXPECT_ARRAY_EQ(expected32, c32);

        Image half_image(1, 1, 1, 1, 4, PixelFormatHalf);
        half_image.clear(Color4b(0, 255, 0, 255));
        Color4f h;
        half_image.get_pixel(0, 0, h);
        // Halves hold 0 and 1 exactly, so no tolerance is needed.
        EXPECT_EQ(Color4f(0.0f, 1.0f, 0.0f, 1.0f), h);
    }
}
