/*
 * Exercises tiles as pixel containers: size limits, pixel access with matching and differing
 * channel counts, format conversion, copying and destruction. The first suite shares a small float
 * tile through a fixture, while the others build tiles suited to each case. Pixels are addressed
 * either by column and row or by one index that runs along the rows. Writing a narrow colour to
 * one pixel keeps the remaining channels, whereas clearing with it sets them to zero, and both
 * behaviours are held in place here.
 */
#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Image_Tile)
{
    struct Fixture
    {
        // Rebuilt for each fixture test, with uninitialized or default contents not relied on:
        // tests write the pixels they read.
        Tile m_tile;

        Fixture()
          : m_tile(2, 3, 4, PixelFormatFloat)
        {
        }
    };

    TEST_CASE(Constructor_GivenMorePixelBytesThanASizeCounts_ThrowsNamingTheSize)
    {
        struct Row
        {
            std::size_t     m_width, m_height, m_channel_count;
            PixelFormat     m_format;
            const char*     m_expected;
        };

        const std::size_t Max = std::numeric_limits<std::size_t>::max();

        // Each row overflows at another step on a 64-bit size. The first has 2^64 pixels, which
        // would wrap to 0. The second has 2^62 pixels, which fit, but 32 bytes each make 2^67. The
        // third has one pixel whose own byte size overflows.
        const Row rows[] =
        {
            { std::size_t(1) << 32, std::size_t(1) << 32, 1, PixelFormatUInt8,
              "a tile of 4294967296 x 4294967296 pixels of 1 x 1 bytes holds more bytes than a size can count" },
            { std::size_t(1) << 31, std::size_t(1) << 31, 4, PixelFormatDouble,
              "a tile of 2147483648 x 2147483648 pixels of 4 x 8 bytes holds more bytes than a size can count" },
            { 1, 1, Max, PixelFormatHalf,
              "a tile of 1 x 1 pixels of 18446744073709551615 x 2 bytes holds more bytes than a size can count" }
        };

        for (const Row& row : rows)
        {
            try
            {
                Tile tile(row.m_width, row.m_height, row.m_channel_count, row.m_format);
                // Reached only if the constructor did not throw; without this line such a row
                // would pass unnoticed.
                EXPECT_TRUE(false);
            }
            catch (const std::overflow_error& e)
            {
                // Wrapping the expected text in a std::string makes this a comparison of
                // characters and not of pointers.
                EXPECT_EQ(std::string(row.m_expected), e.what());
            }
        }
    }

    TEST_CASE_F(Properties, Fixture)
    {
        EXPECT_EQ(PixelFormatFloat, m_tile.get_pixel_format());
        EXPECT_EQ(2, m_tile.get_width());
        EXPECT_EQ(3, m_tile.get_height());
        EXPECT_EQ(4, m_tile.get_channel_count());
        EXPECT_EQ(6, m_tile.get_pixel_count());
        // 6 pixels of 4 channels of 4 bytes each make 96 bytes.
        EXPECT_EQ(96, m_tile.get_size());
    }

    TEST_CASE_F(CopyConstructor, Fixture)
    {
        const Color4f colors[6] =
        {
            Color4f(0.1f, 0.2f, 0.3f, 0.4f),
            Color4f(0.5f, 0.6f, 0.7f, 0.8f),
            Color4f(0.9f, 1.0f, 1.1f, 1.2f),
            Color4f(1.3f, 1.4f, 1.5f, 1.6f),
            Color4f(1.7f, 1.8f, 1.9f, 2.0f),
            Color4f(2.1f, 2.2f, 2.3f, 2.4f)
        };

        // The index runs along rows of two pixels, so i = 5 becomes column 1, row 2. Six different
        // colours expose swapped coordinates or skipped pixels.
        for (std::size_t i = 0; i < 6; ++i)
            m_tile.set_pixel(i % 2, i / 2, colors[i]);

        const Tile copy(m_tile);

        for (std::size_t i = 0; i < 6; ++i)
        {
            Color4f c;
            copy.get_pixel(i % 2, i / 2, c);
            EXPECT_EQ(colors[i], c);
        }
    }

    TEST_CASE_F(SetPixelGetPixel_FullPixel, Fixture)
    {
        m_tile.set_pixel(0, 0, Color4f(0.3f, 0.5f, 0.7f, 0.9f));

        Color4f c;
        m_tile.get_pixel(0, 0, c);

        EXPECT_EQ(Color4f(0.3f, 0.5f, 0.7f, 0.9f), c);
    }

    TEST_CASE_F(SetPixel_PartialPixel_Array, Fixture)
    {
        m_tile.set_pixel(0, 0, Color4f(0.3f, 0.5f, 0.7f, 0.9f));

        const float components[3] = { 0.2f, 0.4f, 0.6f };
        // Only the first three channels are overwritten, so the fourth must keep the 0.9 stored
        // above.
        m_tile.set_pixel(0, 0, components, 3);

        Color4f c;
        m_tile.get_pixel(0, 0, c);

        EXPECT_EQ(Color4f(0.2f, 0.4f, 0.6f, 0.9f), c);
    }

    TEST_CASE_F(SetPixel_PartialPixel_Color, Fixture)
    {
        m_tile.set_pixel(0, 0, Color4f(0.3f, 0.5f, 0.7f, 0.9f));
        // The three-component colour must act like the array of three above and leave alpha at
        // 0.9.
        m_tile.set_pixel(0, 0, Color3f(0.2f, 0.4f, 0.6f));

        Color4f c;
        m_tile.get_pixel(0, 0, c);

        EXPECT_EQ(Color4f(0.2f, 0.4f, 0.6f, 0.9f), c);
    }

    TEST_CASE_F(GetPixel_PartialPixel_Array, Fixture)
    {
        m_tile.set_pixel(0, 0, Color4f(0.3f, 0.5f, 0.7f, 0.9f));

        float components[3];
        // The count has to match the array, which has no room for the fourth channel.
        m_tile.get_pixel(0, 0, components, 3);

        EXPECT_EQ(0.3f, components[0]);
        EXPECT_EQ(0.5f, components[1]);
        EXPECT_EQ(0.7f, components[2]);
    }

    TEST_CASE_F(GetPixel_PartialPixel_Color, Fixture)
    {
        m_tile.set_pixel(0, 0, Color4f(0.3f, 0.5f, 0.7f, 0.9f));

        Color3f c;
        m_tile.get_pixel(0, 0, c);

        EXPECT_EQ(Color3f(0.3f, 0.5f, 0.7f), c);
    }

    TEST_CASE_F(Clear, Fixture)
    {
        m_tile.clear(Color4f(0.2f, 0.4f, 0.6f, 0.8f));

        for (std::size_t i = 0; i < 6; ++i)
        {
            Color4f c;
            m_tile.get_pixel(i % 2, i / 2, c);
            EXPECT_EQ(Color4f(0.2f, 0.4f, 0.6f, 0.8f), c);
        }
    }
}

TEST_SUITE(Foundation_Image_Tile_Conversions)
{
    TEST_CASE(Clear_GivenUInt8TileAndFloatValue_StoresQuantizedValueInEveryPixel)
    {
        Tile tile(3, 2, 4, PixelFormatUInt8);
        // The float colour is converted to the tile's format before storage: 0.5 becomes 128 and
        // 1.0 becomes 255.
        tile.clear(Color4f(0.5f, 1.0f, 0.0f, 1.0f));

        for (std::size_t i = 0; i < tile.get_pixel_count(); ++i)
        {
            Color4b c;
            tile.get_pixel(i, c);
            EXPECT_EQ(Color4b(128, 255, 0, 255), c);
        }
    }

    TEST_CASE(Clear_GivenValueWithFewerComponentsThanChannels_SetsOtherChannelsToZero)
    {
        Tile tile(2, 2, 4, PixelFormatFloat);
        // Filling with 9 first proves that the zero in the fourth channel is written by the second
        // clear and is not left over from fresh memory.
        tile.clear(Color4f(9.0f));
        tile.clear(Color3f(0.25f, 0.5f, 0.75f));

        for (std::size_t i = 0; i < tile.get_pixel_count(); ++i)
        {
            Color4f c;
            tile.get_pixel(i, c);
            EXPECT_EQ(Color4f(0.25f, 0.5f, 0.75f, 0.0f), c);
        }
    }

    TEST_CASE(CopyConstructor_GivenTileOnCallerStorage_CopyOwnsSeparateArray)
    {
        float storage[4] = { 1.0f, 2.0f, 3.0f, 4.0f };

        {
            // This tile works directly on the caller's array, which must be large enough (2 pixels
            // * 2 channels * 4 bytes = 16 bytes) and must outlive the tile.
            Tile tile(2, 1, 2, PixelFormatFloat, reinterpret_cast<std::uint8_t*>(storage));
            Tile copy(tile);
            copy.set_component(0, 0, 42.0f);

            EXPECT_TRUE(copy.get_storage() != tile.get_storage());
        }

        // Read after both tiles are gone: the array must still hold its values, so neither the
        // write to the copy nor the destruction of the tiles may have touched it.
        EXPECT_EQ(1.0f, storage[0]);
        EXPECT_EQ(4.0f, storage[3]);
    }

    TEST_CASE(ConvertingConstructor_FloatToUInt16AndBack_StaysWithinOneStep)
    {
        Tile tile(4, 1, 1, PixelFormatFloat);
        const float values[4] = { 0.0f, 0.25f, 0.5f, 0.9999f };
        for (std::size_t i = 0; i < 4; ++i)
            tile.set_component(i, 0, values[i]);

        // The 16-bit tile is a temporary that lives until the float tile has been built from it.
        const Tile back(Tile(tile, PixelFormatUInt16), PixelFormatFloat);

        // One step of the 16-bit format is 1 / 65535; the small addition allows for float
        // rounding.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_FEQ_EPS(values[i], back.get_component<float>(i, 0), 1.0f / 65535 + 1.0e-6f);
    }

    TEST_CASE(ShufflingConstructor_GivenRGBAToRGB_KeepsColorChannels)
    {
        Tile tile(1, 2, 4, PixelFormatFloat);
        tile.set_pixel(0, Color4f(0.1f, 0.2f, 0.3f, 0.4f));
        tile.set_pixel(1, Color4f(0.5f, 0.6f, 0.7f, 0.8f));

        // There is one entry per source channel. Red and blue trade places and alpha is skipped,
        // so the new tile has three channels.
        const std::size_t shuffle[4] = { 2, 1, 0, Pixel::SkipChannel };
        const Tile bgr(tile, PixelFormatFloat, shuffle);

        Color3f c0, c1;
        bgr.get_pixel(0, c0);
        bgr.get_pixel(1, c1);

        EXPECT_EQ(3, bgr.get_channel_count());
        EXPECT_EQ(Color3f(0.3f, 0.2f, 0.1f), c0);
        EXPECT_EQ(Color3f(0.7f, 0.6f, 0.5f), c1);
    }

    TEST_CASE(SetPixel_GivenColorWiderThanTile_LeavesNextPixelUntouched)
    {
        Tile tile(2, 1, 3, PixelFormatFloat);
        tile.clear(Color3f(0.0f));
        // The tile has no room for the fourth component. Written anyway, 0.4 would land in the
        // first channel of the next pixel, which is why that pixel is checked for zeros.
        tile.set_pixel(0, Color4f(0.1f, 0.2f, 0.3f, 0.4f));

        Color3f c0, c1;
        tile.get_pixel(0, c0);
        tile.get_pixel(1, c1);

        EXPECT_EQ(Color3f(0.1f, 0.2f, 0.3f), c0);
        EXPECT_EQ(Color3f(0.0f), c1);

        // When the colour is wider than the tile, reading fills three components and leaves the
        // fourth at its earlier value of 9.
        Color4f wide(9.0f);
        tile.get_pixel(1, wide);
        EXPECT_EQ(Color4f(0.0f, 0.0f, 0.0f, 9.0f), wide);
    }
}

TEST_SUITE(Foundation_Image_Tile_Ownership)
{
    // A tile with state of its own whose destruction is counted.
    class TileCountingDestructions
      : public Tile
    {
      public:
        explicit TileCountingDestructions(std::size_t& destruction_count)
          : Tile(2, 2, 1, PixelFormatFloat)
          , m_destruction_count(destruction_count)
        {
        }

        ~TileCountingDestructions()
        {
            ++m_destruction_count;
        }

      private:
        // Held by reference so that the count can be read after the tile is destroyed; the counter
        // must therefore outlive the tile.
        std::size_t& m_destruction_count;
    };

    TEST_CASE(ReleaseAndDelete_GivenDerivedTile_DestroyItAsTheDerivedType)
    {
        std::size_t destruction_count = 0;

        // Kept through a base pointer on purpose: the count rises only if destruction reaches the
        // derived destructor.
        Tile* released = new TileCountingDestructions(destruction_count);
        // This call destroys the tile, so the pointer must not be used or deleted afterwards.
        released->release();
        EXPECT_EQ(1, destruction_count);

        Tile* deleted = new TileCountingDestructions(destruction_count);
        // Plain deletion through the base pointer must run the derived destructor too, raising the
        // count from 1 to 2.
        delete deleted;
        EXPECT_EQ(2, destruction_count);
    }
}
