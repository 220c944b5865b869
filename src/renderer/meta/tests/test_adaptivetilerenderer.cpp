/*
 * Checks how the adaptive tile renderer spends its samples, by giving it a sample renderer whose
 * output is known for each pixel column. AdaptiveRender renders a whole frame in its constructor
 * and keeps the frame, the ordered list of sampled pixels and the log; the test cases then compare
 * these with counts worked out by hand. The expected counts follow from a uniform pass of
 * min_samples, then batches of 16 per pixel, with max_samples as the limit.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/hash.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Rendering_Final_AdaptiveTileRenderer)
{
    using namespace foundation;
    using namespace renderer;

    // Grey 0.5 left of flat_width, noisy grey (uniform in [0.25, 0.75]) from there on,
    // negative in the invalid column. Records the pixel of every sample, in order, and
    // sets the abort switch, when given, at the sample of that rank.
    class FlatAndNoisySampleRenderer
      : public ISampleRenderer
    {
      public:
        // The sample list is held by reference and belongs to the factory, so it can still be read
        // after the renderer has been released.
        FlatAndNoisySampleRenderer(
            const int               flat_width,
            const int               invalid_column,
            std::vector<Vector2i>&  samples,
            AbortSwitch*            abort_switch,
            const std::size_t       abort_at)
          : m_flat_width(flat_width)
          , m_invalid_column(invalid_column)
          , m_samples(samples)
          , m_abort_switch(abort_switch)
          , m_abort_at(abort_at)
          , m_draw(0)
        {
        }

        void release() override { delete this; }

        void print_settings() const override {}

        // The value depends only on the pixel column and on the number of noisy samples drawn so
        // far; the image point and the sampling context play no part, so a render gives the same
        // values each time.
        void render_sample(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const Vector2d&             image_point,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result) override
        {
            const Vector2i& pi = pixel_context.get_pixel_coords();
            // Recorded before the abort check, so the sample that triggers the abort is itself
            // part of the count, and it still returns a value.
            m_samples.push_back(pi);

            if (m_abort_switch != nullptr && m_samples.size() == m_abort_at)
                m_abort_switch->abort();

            // The counter advances only for noisy pixels. Dividing the 32-bit hash by 2^32 maps it
            // to [0, 1]: a hash of 2^31 gives 0.25 + 0.5 * 0.5 = 0.5, the same as the flat value.
            const float v =
                pi[0] < m_flat_width
                    ? 0.5f
                    : 0.25f + 0.5f * static_cast<float>(hash_uint32(m_draw++)) / 4294967296.0f;

            // Only the red component turns negative, which is enough to make the sample invalid.
            // As v is at least 0.25, -v is never zero. The default column of -1 matches no pixel.
            shading_result.m_main = Color4f(pi[0] == m_invalid_column ? -v : v, v, v, 1.0f);
        }

        StatisticsVector get_statistics() const override { return StatisticsVector(); }

      private:
        const int               m_flat_width;
        const int               m_invalid_column;
        std::vector<Vector2i>&  m_samples;
        AbortSwitch*            m_abort_switch;
        const std::size_t       m_abort_at;
        std::uint32_t           m_draw;
    };

    class FlatAndNoisySampleRendererFactory
      : public ISampleRendererFactory
    {
      public:
        FlatAndNoisySampleRendererFactory(const int flat_width, const int invalid_column)
          : m_flat_width(flat_width)
          , m_invalid_column(invalid_column)
        {
        }

        // Meant for instances made with new; the one in AdaptiveRender is a plain member and is
        // destroyed with it.
        void release() override { delete this; }

        // The abort switch and its rank are copied into the renderer here, so they must be set
        // before the renderer is created. All renderers append to the one list without locking,
        // whatever their thread index, so only one thread may render.
        ISampleRenderer* create(const std::size_t thread_index) override
        {
            return new FlatAndNoisySampleRenderer(m_flat_width, m_invalid_column, m_samples, m_abort_switch, m_abort_at);
        }

        std::vector<Vector2i>   m_samples;
        AbortSwitch*            m_abort_switch = nullptr;
        std::size_t             m_abort_at = 0;

      private:
        const int               m_flat_width;
        const int               m_invalid_column;
    };

    // Every tile of the frame rendered once on one thread, with the given adaptive
    // parameters; the log is kept.
    struct AdaptiveRender
    {
        auto_release_ptr<Frame>             m_frame;
        FlatAndNoisySampleRendererFactory   m_sample_renderer_factory;
        std::string                         m_log;

        // Does the whole render, so the members are final once the object exists. abort_at_sample
        // counts from 1, and 0 means no abort during rendering; aborted sets the switch before the
        // first tile instead.
        AdaptiveRender(
            const char*         resolution,
            const char*         tile_size,
            const int           flat_width,
            const ParamArray&   params,
            const bool          aborted = false,
            const ParamArray&   frame_params = ParamArray(),
            const int           invalid_column = -1,
            const std::size_t   abort_at_sample = 0)
          : m_frame(aov_test::create_frame_with_aovs(resolution, tile_size, { "pixel_sample_count_aov", "pixel_variation_aov" }, frame_params))
          , m_sample_renderer_factory(flat_width, invalid_column)
        {
            EphemeralShadingResultFrameBufferFactory framebuffer_factory;
            AdaptiveTileRendererFactory factory(*m_frame, &m_sample_renderer_factory, &framebuffer_factory, params);

            // Declared outside the logged function, so it outlives the tile renderer that polls it
            // and the sample renderer that sets it.
            AbortSwitch abort_switch;
            if (aborted)
                abort_switch.abort();

            if (abort_at_sample > 0)
            {
                m_sample_renderer_factory.m_abort_switch = &abort_switch;
                m_sample_renderer_factory.m_abort_at = abort_at_sample;
            }

            // The tile renderer is created inside the logged function so that messages about its
            // parameters are captured along with those of the tiles; the Create test cases rely on
            // this.
            m_log = global_log_test::logged([&]()
            {
                auto_release_ptr<ITileRenderer> renderer(factory.create(0));
                const CanvasProperties& props = m_frame->image().properties();

                // Tiles are rendered row by row, left to right, so the recorded samples of one
                // tile come before those of the next.
                for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
                {
                    for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                        renderer->render_tile(*m_frame, tx, ty, 0x12345678u, abort_switch);
                }
            });
        }

        float sample_count(const std::size_t x, const std::size_t y) const
        {
            // The AOV is created under the model name "pixel_sample_count_aov" but looked up as
            // "pixel_sample_count"; its value is in the first channel.
            return aov_test::read_aov_pixel(*m_frame, "pixel_sample_count", x, y)[0];
        }

        bool logged(const std::string& text) const
        {
            // A plain substring search, so spacing counts, and a trailing newline in the text pins
            // the end of the message.
            return m_log.find(text) != std::string::npos;
        }
    };

    // The batch size is fixed at 16 because the expected counts are built on it: with 16 minimum
    // samples, one batch brings a pixel to 32.
    ParamArray adaptive_params(const char* min_samples, const char* max_samples, const char* noise_threshold = "0.01")
    {
        return
            ParamArray()
                .insert("batch_size", "16")
                .insert("min_samples", min_samples)
                .insert("max_samples", max_samples)
                .insert("noise_threshold", noise_threshold);
    }

    TEST_CASE(RenderTile_WithMinSamplesAboveMaxSamples_TakesMaxSamplesUniformlyAndConvergesNowhere)
    {
        // Tile 0 is flat and tile 1 noisy, yet both are expected at 0%: the 8 samples allowed go
        // to the uniform pass, so no batch is left in which even a flat pixel could converge.
        const AdaptiveRender render("48 24", "24 24", 24, adaptive_params("16", "8"));

        EXPECT_TRUE(render.logged("warning: convergence rate for tile (0, 0) is 0%.\n"));
        EXPECT_TRUE(render.logged("warning: convergence rate for tile (1, 0) is 0%.\n"));

        for (std::size_t y = 0; y < 24; ++y)
        {
            for (std::size_t x = 0; x < 48; ++x)
                EXPECT_EQ(8.0f, render.sample_count(x, y));
        }

        // The recorded total, 48 * 24 * 8 = 9216, confirms that the AOV counts match the samples
        // really taken.
        EXPECT_EQ(48 * 24 * 8, render.m_sample_renderer_factory.m_samples.size());
    }

    TEST_CASE(RenderTile_OnAFlatAndANoisyHalf_SamplesTheNoisyHalfMore)
    {
        // The boundary at column 24 coincides with the tile border, so tile 0 is entirely flat and
        // tile 1 entirely noisy.
        const AdaptiveRender render("48 24", "24 24", 24, adaptive_params("16", "256"));

        for (std::size_t y = 0; y < 24; ++y)
        {
            // The uniform samples, then the one batch that finds no noise.
            for (std::size_t x = 0; x < 24; ++x)
            {
                EXPECT_EQ(32.0f, render.sample_count(x, y));
                EXPECT_EQ(0.0f, aov_test::read_aov_pixel(*render.m_frame, "pixel_variation", x, y)[0]);

                Color4f c;
                render.m_frame->image().get_pixel(x, y, c);
                // Exact comparison works because 0.5 is exactly representable and every sample of
                // the pixel has the same value.
                EXPECT_EQ(Color4f(0.5f, 0.5f, 0.5f, 1.0f), c);
            }

            for (std::size_t x = 24; x < 48; ++x)
            {
                // More than 32 means that at least one further batch was taken after the one that
                // would have been enough for a flat pixel.
                EXPECT_TRUE(render.sample_count(x, y) > 32.0f);
                EXPECT_TRUE(render.sample_count(x, y) <= 256.0f);
            }
        }

        // Only the noisy tile stays below a half of converged pixels, if at all.
        EXPECT_FALSE(render.logged("convergence rate for tile (0, 0)"));
    }

    // No noise is found in a flat area (nor in a black one): it converges on its first
    // batch, which the uniform samples never replace.
    TEST_CASE(RenderTile_OnAFlatArea_TakesOneBatchAfterTheUniformSamplesUnlessTheBudgetIsSpent)
    {
        struct Row
        {
            const char*     m_min_samples;
            const char*     m_max_samples;
            float           m_spp;
            bool            m_converged;
        };

        // In the second row there is no uniform pass, so the first batch alone gives 16. In the
        // third, 20 - 16 leaves only 4 samples of a batch of 16, and the pixel does not count as
        // converged although it is flat.
        const Row rows[] =
        {
            { "16", "64", 32.0f, true },
            { "0",  "64", 16.0f, true },
            { "16", "20", 20.0f, false },       // the batch is cut short by the budget
            { "16", "16", 16.0f, false }        // no batch left
        };

        for (const Row& row : rows)
        {
            const AdaptiveRender render("24 24", "24 24", 24, adaptive_params(row.m_min_samples, row.m_max_samples));

            for (std::size_t y = 0; y < 24; ++y)
            {
                for (std::size_t x = 0; x < 24; ++x)
                    EXPECT_EQ(row.m_spp, render.sample_count(x, y));
            }

            // The tile has 24 * 24 = 576 pixels, and they all behave alike, so the rate is either
            // 100% or 0%.
            EXPECT_TRUE(render.logged(row.m_converged ? "total 576  converged 576 (100%)" : "total 576  converged 0 (0%)"));
        }
    }

    TEST_CASE(RenderTile_OnANoisyAreaThatNeverConverges_TakesEveryBatchUpToMaxSamples)
    {
        // A flat width of 0 makes every column noisy, and the threshold is too low to reach within
        // the budget: 16 uniform samples and 15 batches of 16 make 256.
        const AdaptiveRender render("24 24", "24 24", 0, adaptive_params("16", "256", "0.0001"));

        for (std::size_t y = 0; y < 24; ++y)
        {
            for (std::size_t x = 0; x < 24; ++x)
                EXPECT_EQ(256.0f, render.sample_count(x, y));
        }

        EXPECT_TRUE(render.logged("warning: convergence rate for tile (0, 0) is 0%.\n"));
    }

    // With no batch left after the uniform samples, the pixels still show their noise.
    TEST_CASE(RenderTile_OnANoisyAreaWhoseUniformSamplesSpendTheBudget_ShowsTheirNoise)
    {
        const AdaptiveRender render("24 24", "24 24", 0, adaptive_params("16", "16", "0.0001"));

        for (std::size_t y = 0; y < 24; ++y)
        {
            for (std::size_t x = 0; x < 24; ++x)
            {
                EXPECT_EQ(16.0f, render.sample_count(x, y));
                // The variation AOV must be filled even though no batch ran; flat pixels show 0
                // there, as tested above.
                EXPECT_TRUE(aov_test::read_aov_pixel(*render.m_frame, "pixel_variation", x, y)[0] > 1.0f);
            }
        }

        EXPECT_TRUE(render.logged("warning: convergence rate for tile (0, 0) is 0%.\n"));
    }

    // Recovers the blocks from the order of the samples: with one sample per pixel, a block of n
    // pixels takes up exactly n consecutive entries, and its first entry is its origin.
    TEST_CASE(RenderTile_DividesTheCropBoxIntoBlocksWorkedFromTheLastMade)
    {
        struct Row
        {
            const char*                 m_resolution;
            std::vector<std::size_t>    m_block_pixel_counts;   // in the order worked
            std::vector<Vector2i>       m_block_origins;
        };

        // A tile of 64 by 64 splits along both axes into blocks of 32 by 32. At 41 by 10 only the
        // width is split, into 21 and 20 columns, with the odd one on the left: the right block of
        // 200 pixels is worked first, then the left one of 210. A width of 40 stays whole.
        const Row rows[] =
        {
            { "64 64", { 1024, 1024, 1024, 1024 }, { Vector2i(32, 32), Vector2i(32, 0), Vector2i(0, 32), Vector2i(0, 0) } },
            { "41 10", { 200, 210 }, { Vector2i(21, 0), Vector2i(0, 0) } },
            { "40 40", { 1600 }, { Vector2i(0, 0) } }
        };

        for (const Row& row : rows)
        {
            // One uniform sample per pixel, block after block, row by row in each.
            const AdaptiveRender render(row.m_resolution, "64 64", 0, adaptive_params("1", "1"));
            const std::vector<Vector2i>& samples = render.m_sample_renderer_factory.m_samples;

            std::size_t first = 0;
            // For the first row, the positions checked are 0, 1024, 2048 and 3072.
            for (std::size_t i = 0; i < row.m_block_origins.size(); ++i)
            {
                // Stops the test case before it reads past the end of the list when fewer samples
                // were taken than expected.
                ASSERT_TRUE(first < samples.size());
                EXPECT_EQ(row.m_block_origins[i], samples[first]);
                first += row.m_block_pixel_counts[i];
            }

            // The blocks together cover the frame with nothing left over, for instance 200 + 210 =
            // 410 samples for 41 by 10.
            EXPECT_EQ(first, samples.size());
        }
    }

    TEST_CASE(RenderTile_WhenAbortedWithBlocksPending_LeavesTheTileAlone)
    {
        // The last argument sets the switch before rendering starts, so not even the first block
        // may be sampled.
        const AdaptiveRender render("24 24", "24 24", 12, adaptive_params("16", "256"), true);

        EXPECT_TRUE(render.m_sample_renderer_factory.m_samples.empty());
        EXPECT_EQ(0.0f, render.sample_count(0, 0));
        EXPECT_FALSE(render.logged("convergence rate"));
    }

    TEST_CASE(RenderTile_WhenAbortedInsideAPixel_StopsAtTheNextPollAndLeavesTheTileAlone)
    {
        // The switch is set at the 5th sample, while the first pixel still has 995 uniform samples
        // to go.
        const AdaptiveRender render("24 24", "24 24", 12, adaptive_params("1000", "2000"), false, ParamArray(), -1, 5);

        // Sampling goes on to the 16th sample, where the switch is next looked at; polling at
        // another interval would change this count.
        EXPECT_EQ(16, render.m_sample_renderer_factory.m_samples.size());
        EXPECT_EQ(0.0f, render.sample_count(0, 0));
        EXPECT_FALSE(render.logged("convergence rate"));
    }

    TEST_CASE(RenderTile_OutsideTheCropWindow_DoesNothing_AndCountsPartialTilesWhole)
    {
        // Both corners of the crop window are inclusive, so it covers 12 by 24 pixels of the first
        // tile. Here 4 uniform samples and a full batch of 16 add up to exactly 20, so the pixels
        // can converge within the budget.
        const AdaptiveRender render(
            "48 24", "24 24", 48, adaptive_params("4", "20"), false, ParamArray().insert("crop_window", "0 0 11 23"));

        // The flat block converges on its first batch.
        EXPECT_EQ(12 * 24 * 20, render.m_sample_renderer_factory.m_samples.size());
        // The last pixel inside the window, then the first column outside it in the same tile,
        // then the next tile.
        EXPECT_EQ(20.0f, render.sample_count(11, 23));
        EXPECT_EQ(0.0f, render.sample_count(12, 0));
        EXPECT_EQ(0.0f, render.sample_count(24, 0));

        // Half of the tile's pixels converged, which is no warning; the tile outside
        // the crop window logs nothing.
        EXPECT_TRUE(render.logged("tile (0, 0) final statistics:\n"));
        // The 12 * 24 = 288 converged pixels are set against all 576 of the tile, not against the
        // cropped area alone.
        EXPECT_TRUE(render.logged("total 576  converged 288 (50%)"));
        EXPECT_FALSE(render.logged("convergence rate for tile (0, 0)"));
        EXPECT_FALSE(render.logged("tile (1, 0)"));
    }

    TEST_CASE(RenderTile_GivenInvalidSamples_DropsThemCountsThemAndWarnsThreeTimesAtMost)
    {
        // All columns are flat except for column 3, whose samples are (-0.5, 0.5, 0.5); with the
        // minimum and maximum both at 4, each of its four pixels gets 4 invalid samples.
        const AdaptiveRender render("8 4", "8 4", 8, adaptive_params("4", "4"), false, ParamArray(), 3);

        EXPECT_TRUE(render.logged("warning: 4 samples at pixel (3, 0) had nan, negative or infinite components and were ignored.\n"));
        EXPECT_TRUE(render.logged("warning: 4 samples at pixel (3, 1) had nan, negative or infinite components and were ignored.\n"));
        // The third bad pixel, (3, 2), brings this closing message in place of its own, and the
        // fourth brings nothing.
        EXPECT_TRUE(render.logged("warning: more invalid samples found, omitting warning messages for brevity.\n"));
        EXPECT_FALSE(render.logged("pixel (3, 2)"));
        EXPECT_FALSE(render.logged("pixel (3, 3)"));

        // The samples were attempted; none reached the framebuffer.
        EXPECT_EQ(4.0f, render.sample_count(3, 2));
        Color4f c;
        render.m_frame->image().get_pixel(3, 2, c);
        // Alpha is 0 as well, although the samples carried an alpha of 1: a dropped sample
        // contributes no component at all.
        EXPECT_EQ(Color4f(0.0f), c);
    }

    TEST_CASE(Create_GivenNoiseThresholdZero_RefusesItAndUsesOne)
    {
        const AdaptiveRender render("8 8", "8 8", 8, adaptive_params("4", "8", "0"));

        EXPECT_TRUE(render.logged("error: invalid value \"0\" for parameter \"noise_threshold\"; continuing using value \"1\".\n"));
        // The render goes on with the replaced threshold: 4 uniform samples and a batch cut to the
        // 4 that remain give 8.
        EXPECT_EQ(8.0f, render.sample_count(0, 0));
    }

    TEST_CASE(Create_GivenNoParameters_UsesTheRenderersDefaultsWithoutAMessage)
    {
        // Every parameter of the tile renderer has a documented default: leaving it out
        // is no error. The sampling mode is a setting of the whole render.
        const AdaptiveRender render("8 8", "8 8", 0, ParamArray().insert("sampling_mode", "qmc"));

        EXPECT_FALSE(render.logged("error: "));
        EXPECT_FALSE(render.logged("warning: "));
    }
}
