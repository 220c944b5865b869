/*
 * Splats samples into an accumulation buffer, develops it into a frame and compares the resulting
 * pixels with exact values. The buffer holds two separate states, the sums of the splats and a
 * sample count, and the division of one by the other happens when the buffer is developed. Each
 * test therefore stores first, then raises the count, then develops. The cases cover
 * normalisation, the crop window and a set abort switch.
 */
#include "renderer/kernel/rendering/globalsampleaccumulationbuffer.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

TEST_SUITE(Renderer_Kernel_Rendering_GlobalSampleAccumulationBuffer)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(DevelopToFrame_NormalisesTheSplatsByTheSampleCount)
    {
        // 20 x 12 is not a multiple of the 8 x 8 tiles, so the last column and row of tiles are
        // partial. Pixel (17, 9) below falls in the corner tile, at column 2 and row 1.
        auto_release_ptr<Frame> frame(rendering_test::create_frame("20 12", "8 8"));
        GlobalSampleAccumulationBuffer buffer(20, 12);
        AbortSwitch abort_switch;

        // Before any count: black with alpha 1.
        buffer.develop_to_frame(*frame, abort_switch);
        EXPECT_EQ(std::vector<Color4f>(20 * 12, Color4f(0.0f, 0.0f, 0.0f, 1.0f)), rendering_test::read_image(*frame));

        // Two splats on one pixel from four paths; splats off the frame are dropped,
        // and the alpha of a splat is not stored.
        const Sample samples[] =
        {
            { 17, 9, Color4f(1.0f, 2.0f, 4.0f, 0.5f) },
            { 17, 9, Color4f(3.0f, 2.0f, 0.0f, 0.5f) },
            { -1, 3, Color4f(9.0f) },
            { 20, 3, Color4f(9.0f) },
            { 3, 12, Color4f(9.0f) }
        };
        buffer.store_samples(5, samples, abort_switch);
        // Storing leaves the count alone: it counts paths, and one path may give several splats or
        // none.
        EXPECT_EQ(0, buffer.get_sample_count());
        buffer.increment_sample_count(4);
        EXPECT_EQ(4, buffer.get_sample_count());

        buffer.develop_to_frame(*frame, abort_switch);
        const std::vector<Color4f> pixels = rendering_test::read_image(*frame);

        // Both splats sum to (4, 4, 4), which the count of 4 turns into 1. The pixel's index is 9
        // x 20 + 17 = 197.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(i == 9 * 20 + 17 ? Color4f(1.0f, 1.0f, 1.0f, 1.0f) : Color4f(0.0f, 0.0f, 0.0f, 1.0f), pixels[i]);

        buffer.clear();
        EXPECT_EQ(0, buffer.get_sample_count());
        // With a count of 0 the frame would be black whatever the sums hold, so a count of 1 is
        // needed to show that the sums were cleared too.
        buffer.increment_sample_count(1);
        buffer.develop_to_frame(*frame, abort_switch);
        EXPECT_EQ(std::vector<Color4f>(20 * 12, Color4f(0.0f, 0.0f, 0.0f, 1.0f)), rendering_test::read_image(*frame));
    }

    TEST_CASE(DevelopToFrame_WritesOnlyTheCropWindow)
    {
        // The window's bounds are inclusive: x from 5 to 6 and y 3, so two pixels.
        auto_release_ptr<Frame> frame(
            rendering_test::create_frame("20 12", "8 8", ParamArray().insert("crop_window", "5 3 6 3")));
        // 7 is a value that developing cannot give here, so it marks the pixels left untouched.
        for (std::size_t ty = 0; ty < 2; ++ty)
            for (std::size_t tx = 0; tx < 3; ++tx)
                frame->image().tile(tx, ty).clear(Color4f(7.0f));

        GlobalSampleAccumulationBuffer buffer(20, 12);
        AbortSwitch abort_switch;

        // The second splat is inside the buffer but outside the window, so its pixel must keep the
        // 7.
        const Sample samples[] = { { 5, 3, Color4f(2.0f) }, { 0, 0, Color4f(2.0f) } };
        buffer.store_samples(2, samples, abort_switch);
        buffer.increment_sample_count(2);
        buffer.develop_to_frame(*frame, abort_switch);

        const std::vector<Color4f> pixels = rendering_test::read_image(*frame);
        for (std::size_t y = 0; y < 12; ++y)
        {
            for (std::size_t x = 0; x < 20; ++x)
            {
                const Color4f expected =
                    y == 3 && x == 5 ? Color4f(1.0f, 1.0f, 1.0f, 1.0f) :
                    y == 3 && x == 6 ? Color4f(0.0f, 0.0f, 0.0f, 1.0f) :
                    Color4f(7.0f);
                EXPECT_EQ(expected, pixels[y * 20 + x]);
            }
        }
    }

    TEST_CASE(StoreAndDevelop_GivenSetAbortSwitch_DoNothing)
    {
        auto_release_ptr<Frame> frame(rendering_test::create_frame("4 4", "4 4"));
        frame->image().tile(0, 0).clear(Color4f(7.0f));

        GlobalSampleAccumulationBuffer buffer(4, 4);
        AbortSwitch aborted;
        aborted.abort();

        const Sample sample = { 1, 1, Color4f(1.0f) };
        buffer.store_samples(1, &sample, aborted);
        buffer.increment_sample_count(1);

        buffer.develop_to_frame(*frame, aborted);
        EXPECT_EQ(std::vector<Color4f>(16, Color4f(7.0f)), rendering_test::read_image(*frame));

        AbortSwitch abort_switch;
        // Had the aborted store kept its splat, pixel (1, 1) would now be 1 / 1 = 1 instead of
        // black.
        buffer.develop_to_frame(*frame, abort_switch);
        EXPECT_EQ(std::vector<Color4f>(16, Color4f(0.0f, 0.0f, 0.0f, 1.0f)), rendering_test::read_image(*frame));
    }
}
