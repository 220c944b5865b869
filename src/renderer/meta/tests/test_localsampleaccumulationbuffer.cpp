/*
 * Checks how samples gathered at several resolutions are turned into the pixels of a tile or
 * frame, and that nothing outside the crop window is written. The tile tests bypass sample
 * storage: they fill one accumulator level by hand and develop it directly into a tile. The
 * remaining tests build a real buffer, look at its levels, store samples and watch the current
 * level move towards index 0, the full resolution. Crop windows are inclusive at both ends
 * throughout, so expected sizes and loop bounds depend on that.
 */
#include "renderer/kernel/rendering/localsampleaccumulationbuffer.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/accumulatortile.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_localsampleaccumulationbuffer
{
    using namespace foundation;

    // Develops a level of ones into a tile of zeros, then checks that exactly the pixels in the
    // window became 1. The window's minimum must lie within 0 to 31, because only its maximum is
    // clipped to the tile.
    bool honors_crop_window(const AABB2u& crop_window)
    {
        AccumulatorTile level(64, 64, 4);
        level.clear();

        static const float Values[4] = { 1.0f, 1.0f, 1.0f, 1.0f };

        for (std::size_t y = 0; y < 64; ++y)
        {
            // Each level pixel gets a single sample of 1, so its mean is exactly 1 and the results
            // can be compared without a tolerance.
            for (std::size_t x = 0; x < 64; ++x)
                level.add(Vector2u(x, y), Values);
        }

        Tile tile(32, 32, 4, PixelFormatFloat);
        tile.clear(Color4f(0.0f));

        // The maximum is inclusive, so the last usable coordinate is the tile size minus one: a
        // window ending at 255 is cut to 31.
        const AABB2u clipped(
            crop_window.min,
            Vector2u(
                std::min<std::size_t>(crop_window.max[0], tile.get_width() - 1),
                std::min<std::size_t>(crop_window.max[1], tile.get_height() - 1)));

        renderer::LocalSampleAccumulationBuffer::develop_to_tile(tile, 256, 256, level, 0, 0, clipped);

        for (std::size_t y = 0; y < 32; ++y)
        {
            for (std::size_t x = 0; x < 32; ++x)
            {
                const bool inside =
                    x >= clipped.min[0] && x <= clipped.max[0] &&
                    y >= clipped.min[1] && y <= clipped.max[1];
                const float expected = inside ? 1.0f : 0.0f;

                float values[4];
                tile.get_pixel(x, y, values, 4);

                for (std::size_t c = 0; c < 4; ++c)
                {
                    // The negated equality also rejects NaN, which equals nothing.
                    if (!(values[c] == expected))
                        return false;
                }
            }
        }

        return true;
    }

    // Level i pixel (x, y) holds the colour (i, x, y, 1) once.
    AccumulatorTile make_numbered_level(const std::size_t width, const std::size_t height)
    {
        AccumulatorTile level(width, height, 4);
        level.clear();

        for (std::size_t y = 0; y < height; ++y)
        {
            for (std::size_t x = 0; x < width; ++x)
            {
                // Red and green carry the level pixel's own coordinates, so a developed colour
                // reveals which level pixel it was read from. Blue and alpha are constant.
                const float values[4] = { static_cast<float>(x), static_cast<float>(y), 0.5f, 1.0f };
                level.add(Vector2u(x, y), values);
            }
        }

        return level;
    }

    // Returns one sample per pixel of the inclusive window, row by row, with all four channels set
    // to the value. A window from (0, 0) to (63, 63) gives 64 x 64 = 4096 samples.
    std::vector<renderer::Sample> samples_everywhere(const AABB2u& window, const float value)
    {
        std::vector<renderer::Sample> samples;

        for (std::size_t y = window.min[1]; y <= window.max[1]; ++y)
        {
            for (std::size_t x = window.min[0]; x <= window.max[0]; ++x)
                samples.push_back(renderer::Sample{ static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), Color4f(value) });
        }

        return samples;
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_LocalSampleAccumulationBuffer)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_localsampleaccumulationbuffer;

    TEST_CASE(DevelopToTile_CropWindowIsFullFrame_HonorsCropWindow)
    {
        EXPECT_TRUE(honors_crop_window(AABB2u(Vector2u(0, 0), Vector2u(255, 255))));
    }

    TEST_CASE(DevelopToTile_CropWindowIsSmall_HonorsCropWindow)
    {
        // Two pixels in a single row: a window bound that is off by one in either direction shows
        // up here.
        EXPECT_TRUE(honors_crop_window(AABB2u(Vector2u(5, 3), Vector2u(6, 3))));
    }

    TEST_CASE(DevelopToTile_StressTest)
    {
        // The seed is fixed, so every run tries the same windows and a failure can be repeated.
        SimdMersenneTwister rng(5489);

        for (std::size_t i = 0; i < 100; ++i)
        {
            const auto draw = [&rng](const std::size_t a, const std::size_t b)
            {
                // Scaling by 2^-32 keeps u below 1, so the result stays within a to b, both
                // included. For draw(0, 31), 32 * u is below 32 and truncates to 31 at most.
                const double u = rng.rand_uint32() * (1.0 / 4294967296.0);
                return a + static_cast<std::size_t>((b - a + 1) * u);
            };

            AABB2u crop_window;
            crop_window.min[0] = draw(0, 31);
            crop_window.min[1] = draw(0, 31);
            // The maximum is drawn from the minimum upwards, so the minimum must be set first. The
            // window then holds at least one pixel.
            crop_window.max[0] = draw(crop_window.min[0], 31);
            crop_window.max[1] = draw(crop_window.min[1], 31);

            EXPECT_TRUE(honors_crop_window(crop_window));
        }
    }

    TEST_CASE(DevelopToTile_FastAndPerPixelPathsMapImagePixelsToLevelPixels)
    {
        // 64 divides 256 by a power of two (the shifted path); 96 does not.
        for (const std::size_t level_width : { 64, 96 })
        {
            const AccumulatorTile level = make_numbered_level(level_width, 32);

            Tile tile(256, 4, 4, PixelFormatFloat);
            // Level values are never negative, so -1 marks the pixels that were not written.
            tile.clear(Color4f(-1.0f));

            // With a 64-wide level, four image pixels share one level pixel. Columns 3 and 250
            // both fall inside such a group, so the window starts and ends partway through one.
            LocalSampleAccumulationBuffer::develop_to_tile(
                tile, 256, 128, level, 0, 0, AABB2u(Vector2u(3, 1), Vector2u(250, 2)));

            for (std::size_t y = 0; y < 4; ++y)
            {
                for (std::size_t x = 0; x < 256; ++x)
                {
                    Color4f c;
                    tile.get_pixel(x, y, c);

                    const bool inside = x >= 3 && x <= 250 && y >= 1 && y <= 2;
                    // The integer division rounds down before the cast. Column 100 reads level
                    // column 100 * 64 / 256 = 25, or 100 * 96 / 256 = 37 in the wider level.
                    const Color4f expected =
                        inside
                            ? Color4f(static_cast<float>(x * level_width / 256), static_cast<float>(y * 32 / 128), 0.5f, 1.0f)
                            : Color4f(-1.0f);

                    EXPECT_EQ(expected, c);
                }
            }
        }
    }

    TEST_CASE(Constructor_BuildsLevelsDownTo32By32)
    {
        struct Row { std::size_t m_width, m_height; std::vector<Vector2u> m_levels; };

        // Each level halves the previous one, rounding down, but no side is reduced below 32: 60 x
        // 33 would give 30 x 16 and becomes 32 x 32. The first level keeps the image size even
        // when a side is under 32, so 33 x 20 is followed by a level that is taller.
        const Row rows[] =
        {
            { 1920, 1080, { Vector2u(1920, 1080), Vector2u(960, 540), Vector2u(480, 270), Vector2u(240, 135),
                            Vector2u(120, 67), Vector2u(60, 33), Vector2u(32, 32) } },
            { 640, 480, { Vector2u(640, 480), Vector2u(320, 240), Vector2u(160, 120), Vector2u(80, 60),
                          Vector2u(40, 32), Vector2u(32, 32) } },
            { 32, 32, { Vector2u(32, 32) } },
            { 33, 20, { Vector2u(33, 20), Vector2u(32, 32) } }
        };

        for (const Row& row : rows)
        {
            const LocalSampleAccumulationBuffer buffer(
                row.m_width, row.m_height, AABB2u(Vector2u(0, 0), Vector2u(row.m_width - 1, row.m_height - 1)));

            std::vector<Vector2u> levels;
            for (std::size_t i = 0; i < buffer.get_level_count(); ++i)
                levels.push_back(buffer.get_level_size(i));

            EXPECT_EQ(row.m_levels, levels);
            // A new buffer starts at its coarsest level, which has the last index.
            EXPECT_EQ(row.m_levels.size() - 1, buffer.get_current_level());
        }
    }

    TEST_CASE(StoreSamples_MovesToTheFinestLevelWhoseCoveredPixelsGotOneSampleEach)
    {
        const AABB2u frame_window(Vector2u(0, 0), Vector2u(127, 127));
        LocalSampleAccumulationBuffer buffer(128, 128, frame_window);
        // The levels are 128, 64 and 32 pixels wide; the indices expected below rely on this.
        ASSERT_EQ(3, buffer.get_level_count());
        AbortSwitch abort_switch;

        // 64 x 64 samples: as many as level 1 has pixels, fewer than level 0 has.
        const std::vector<Sample> samples = samples_everywhere(AABB2u(Vector2u(0, 0), Vector2u(63, 63)), 1.0f);
        // The samples cover only a quarter of the image, yet level 1 becomes current: the total
        // decides, not how the samples are spread. 4096 matches its 64 x 64 pixels but falls short
        // of the 16384 in level 0.
        buffer.store_samples(samples.size(), samples.data(), abort_switch);
        EXPECT_EQ(1, buffer.get_current_level());
        EXPECT_EQ(4096, buffer.get_sample_count());

        // With a crop window, the pixels it covers count: 10 x 10 samples reach level 0.
        const AABB2u crop_window(Vector2u(20, 30), Vector2u(29, 39));
        LocalSampleAccumulationBuffer cropped(128, 128, crop_window);
        const std::vector<Sample> crop_samples = samples_everywhere(crop_window, 1.0f);
        cropped.store_samples(crop_samples.size(), crop_samples.data(), abort_switch);
        EXPECT_EQ(0, cropped.get_current_level());
    }

    TEST_CASE(StoreSamples_GivenASetAbortSwitch_StoresNothing)
    {
        LocalSampleAccumulationBuffer buffer(64, 64, AABB2u(Vector2u(0, 0), Vector2u(63, 63)));
        AbortSwitch abort_switch;
        abort_switch.abort();

        const std::vector<Sample> samples = samples_everywhere(AABB2u(Vector2u(0, 0), Vector2u(63, 63)), 1.0f);
        buffer.store_samples(samples.size(), samples.data(), abort_switch);

        // Without the abort, these 4096 samples would be enough for level 0. The count of zero and
        // the coarsest level, index 1 of two, show that the buffer kept its initial state.
        EXPECT_EQ(0, buffer.get_sample_count());
        EXPECT_EQ(1, buffer.get_current_level());
    }

    TEST_CASE(DevelopToFrame_WritesOnlyTheCropWindowWithTheMeanOfItsSamples)
    {
        // The 40 x 24 frame has 3 x 2 tiles, with narrower ones in the last column and shorter
        // ones in the last row. The window spans x 5 to 30 and y 3 to 20, so it crosses tile
        // borders and leaves the third column untouched.
        auto_release_ptr<Frame> frame(
            rendering_test::create_frame("40 24", "16 16", ParamArray().insert("crop_window", "5 3 30 20")));
        const AABB2u& crop_window = frame->get_crop_window();
        LocalSampleAccumulationBuffer buffer(40, 24, crop_window);
        AbortSwitch abort_switch;

        const std::vector<Color4f> before = rendering_test::read_image(*frame);
        // A new frame is already 0, the same value an empty buffer develops to. This is why the
        // tiles are filled with 7 next: otherwise written and untouched pixels would look alike.
        EXPECT_EQ(std::vector<Color4f>(40 * 24, Color4f(0.0f)), before);

        // A cleared buffer develops to 0 inside the window, and nothing outside.
        for (std::size_t ty = 0; ty < 2; ++ty)
            for (std::size_t tx = 0; tx < 3; ++tx)
                frame->image().tile(tx, ty).clear(Color4f(7.0f));

        buffer.develop_to_frame(*frame, abort_switch);

        // Two samples per pixel, of 1 and 3: every pixel of the window develops to 2.
        std::vector<Sample> samples = samples_everywhere(crop_window, 1.0f);
        const std::vector<Sample> more = samples_everywhere(crop_window, 3.0f);
        samples.insert(samples.end(), more.begin(), more.end());

        // This copy has to be taken before the second develop, which overwrites the same window in
        // the frame.
        const std::vector<Color4f> cleared = rendering_test::read_image(*frame);

        buffer.store_samples(samples.size(), samples.data(), abort_switch);
        // The window covers 26 x 18 = 468 pixels and 936 samples were stored, enough to reach the
        // finest level.
        EXPECT_EQ(0, buffer.get_current_level());
        buffer.develop_to_frame(*frame, abort_switch);
        const std::vector<Color4f> developed = rendering_test::read_image(*frame);

        for (std::size_t y = 0; y < 24; ++y)
        {
            for (std::size_t x = 0; x < 40; ++x)
            {
                const bool inside = x >= 5 && x <= 30 && y >= 3 && y <= 20;
                EXPECT_EQ(inside ? Color4f(0.0f) : Color4f(7.0f), cleared[y * 40 + x]);
                EXPECT_EQ(inside ? Color4f(2.0f) : Color4f(7.0f), developed[y * 40 + x]);
            }
        }
    }
}
