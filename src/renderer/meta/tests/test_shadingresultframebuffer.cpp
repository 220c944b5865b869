/*
 * Checks a framebuffer that sums shading results per pixel, and two factories that hand out such
 * framebuffers tile by tile. A pixel stores a weight followed by colour sums: add accumulates into
 * them, merge adds the scaled sums of another framebuffer, and develop_to_tile divides by the
 * weight to write averages into a frame tile and AOV tiles. One factory gives a cleared
 * framebuffer on each create, while the other keeps one per tile so that samples build up over
 * passes. Pixel storage is also read directly as floats where the raw sums matter.
 */
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/permanentshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

namespace test_shadingresultframebuffer
{
    // A result with that main colour and, for AOV k, the main colour plus k + 1.
    inline renderer::ShadingResult make_result(const foundation::Color4f& main, const std::size_t aov_count)
    {
        // The offset goes into all four channels, so a main alpha of 1 becomes 2 in AOV 0.
        // Distinct offsets expose a mix-up between two AOVs, or between an AOV and the main
        // colour.
        renderer::ShadingResult result;
        result.m_main = main;
        result.m_aov_count = aov_count;
        for (std::size_t i = 0; i < aov_count; ++i)
            result.m_aovs[i] = main + foundation::Color4f(static_cast<float>(i + 1));
        return result;
    }

    // The tiles a framebuffer of that size develops into: the frame tile and the AOV tiles.
    struct DevelopedTiles
    {
        foundation::Tile                m_tile;
        std::vector<foundation::Tile>   m_aov_storage;
        renderer::TileStack             m_aov_tiles;

        DevelopedTiles(const std::size_t width, const std::size_t height, const std::size_t aov_count)
          : m_tile(width, height, 4, foundation::PixelFormatFloat)
        {
            // No test expects a 9, so a pixel that develop_to_tile fails to write cannot pass for
            // a black one.
            m_tile.clear(foundation::Color4f(9.0f));
            // m_aov_tiles keeps pointers to the elements of this vector. Without the reserve, a
            // later emplace_back could reallocate the storage and leave the earlier pointers
            // dangling.
            m_aov_storage.reserve(aov_count);
            for (std::size_t i = 0; i < aov_count; ++i)
            {
                m_aov_storage.emplace_back(width, height, 4, foundation::PixelFormatFloat);
                m_aov_storage.back().clear(foundation::Color4f(9.0f));
                m_aov_tiles.push_back(&m_aov_storage.back());
            }
        }

        foundation::Color4f main(const std::size_t x, const std::size_t y) const
        {
            foundation::Color4f c;
            m_tile.get_pixel(x, y, c);
            return c;
        }

        foundation::Color4f aov(const std::size_t i, const std::size_t x, const std::size_t y) const
        {
            foundation::Color4f c;
            m_aov_tiles[i].get_pixel(x, y, c);
            return c;
        }
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_ShadingResultFrameBuffer)
{
    using namespace foundation;
    using namespace renderer;
    using test_shadingresultframebuffer::DevelopedTiles;
    using test_shadingresultframebuffer::make_result;

    TEST_CASE(Develop_GivenThreeSamples_WritesTheirAverage)
    {
        ShadingResultFrameBuffer framebuffer(2, 1, 1);
        framebuffer.clear();

        framebuffer.add(Vector2u(1, 0), make_result(Color4f(1.0f, 0.0f, 0.0f, 1.0f), 1));
        framebuffer.add(Vector2u(1, 0), make_result(Color4f(0.0f, 1.0f, 0.0f, 1.0f), 1));
        framebuffer.add(Vector2u(1, 0), make_result(Color4f(0.0f, 0.0f, 1.0f, 1.0f), 1));

        DevelopedTiles tiles(2, 1, 1);
        framebuffer.develop_to_tile(tiles.m_tile, tiles.m_aov_tiles);

        const float third = 1.0f / 3.0f;
        // Each of red, green and blue sums to 1 over three samples of weight 1, hence 1/3, and
        // alpha is 3/3 = 1. The AOV is the main colour plus 1 in each sample, hence 4/3 and an
        // alpha of 2.
        EXPECT_FEQ(Color4f(third, third, third, 1.0f), tiles.main(1, 0));
        EXPECT_FEQ(Color4f(third + 1.0f, third + 1.0f, third + 1.0f, 2.0f), tiles.aov(0, 1, 0));

        // The pixel without samples, in the frame tile and in the AOV tile.
        EXPECT_EQ(Color4f(0.0f), tiles.main(0, 0));
        // A weight of zero must develop to zeros and not to the result of a division by zero, and
        // it must still overwrite what the tile was cleared to.
        EXPECT_EQ(Color4f(0.0f), tiles.aov(0, 0, 0));
    }

    TEST_CASE(Add_OutsideTheCropBox_ChangesNothing)
    {
        // The box includes both of its corners, so it covers the pixels (1, 1) and (1, 2).
        ShadingResultFrameBuffer framebuffer(3, 3, 0, AABB2u(Vector2u(1, 1), Vector2u(1, 2)));
        framebuffer.clear();

        // The first three samples each miss the box by one pixel: x too small, x too large, y too
        // small. The fourth sits on the box's upper corner and is kept.
        framebuffer.add(Vector2u(0, 1), make_result(Color4f(1.0f), 0));
        framebuffer.add(Vector2u(2, 2), make_result(Color4f(1.0f), 0));
        framebuffer.add(Vector2u(1, 0), make_result(Color4f(1.0f), 0));
        framebuffer.add(Vector2u(1, 2), make_result(Color4f(0.5f), 0));

        DevelopedTiles tiles(3, 3, 0);
        framebuffer.develop_to_tile(tiles.m_tile, tiles.m_aov_tiles);

        for (std::size_t y = 0; y < 3; ++y)
        {
            // Pixel (1, 1) is inside the box but received no sample, so it is expected to be zero
            // as well.
            for (std::size_t x = 0; x < 3; ++x)
                EXPECT_EQ(x == 1 && y == 2 ? Color4f(0.5f) : Color4f(0.0f), tiles.main(x, y));
        }
    }

    TEST_CASE(Add_ReadsOnlyTheFrameBuffersAOVs)
    {
        ShadingResultFrameBuffer framebuffer(1, 1, 1);
        framebuffer.clear();

        // A result with more AOVs than the framebuffer keeps.
        framebuffer.add(Vector2u(0, 0), make_result(Color4f(1.0f), 3));

        DevelopedTiles tiles(1, 1, 1);
        framebuffer.develop_to_tile(tiles.m_tile, tiles.m_aov_tiles);

        // AOV 0 is 1 + 1 = 2. The result's AOVs 1 and 2 have no channels here, so the number of
        // AOVs to add has to come from the framebuffer.
        EXPECT_EQ(Color4f(2.0f), tiles.aov(0, 0, 0));
    }

    TEST_CASE(Merge_AddsEveryChannelScaled)
    {
        ShadingResultFrameBuffer source(1, 1, 0);
        source.clear();
        // Four samples leave a weight of 4 and a colour sum of (4, 8, 12, 4), since add stores
        // sums and not averages.
        for (int i = 0; i < 4; ++i)
            source.add(Vector2u(0, 0), make_result(Color4f(1.0f, 2.0f, 3.0f, 1.0f), 0));

        ShadingResultFrameBuffer dest(2, 1, 0);
        dest.clear();
        // The first pair of coordinates is in dest, the second in source. Scaling weight and
        // colour alike keeps the developed colour: green is 8 / 4 = 2 before and 4 / 2 = 2 after.
        dest.merge(1, 0, source, 0, 0, 0.5f);

        // A pixel starts with its weight at index 0, followed by the red, green, blue and alpha
        // sums of the main colour.
        const float* p = reinterpret_cast<const float*>(dest.pixel(1, 0));
        EXPECT_EQ(2.0f, p[0]);
        EXPECT_EQ(2.0f, p[1]);
        EXPECT_EQ(4.0f, p[2]);
        EXPECT_EQ(6.0f, p[3]);
        EXPECT_EQ(2.0f, p[4]);
    }

    TEST_CASE(Constructor_HasOneWeightAndFourChannelsPerColour)
    {
        // 1 + 4 * (1 + 0) = 5 and 1 + 4 * (1 + 2) = 13, where the 1 in brackets is the main
        // colour.
        EXPECT_EQ(5, ShadingResultFrameBuffer(4, 4, 0).get_channel_count());
        EXPECT_EQ(13, ShadingResultFrameBuffer(4, 4, 2).get_channel_count());
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_ShadingResultFrameBufferFactories)
{
    using namespace foundation;
    using namespace renderer;
    using test_shadingresultframebuffer::DevelopedTiles;
    using test_shadingresultframebuffer::make_result;

    TEST_CASE(Ephemeral_MakesAClearedFrameBufferOfTheTilesRealSizeEachTime)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("10 6", "4 4");
        EphemeralShadingResultFrameBufferFactory* factory = new EphemeralShadingResultFrameBufferFactory();

        // The last tile of the first row is 2 pixels wide.
        ShadingResultFrameBuffer* framebuffer = factory->create(*frame, 2, 1, AABB2u(Vector2u(0, 0), Vector2u(1, 1)));
        // Tile (2, 1) starts at pixel (8, 4) of a 10 by 6 frame, which leaves 10 - 8 = 2 columns
        // and 6 - 4 = 2 rows. The crop box passed to create ends at (1, 1) to match.
        EXPECT_EQ(2, framebuffer->get_width());
        EXPECT_EQ(2, framebuffer->get_height());
        EXPECT_EQ(0, framebuffer->get_aov_count());

        // The size is in bytes, hence the division. Walking the whole storage covers the weights
        // as well as the colours.
        for (std::size_t i = 0; i < framebuffer->get_size() / sizeof(float); ++i)
            EXPECT_EQ(0.0f, reinterpret_cast<const float*>(framebuffer->get_storage())[i]);

        // Leaves a sample behind, so that storage reused without clearing would be caught after
        // the next create.
        framebuffer->add(Vector2u(0, 0), make_result(Color4f(1.0f), 0));
        factory->destroy(framebuffer);
        // destroy has to accept null.
        factory->destroy(nullptr);

        ShadingResultFrameBuffer* next = factory->create(*frame, 2, 1, AABB2u(Vector2u(0, 0), Vector2u(1, 1)));
        EXPECT_EQ(0.0f, reinterpret_cast<const float*>(next->pixel(0, 0))[0]);
        factory->destroy(next);

        factory->release();
    }

    TEST_CASE(Permanent_KeepsOneFrameBufferPerTileAcrossPasses)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("8 8", "4 4");
        PermanentShadingResultFrameBufferFactory* factory = new PermanentShadingResultFrameBufferFactory(*frame);
        // Covers a whole 4 by 4 tile, since both corners count.
        const AABB2u box(Vector2u(0, 0), Vector2u(3, 3));

        ShadingResultFrameBuffer* first = nullptr;

        for (int pass = 0; pass < 2; ++pass)
        {
            ShadingResultFrameBuffer* framebuffer = factory->create(*frame, 1, 1, box);
            if (pass == 0)
                first = framebuffer;
            // The same pointer has to come back in the second pass, although the first pass handed
            // it to destroy.
            EXPECT_TRUE(framebuffer == first);

            for (int i = 0; i < 4; ++i)
                framebuffer->add(Vector2u(2, 3), make_result(Color4f(pass == 0 ? 1.0f : 3.0f), 0));

            factory->destroy(framebuffer);
        }

        // Four samples in each of two passes give a weight of 8. The framebuffer is read here
        // after destroy, which works because this factory keeps it until its own release.
        EXPECT_EQ(8.0f, reinterpret_cast<const float*>(first->pixel(2, 3))[0]);

        // The average over both passes.
        DevelopedTiles tiles(4, 4, 0);
        first->develop_to_tile(tiles.m_tile, tiles.m_aov_tiles);
        // (4 * 1 + 4 * 3) / 8 = 2.
        EXPECT_EQ(Color4f(2.0f), tiles.main(2, 3));

        // Other tiles have framebuffers of their own.
        ShadingResultFrameBuffer* other = factory->create(*frame, 0, 1, box);
        EXPECT_TRUE(other != first);
        // Tile (0, 1) has had no samples, so its weight at the same pixel is still zero.
        EXPECT_EQ(0.0f, reinterpret_cast<const float*>(other->pixel(2, 3))[0]);

        factory->release();
    }
}
