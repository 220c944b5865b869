/*
 * Runs the generic tile renderer over a tiny frame and checks which pixels it samples, what it
 * leaves in the image and whether it hands its framebuffer back. Each fixture builds a frame
 * filled with a marker value, then joins a counting framebuffer factory, a uniform pixel renderer
 * and a sample renderer whose colours encode pixel positions. A test renders one tile, then
 * compares the image with the sample counts, the factory's counters and, where AOVs are present,
 * the journal. Crop windows, narrow edge tiles, aborts at two different moments and per-sample
 * allocations are covered this way.
 */
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/generic/generictilerenderer.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/meta/tests/allocationtestutils.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_generictilerenderer
{
    // The ephemeral factory, counting what it hands out and takes back.
    class CountingFrameBufferFactory
      : public renderer::IShadingResultFrameBufferFactory
    {
      public:
        // Equal counts of created and destroyed mean that each framebuffer came back, including
        // after an abort.
        std::size_t         m_created = 0;
        std::size_t         m_destroyed = 0;
        // Box of the latest create() call, in pixels relative to the tile's corner and with an
        // inclusive maximum: (1, 1) to (3, 3) is 3 x 3 pixels.
        foundation::AABB2u  m_last_box;

        // Valid only for an instance made with new. The fixture holds its factory as a plain
        // member and passes just its address, so nothing may release that one.
        void release() override
        {
            delete this;
        }

        renderer::ShadingResultFrameBuffer* create(
            const renderer::Frame&          frame,
            const std::size_t               tile_x,
            const std::size_t               tile_y,
            const foundation::AABB2u&       tile_bbox) override
        {
            ++m_created;
            m_last_box = tile_bbox;
            return m_factory.create(frame, tile_x, tile_y, tile_bbox);
        }

        void destroy(renderer::ShadingResultFrameBuffer* framebuffer) override
        {
            ++m_destroyed;
            m_factory.destroy(framebuffer);
        }

      private:
        renderer::EphemeralShadingResultFrameBufferFactory m_factory;
    };

    // Differs from the two other outcomes a pixel can have here: zero in all channels when
    // cleared, and whole-number coordinates with an alpha of 1 when rendered. A pixel still equal
    // to it was not written.
    const float Marker = 0.7f;

    // Set from the poll after the given number of polls on.
    class CountdownAbortSwitch
      : public foundation::IAbortSwitch
    {
      public:
        // With 1, the first poll returns false and every later one true; with 0 the very first
        // poll already returns true. This places an abort at an exact point of the render without
        // a second thread.
        explicit CountdownAbortSwitch(const std::size_t polls)
          : m_polls_left(polls)
        {
        }

        bool is_aborted() const override
        {
            if (m_polls_left == 0)
                return true;

            // Polling changes the state, hence the mutable counter in a const method. Stopping at
            // zero keeps the switch set and the unsigned counter from wrapping.
            --m_polls_left;
            return false;
        }

      private:
        mutable std::size_t m_polls_left;
    };

    // The tiled chain below a tile job, over a 10 x 6 frame of 4 x 4 tiles (3 x 2
    // tiles, the last column 2 pixels wide, the last row 2 pixels high) whose AOVs,
    // one colour AOV per given model, journal their accumulators' events. The frame's
    // tiles start filled with the marker value.
    struct Fixture
    {
        // Declared first, so destroyed last: the AOV factories are given its address, and the
        // registrar and the frame go away before it does.
        renderer::aov_test::Journal                                     m_journal;
        renderer::AOVFactoryRegistrar                                   m_registrar;
        foundation::auto_release_ptr<renderer::Frame>                   m_frame;
        renderer::rendering_test::PositionSampleRendererFactory*        m_sample_renderer_factory;
        CountingFrameBufferFactory                                      m_framebuffer_factory;
        foundation::AbortSwitch                                         m_abort_switch;

        explicit Fixture(
            const char*                         resolution = "10 6",
            const char*                         tile_size = "4 4",
            const renderer::ParamArray&         frame_params = renderer::ParamArray(),
            const std::vector<const char*>&     aov_models = std::vector<const char*>())
          : m_registrar(foundation::SearchPaths())
        {
            renderer::AOVContainer aovs;

            for (const char* model : aov_models)
            {
                // The factory and the AOV below share the model string, and the registration has
                // to come before the frame is created, as the frame receives both the registrar
                // and the AOVs.
                m_registrar.register_factory(
                    foundation::auto_release_ptr<renderer::IAOVFactory>(
                        new renderer::aov_test::TestAOVFactory<renderer::ColorAOV>(model, &m_journal)));
                aovs.insert(
                    foundation::auto_release_ptr<renderer::AOV>(
                        new renderer::aov_test::TestAOV<renderer::ColorAOV>(model, renderer::ParamArray())));
            }

            renderer::ParamArray params = frame_params;
            params.insert("resolution", resolution);
            params.insert("tile_size", tile_size);
            m_frame = renderer::FrameFactory::create("frame", params, aovs, foundation::SearchPaths(), m_registrar);

            const foundation::CanvasProperties& props = m_frame->image().properties();
            for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
            {
                for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                    m_frame->image().tile(tx, ty).clear(foundation::Color4f(Marker));
            }

            // Needs the finished frame, so it comes last. The fixture owns this object through a
            // raw pointer and gives it up in the destructor.
            m_sample_renderer_factory = new renderer::rendering_test::PositionSampleRendererFactory(*m_frame);
        }

        ~Fixture()
        {
            m_sample_renderer_factory->release();
        }

        // Renders the tile with that many samples per pixel through a new tile renderer.
        void render_tile(const std::size_t tile_x, const std::size_t tile_y, const std::size_t samples = 2)
        {
            // The renderer dies when this method returns, so anything it does on release has
            // already happened when the test makes its checks.
            foundation::auto_release_ptr<renderer::ITileRenderer> tile_renderer = create_tile_renderer(samples);
            tile_renderer->render_tile(*m_frame, tile_x, tile_y, 0, m_abort_switch);
        }

        foundation::auto_release_ptr<renderer::ITileRenderer> create_tile_renderer(const std::size_t samples)
        {
            // Stored in the fixture rather than in a local, so that the pixel renderer factory
            // outlives the returned tile renderer. Each call adds one, which lets a test use
            // several sample counts.
            m_pixel_renderer_factories.emplace_back(
                new renderer::UniformPixelRendererFactory(
                    *m_frame,
                    m_sample_renderer_factory,
                    renderer::ParamArray().insert("samples", samples).insert("sampling_mode", "qmc")));

            // This factory is gone once the method returns, while the renderer it created is still
            // in use; the two factories passed by pointer stay with the fixture.
            renderer::GenericTileRendererFactory factory(
                *m_frame,
                m_pixel_renderer_factories.back().get(),
                &m_framebuffer_factory,
                renderer::ParamArray());

            return foundation::auto_release_ptr<renderer::ITileRenderer>(factory.create(0));
        }

        // Takes frame coordinates, not tile ones: the first pixel of tile (1, 0) is (4, 0).
        foundation::Color4f pixel(const std::size_t x, const std::size_t y) const
        {
            foundation::Color4f c;
            m_frame->image().get_pixel(x, y, c);
            return c;
        }

        std::uint32_t samples_of(const std::size_t x, const std::size_t y) const
        {
            return m_sample_renderer_factory->get_sample_count(x, y);
        }

      private:
        std::vector<foundation::auto_release_ptr<renderer::UniformPixelRendererFactory>> m_pixel_renderer_factories;
    };

    // The window starts at (5, 1). Tile (0, 1), with x from 0 to 3, misses it; tile (1, 0), with x
    // from 4 to 7 and y from 0 to 3, has 3 x 3 pixels inside.
    struct CroppedFixture
      : public Fixture
    {
        CroppedFixture()
          : Fixture("10 6", "4 4", renderer::ParamArray().insert("crop_window", "5 1 8 4"))
        {
        }
    };

    struct AOVFixture
      : public Fixture
    {
        AOVFixture()
          : Fixture("10 6", "4 4", renderer::ParamArray().insert("crop_window", "5 1 8 4"), { "first" })
        {
        }
    };

    // With a single pixel, the first pixel is also the last, so the abort polls can be counted
    // exactly.
    struct OnePixelFixture
      : public Fixture
    {
        OnePixelFixture()
          : Fixture("1 1", "1 1")
        {
        }
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_Generic_GenericTileRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using test_generictilerenderer::CroppedFixture;
    using test_generictilerenderer::Fixture;
    using test_generictilerenderer::Marker;

    // A tile without any pixel in the window is skipped before a framebuffer is requested, and its
    // old content stays instead of being cleared.
    TEST_CASE_F(RenderTile_GivenTileOutsideTheCropWindow_LeavesItAlone, CroppedFixture)
    {
        render_tile(0, 1);

        EXPECT_EQ(0, m_framebuffer_factory.m_created);

        for (std::size_t y = 4; y < 6; ++y)
        {
            for (std::size_t x = 0; x < 4; ++x)
            {
                EXPECT_EQ(Color4f(Marker), pixel(x, y));
                EXPECT_EQ(0, samples_of(x, y));
            }
        }
    }

    TEST_CASE_F(RenderTile_GivenTileOnTheCropWindowBorder_RendersOnlyThePixelsInsideAndClearsTheOthers, CroppedFixture)
    {
        render_tile(1, 0, 3);

        // Frame pixel (5, 1) minus the tile's origin (4, 0) gives (1, 1); the far corner is the
        // tile's own last pixel, (3, 3).
        EXPECT_EQ(AABB2u(Vector2u(1, 1), Vector2u(3, 3)), m_framebuffer_factory.m_last_box);
        EXPECT_EQ(1, m_framebuffer_factory.m_destroyed);

        for (std::size_t y = 0; y < 4; ++y)
        {
            for (std::size_t x = 4; x < 8; ++x)
            {
                const bool inside = x >= 5 && y >= 1;
                EXPECT_EQ(inside ? 3 : 0, samples_of(x, y));

                const Color4f c = pixel(x, y);
                if (inside)
                {
                    // All samples of a pixel return its integer coordinates, so their average is
                    // exact and a shifted or swapped pixel would show.
                    EXPECT_EQ(static_cast<float>(x), c[0]);
                    EXPECT_EQ(static_cast<float>(y), c[1]);
                    EXPECT_EQ(1.0f, c[3]);
                }
                else EXPECT_EQ(Color4f(0.0f), c);
            }
        }
    }

    TEST_CASE_F(RenderTile_GivenNarrowEdgeTile_RendersOnlyItsRealPixels, Fixture)
    {
        render_tile(2, 1);

        std::size_t sampled_pixels = 0;
        // Scans the whole frame, not just the tile, to catch samples that spill into a neighbour.
        // Tile (2, 1) starts at (8, 4) and has 2 x 2 real pixels, hence the 4 below.
        for (std::size_t y = 0; y < 6; ++y)
        {
            for (std::size_t x = 0; x < 10; ++x)
            {
                if (samples_of(x, y) > 0)
                {
                    ++sampled_pixels;
                    EXPECT_EQ(2, samples_of(x, y));
                    EXPECT_TRUE(x >= 8 && y >= 4);
                }
            }
        }

        EXPECT_EQ(4, sampled_pixels);
        EXPECT_EQ(9.0f, pixel(9, 5)[0]);
    }

    TEST_CASE_F(RenderTile_GivenAbortBeforeTheFirstPixel_RendersNothingAndHandsTheFrameBufferBack, Fixture)
    {
        m_abort_switch.abort();

        render_tile(0, 0);

        // The framebuffer is obtained before the abort is noticed, so it must be returned even
        // though no pixel was rendered. The marker shows that the empty framebuffer was not
        // developed into the tile.
        EXPECT_EQ(1, m_framebuffer_factory.m_created);
        EXPECT_EQ(1, m_framebuffer_factory.m_destroyed);
        EXPECT_EQ(0, samples_of(0, 0));
        EXPECT_EQ(Color4f(Marker), pixel(0, 0));
        EXPECT_EQ(Color4f(Marker), pixel(3, 3));
    }

    TEST_CASE_F(RenderTile_GivenAnAbortInsideTheLastPixel_LeavesTheTileAsItWas, test_generictilerenderer::OnePixelFixture)
    {
        // The tile renderer's poll before the pixel passes; the pixel renderer's first,
        // after 16 samples, ends the pixel.
        test_generictilerenderer::CountdownAbortSwitch abort_switch(1);

        // Asks for far more than 16 samples, so that the pixel renderer reaches its poll with work
        // left. A partly sampled pixel must not reach the image.
        create_tile_renderer(1000)->render_tile(*m_frame, 0, 0, 0, abort_switch);

        EXPECT_EQ(16, samples_of(0, 0));
        EXPECT_EQ(Color4f(Marker), pixel(0, 0));
        EXPECT_EQ(1, m_framebuffer_factory.m_destroyed);
    }

    TEST_CASE_F(RenderTile_GivenOnePixelTile_RendersThatPixel, test_generictilerenderer::OnePixelFixture)
    {
        render_tile(0, 0, 5);

        EXPECT_EQ(5, samples_of(0, 0));
        EXPECT_EQ(1.0f, pixel(0, 0)[3]);
    }

    TEST_CASE_F(RenderTile_FramesTheTileAndItsPixelsForTheAccumulatorsAndDevelopsTheAOVs, test_generictilerenderer::AOVFixture)
    {
        render_tile(1, 0, 3);

        // The tile renderer's accumulator is released with it.
        ASSERT_EQ(1 + 2 * 9 + 1 + 1, m_journal.size());
        // Of the 21 events, number 0 opens the tile, 1 to 18 belong to the 9 pixels inside the
        // crop window, and 19 and 20 close the tile and release the accumulator. The size is
        // asserted first so that these indices exist.
        EXPECT_EQ("first tile_begin 1 0 3", m_journal[0]);
        EXPECT_EQ("first tile_end 1 0", m_journal[19]);
        EXPECT_EQ("first released", m_journal[20]);

        std::size_t pixel_begins = 0;
        for (const std::string& event : m_journal)
        {
            if (event.find("first pixel_begin") == 0)
                ++pixel_begins;
        }
        // The tile has 16 pixels, but the 7 outside the crop window are not announced to the
        // accumulators.
        EXPECT_EQ(9, pixel_begins);

        // The colour AOV's image got the samples' colour too.
        Color4f aov;
        m_frame->aov_images().get_image(0).get_pixel(6, 2, aov);
        EXPECT_EQ(pixel(6, 2), aov);
        EXPECT_EQ(6.0f, aov[0]);
    }

    TEST_CASE_F(RenderTile_AllocatesNothingPerSample, Fixture)
    {
        const allocation_test::AllocationCounter allocations = allocation_test::thread_allocation_counter();
        // Checked first because the counter is called through this pointer.
        ASSERT_TRUE(allocations != nullptr);

        std::uint64_t counts[2];
        const std::size_t samples[2] = { 1, 16 };

        for (std::size_t i = 0; i < 2; ++i)
        {
            // Created before the first reading, so that the renderer's own construction is not
            // counted.
            auto_release_ptr<ITileRenderer> tile_renderer = create_tile_renderer(samples[i]);

            const std::uint64_t before = allocations();
            tile_renderer->render_tile(*m_frame, 0, 0, 0, m_abort_switch);
            // The counter is a running total, so the cost of one render is the difference of two
            // readings. An allocation per sample would make the 16-sample run exceed the 1-sample
            // one.
            counts[i] = allocations() - before;
        }

        // Only the tile's framebuffer is allocated, whatever the sample count.
        EXPECT_EQ(counts[0], counts[1]);
        EXPECT_TRUE(counts[0] <= 2);
    }
}
