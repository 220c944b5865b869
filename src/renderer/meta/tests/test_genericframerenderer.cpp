/*
 * Tests the generic frame renderer from starting a render to stopping it: pixel coverage, tile and
 * pass events, determinism, denoising, failures and restarts. Chain renders real pixels through
 * uniform pixel and generic tile renderers, while ScriptedChain swaps in tile renderers that
 * follow a script, so a test can make a tile throw or wait. Both record tile events in a log that
 * the tests compare after the render. FrameWithAOV supplies a frame whose AOV counts
 * post-processing in a static counter, which shows whether a render was completed or cut short.
 * Tests that call start_rendering() use poll() to learn how the render ended, then call
 * terminate_rendering() themselves.
 */
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/generic/genericframerenderer.h"
#include "renderer/kernel/rendering/generic/generictilerenderer.h"
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/ipasscallback.h"
#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/permanentshadingresultframebufferfactory.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/hash.h"
#include "foundation/math/vector.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test_genericframerenderer
{
    // A colour AOV that counts how often frames post-process it.
    class PostProcessCountingAOV
      : public renderer::ColorAOV
    {
      public:
        // Static because the frame builds the counting AOV through the factory, so a test holds no
        // pointer to it. Atomic because start_rendering() returns while rendering goes on, so the
        // increment can come from another thread than the one reading the count.
        static inline std::atomic<int> s_post_process_count{0};

        PostProcessCountingAOV(const char* model, const renderer::ParamArray& params)
          : renderer::ColorAOV(model, params)
        {
        }

        // Replaces the inherited post-processing with a bare count and leaves the pixels alone, so
        // the tests measure how often it is called and not what it does to the image.
        void post_process_image(const renderer::Frame& frame) override
        {
            ++s_post_process_count;
        }
    };

    // A frame with one post-process counting AOV.
    struct FrameWithAOV
    {
        // Declared before the frame so that it is destroyed after it; the frame is created with a
        // reference to this registrar.
        renderer::AOVFactoryRegistrar                   m_registrar;
        foundation::auto_release_ptr<renderer::Frame>   m_frame;

        explicit FrameWithAOV(const renderer::ParamArray& params)
          : m_registrar(foundation::SearchPaths())
        {
            // The factory is registered under the model name "counting" and makes
            // PostProcessCountingAOV objects. It has to be in place before the frame is created
            // below, since that is when the registrar is handed over.
            m_registrar.register_factory(
                foundation::auto_release_ptr<renderer::IAOVFactory>(
                    new renderer::aov_test::TestAOVFactory<PostProcessCountingAOV>("counting")));

            renderer::AOVContainer aovs;
            // This AOV is a plain ColorAOV that counts nothing. It carries the model name
            // "counting", which leads to the registered factory, and the AOV made there is the one
            // that counts.
            aovs.insert(
                foundation::auto_release_ptr<renderer::AOV>(
                    new renderer::aov_test::TestAOV<renderer::ColorAOV>("counting", renderer::ParamArray())));

            m_frame = renderer::FrameFactory::create("frame", params, aovs, foundation::SearchPaths(), m_registrar);
            // The counter is shared by the whole process, so it restarts here for each new frame.
            // Two FrameWithAOV objects alive at once would share one count, and creating the
            // second would wipe what the first had gathered.
            PostProcessCountingAOV::s_post_process_count = 0;
        }
    };

    // The render parameters every frame renderer of the suite gets, plus the given ones.
    inline renderer::ParamArray render_params(const renderer::ParamArray& params)
    {
        // Works on a copy, so the caller's parameters stay as they were. The pixel renderer
        // factory and the frame renderer both get their parameters through here and so agree on
        // the spectrum and sampling modes.
        renderer::ParamArray result = params;
        result.insert("spectrum_mode", "rgb");
        result.insert("sampling_mode", "qmc");
        return result;
    }

    // Polls the frame renderer the way the render device does: until it has finished
    // or its own controller asks to end. A bound keeps a fault from hanging the suite.
    inline renderer::IRendererController::Status poll(renderer::IFrameRenderer& frame_renderer)
    {
        // May be null, in which case the loop below relies on is_rendering() alone.
        renderer::IRendererController* controller = frame_renderer.get_renderer_controller();

        // With a sleep of 1 ms per round, 60000 rounds give a render about a minute or more before
        // the loop gives up.
        for (int i = 0; i < 60000; ++i)
        {
            // Reports a finished render as TerminateRendering. A failed render has to keep
            // is_rendering() true until it is terminated, as the failure tests check; otherwise
            // this test would come first and the abort status would be missed.
            if (!frame_renderer.is_rendering())
                return renderer::IRendererController::TerminateRendering;

            const renderer::IRendererController::Status status =
                controller != nullptr ? controller->get_status() : renderer::IRendererController::ContinueRendering;

            if (status != renderer::IRendererController::ContinueRendering)
                return status;

            foundation::sleep(1);
        }

        // Reached only when the bound runs out. The tests expect TerminateRendering or
        // AbortRendering from poll(), so this value makes a render that hangs fail its
        // expectation.
        return renderer::IRendererController::ContinueRendering;
    }

    // Spins until the flag is set, within a bound.
    inline bool wait_for(const std::atomic<bool>& flag)
    {
        // The flag is tested before the first sleep, so a flag that is already set costs no delay.
        for (int i = 0; i < 60000 && !flag.load(); ++i)
            foundation::sleep(1);
        // Reads the flag once more, so a flag set during the very last sleep still counts as
        // success.
        return flag.load();
    }

    // The whole tiled chain over a frame, the samples of which come from a position
    // sample renderer, with recording tile callbacks.
    struct Chain
    {
        // The order of these members matters. Several factories are built from a reference to the
        // frame, and the callback factory from a reference to the event log, so those two come
        // first, are constructed first and are destroyed last.
        foundation::auto_release_ptr<renderer::Frame>                               m_frame;
        renderer::rendering_test::TileEventLog                                      m_tile_events;
        renderer::rendering_test::RecordingTileCallbackFactory                      m_tile_callback_factory;
        // Kept under its concrete type, since the tests read the sample counts per pixel and the
        // number of renderers created from it after the render.
        foundation::auto_release_ptr<renderer::rendering_test::PositionSampleRendererFactory> m_sample_renderer_factory;
        foundation::auto_release_ptr<renderer::IPixelRendererFactory>               m_pixel_renderer_factory;
        foundation::auto_release_ptr<renderer::IShadingResultFrameBufferFactory>    m_framebuffer_factory;
        foundation::auto_release_ptr<renderer::ITileRendererFactory>                m_tile_renderer_factory;
        foundation::auto_release_ptr<renderer::IFrameRenderer>                      m_frame_renderer;

        // Builds the chain from the inside out: frame, sample renderers, pixel renderers,
        // framebuffers, tile renderers, frame renderer. Each stage takes raw pointers to the ones
        // before it, so the order can't change. Here samples is the count per pixel and pass: 2
        // samples over 2 passes give 4 per pixel.
        Chain(
            const renderer::ParamArray&     frame_params,
            const renderer::ParamArray&     params,
            const std::size_t               samples,
            const bool                      permanent = false)
          : m_frame(renderer::FrameFactory::create("frame", frame_params))
          , m_tile_callback_factory(m_tile_events)
          , m_sample_renderer_factory(new renderer::rendering_test::PositionSampleRendererFactory(*m_frame))
          , m_pixel_renderer_factory(
                new renderer::UniformPixelRendererFactory(
                    *m_frame,
                    m_sample_renderer_factory.get(),
                    render_params(renderer::ParamArray().insert("samples", samples))))
        {
            // The buffer kind has to be settled before the next two steps, because the tile
            // renderer factory and the frame renderer are both given this same factory.
            if (permanent)
                m_framebuffer_factory.reset(new renderer::PermanentShadingResultFrameBufferFactory(*m_frame));
            else m_framebuffer_factory.reset(new renderer::EphemeralShadingResultFrameBufferFactory());

            m_tile_renderer_factory.reset(
                new renderer::GenericTileRendererFactory(
                    *m_frame,
                    m_pixel_renderer_factory.get(),
                    m_framebuffer_factory.get(),
                    renderer::ParamArray()));

            m_frame_renderer.reset(
                renderer::GenericFrameRendererFactory::create(
                    *m_frame,
                    m_framebuffer_factory.get(),
                    m_tile_renderer_factory.get(),
                    &m_tile_callback_factory,
                    nullptr,
                    render_params(params)));
        }

        ~Chain()
        {
            // The frame renderer goes first, then the factories it uses.
            m_frame_renderer.reset();
        }

        // Renders the frame as the render device does, and ends it.
        renderer::IRendererController::Status render()
        {
            m_frame_renderer->start_rendering();
            // The status is taken before terminate_rendering(). Once the renderer has stopped,
            // poll() would answer TerminateRendering whatever had happened, and an abort would go
            // unnoticed.
            const renderer::IRendererController::Status status = poll(*m_frame_renderer);
            m_frame_renderer->terminate_rendering();
            return status;
        }
    };

    // Tile events of one kind.
    inline std::vector<std::string> filter(const std::vector<std::string>& events, const std::string& prefix)
    {
        std::vector<std::string> result;
        for (const std::string& event : events)
        {
            // Keeps the events in the order in which they were recorded. Matching by prefix lets
            // one call collect the events of a kind whatever tile they name.
            if (foundation::starts_with(event, prefix))
                result.push_back(event);
        }
        return result;
    }

    // A frame renderer over scripted tile renderers, with recording tile callbacks.
    struct ScriptedChain
    {
        // Shared by the test and the tile renderers: a test sets the m_throw_ and m_wait_for_abort
        // switches before rendering and reads the log, flag and pass hash afterwards. It is
        // declared first because the tile renderer factory is built from a reference to it.
        renderer::rendering_test::TileRendererScript                    m_script;
        renderer::rendering_test::ScriptedTileRendererFactory           m_tile_renderer_factory;
        renderer::EphemeralShadingResultFrameBufferFactory              m_framebuffer_factory;
        renderer::rendering_test::TileEventLog                          m_tile_events;
        renderer::rendering_test::RecordingTileCallbackFactory          m_tile_callback_factory;

        ScriptedChain()
          : m_tile_renderer_factory(m_script)
          , m_tile_callback_factory(m_tile_events)
        {
        }

        // Hands out a renderer that points to the factories of this object, so the chain has to
        // outlive it. The tests declare the chain before the renderer, and locals are destroyed in
        // reverse order, so the renderer goes first. The same holds for a pass callback given
        // here.
        foundation::auto_release_ptr<renderer::IFrameRenderer> create(
            const renderer::Frame&          frame,
            const renderer::ParamArray&     params,
            renderer::IPassCallback*        pass_callback = nullptr)
        {
            return
                foundation::auto_release_ptr<renderer::IFrameRenderer>(
                    renderer::GenericFrameRendererFactory::create(
                        frame,
                        &m_framebuffer_factory,
                        &m_tile_renderer_factory,
                        &m_tile_callback_factory,
                        pass_callback,
                        render_params(params)));
        }
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_Generic_GenericFrameRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;
    using test_genericframerenderer::Chain;
    using test_genericframerenderer::FrameWithAOV;
    using test_genericframerenderer::PostProcessCountingAOV;
    using test_genericframerenderer::ScriptedChain;
    using test_genericframerenderer::filter;
    using test_genericframerenderer::poll;

    TEST_CASE(Render_GivesEveryPixelOfTheCropWindowItsSamplesAndNoOtherPixel)
    {
        struct Row
        {
            const char*     m_crop_window;      // as a parameter; null for set_crop_window()
            // Both corners are inclusive, so "3 5 30 19" covers 28 by 15 pixels.
            unsigned int    m_min_x, m_min_y, m_max_x, m_max_y;
        };

        const Row rows[] =
        {
            { "3 5 30 19",      3, 5, 30, 19 },
            { "30 10 500 500",  30, 10, 36, 22 },     // clipped to the frame
            { nullptr,          20, 3, 36, 22 }
        };

        for (const Row& row : rows)
        {
            // The size is no multiple of the tile size, which brings in partial tiles: 37 by 23
            // pixels make 5 by 3 tiles, the last column 5 pixels wide and the last row 7 high.
            ParamArray frame_params = ParamArray().insert("resolution", "37 23").insert("tile_size", "8 8");
            if (row.m_crop_window != nullptr)
                frame_params.insert("crop_window", row.m_crop_window);

            Chain chain(frame_params, ParamArray().insert("rendering_threads", "3").insert("passes", "2"), 2);

            // The window is set after the whole chain has been built, so this row passes only if
            // the renderers use the crop window as it stands when rendering starts. The maximum
            // corner, 1000 by 40, lies outside the frame and has to be clipped to 36 by 22.
            if (row.m_crop_window == nullptr)
                chain.m_frame->set_crop_window(AABB2u(Vector2u(20, 3), Vector2u(1000, 40)));

            EXPECT_EQ(IRendererController::TerminateRendering, chain.render());
            EXPECT_EQ(0, chain.m_sample_renderer_factory->get_outside_frame_count());

            for (std::size_t y = 0; y < 23; ++y)
            {
                for (std::size_t x = 0; x < 37; ++x)
                {
                    const bool inside = x >= row.m_min_x && x <= row.m_max_x && y >= row.m_min_y && y <= row.m_max_y;
                    // Two samples in each of two passes make 4 inside the window. The count is
                    // exact, so a tile rendered twice or skipped in one pass shows up here.
                    EXPECT_EQ(inside ? 4 : 0, chain.m_sample_renderer_factory->get_sample_count(x, y));

                    Color4f c;
                    chain.m_frame->image().get_pixel(x, y, c);
                    // Red and green hold the pixel's own position and alpha is 1, so a pixel
                    // written to the wrong place is caught. Blue is compared with itself, which
                    // leaves it free to vary with the sampling.
                    if (inside)
                        EXPECT_EQ(Color4f(static_cast<float>(x), static_cast<float>(y), c[2], 1.0f), c);
                    else EXPECT_EQ(Color4f(0.0f), c);
                }
            }

            // One sample renderer per thread.
            EXPECT_EQ(3, chain.m_sample_renderer_factory->get_renderer_count());
        }
    }

    TEST_CASE(Render_RaisesTheTiledFrameEventsAroundEveryPassAndTheTileEventsAroundEveryTile)
    {
        Chain chain(
            ParamArray().insert("resolution", "20 10").insert("tile_size", "8 8"),
            ParamArray().insert("rendering_threads", "2").insert("passes", "2"),
            1);

        chain.render();

        const std::vector<std::string> events = chain.m_tile_events.events();
        // 20 by 10 pixels in tiles of 8 make 3 by 2, so 6 tiles. Two threads mean two callbacks,
        // so a pass gives 2 frame begins, a begin and an end for each of 6 tiles, and 2 frame
        // ends: 16 events, and 32 for both passes. The fixed offsets below depend on this total,
        // hence the ASSERT.
        ASSERT_EQ(2 * (2 + 2 * 6 + 2), events.size());

        for (std::size_t pass = 0; pass < 2; ++pass)
        {
            const std::size_t first = pass * 16;

            // Every callback begins the pass before any tile and ends it after every tile.
            EXPECT_EQ("tiled_frame_begin", events[first]);
            EXPECT_EQ("tiled_frame_begin", events[first + 1]);
            EXPECT_EQ("tiled_frame_end", events[first + 14]);
            EXPECT_EQ("tiled_frame_end", events[first + 15]);

            // The 12 tile events of the pass, at offsets 2 to 13. Their order between tiles
            // depends on the threads, so they are searched and not compared with a fixed sequence.
            const std::vector<std::string> tile_events(events.begin() + first + 2, events.begin() + first + 14);

            for (std::size_t ty = 0; ty < 2; ++ty)
            {
                for (std::size_t tx = 0; tx < 3; ++tx)
                {
                    const std::string tile = std::to_string(tx) + " " + std::to_string(ty);
                    // Both positions start past the end, so a tile with no events also fails the
                    // check that its begin comes before its end.
                    std::size_t begin = tile_events.size(), end = tile_events.size(), begins = 0, ends = 0;

                    for (std::size_t i = 0; i < tile_events.size(); ++i)
                    {
                        if (tile_events[i] == "tile_begin " + tile) { begin = i; ++begins; }
                        if (tile_events[i] == "tile_end " + tile) { end = i; ++ends; }
                    }

                    EXPECT_EQ(1, begins);
                    EXPECT_EQ(1, ends);
                    EXPECT_TRUE(begin < end);
                }
            }
        }

        // The frame renderer releases its callbacks with itself.
        chain.m_frame_renderer.reset();
        EXPECT_EQ(2, chain.m_tile_events.count("released"));
    }

    TEST_CASE(Render_GivesTheSameBitsAtAnyThreadCountAndTileOrder)
    {
        // The rows vary thread count and tile order together. The last one repeats the second,
        // since four threads can finish the same random order differently from run to run.
        struct Row
        {
            const char*     m_threads;
            const char*     m_ordering;
        };

        const Row rows[] =
        {
            { "1", "linear" },
            { "4", "random" },
            { "3", "hilbert" },
            { "2", "spiral" },
            { "4", "random" }
        };

        std::vector<Color4f> reference;

        for (const Row& row : rows)
        {
            // Noise seed, samples and passes stay the same for all rows, so any difference in the
            // image comes from scheduling. This is the one test that uses the permanent
            // framebuffers.
            Chain chain(
                ParamArray().insert("resolution", "45 31").insert("tile_size", "8 8").insert("noise_seed", "17"),
                ParamArray().insert("rendering_threads", row.m_threads).insert("tile_ordering", row.m_ordering).insert("passes", "2"),
                3,
                true);

            chain.render();

            const std::vector<Color4f> image = rendering_test::read_image(*chain.m_frame);

            // The single-threaded linear render of the first row becomes the reference for the
            // other four.
            if (reference.empty())
                reference = image;
            else
            {
                ASSERT_EQ(reference.size(), image.size());
                // Compares bytes, not values, because a float comparison would take 0 and -0 for
                // equal. Even a change in the order in which samples are summed could alter the
                // last bits and fail this.
                EXPECT_EQ(0, std::memcmp(reference.data(), image.data(), image.size() * sizeof(Color4f)));
            }
        }
    }

    TEST_CASE(Render_GivesOtherSamplesForAnotherNoiseSeed)
    {
        std::vector<Color4f> images[2];

        for (int i = 0; i < 2; ++i)
        {
            Chain chain(
                ParamArray().insert("resolution", "16 16").insert("tile_size", "8 8").insert("noise_seed", i == 0 ? "1" : "2"),
                ParamArray().insert("rendering_threads", "2"),
                1);
            chain.render();
            images[i] = rendering_test::read_image(*chain.m_frame);
        }

        // One differing bit is enough. Red, green and alpha are fixed by the pixel's position, so
        // the difference has to come from blue.
        EXPECT_NEQ(0, std::memcmp(images[0].data(), images[1].data(), images[0].size() * sizeof(Color4f)));
    }

    TEST_CASE(Render_AnnouncesEachPassOnlyWhenThereAreSeveral)
    {
        struct Row
        {
            const char*     m_passes;
            const char*     m_expected;
        };

        const Row rows[] =
        {
            { "1", "" },
            { "3", "info: --- beginning rendering pass 1 ---\n"
                   "info: --- beginning rendering pass 2 ---\n"
                   "info: --- beginning rendering pass 3 ---\n" }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Frame> frame = rendering_test::create_frame("16 16", "8 8");
            ScriptedChain chain;
            auto_release_ptr<IFrameRenderer> frame_renderer = chain.create(*frame, ParamArray().insert("passes", row.m_passes));

            // Capturing starts after the renderer has been created, so the text compared below
            // comes from rendering alone. The comparison covers the whole text, so any further
            // message would fail it.
            const CapturedGlobalLog log;
            frame_renderer->render();
            frame_renderer->stop_rendering();

            EXPECT_EQ(row.m_expected, log.text());
        }
    }

    TEST_CASE(Render_WithDenoisingOn_AnnouncesItWhenThereAreSeveralPassesAndShowsEveryTileToOneCallback)
    {
        struct Row
        {
            const char*     m_denoiser;
            const char*     m_passes;
            bool            m_announced;
        };

        const Row rows[] =
        {
            { "on",  "1", false },
            { "on",  "3", true },
            { "off", "3", false }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Frame> frame =
                rendering_test::create_frame("20 10", "8 8", ParamArray().insert("denoiser", row.m_denoiser));
            ScriptedChain chain;
            auto_release_ptr<IFrameRenderer> frame_renderer =
                chain.create(*frame, ParamArray().insert("passes", row.m_passes).insert("rendering_threads", "2"));

            const CapturedGlobalLog log;
            frame_renderer->render();
            frame_renderer->stop_rendering();

            EXPECT_EQ(row.m_announced, log.contains("info: --- beginning denoising pass ---\n"));

            // After the last pass, every tile begins, row after row, and ends once denoised.
            const std::vector<std::string> events = chain.m_tile_events.events();
            // Walks back to one past the last "tiled_frame_end", so that what follows is the
            // denoising part. If there were no such event the index would reach 0 and the whole
            // log would be compared.
            std::size_t last_pass_end = events.size();
            while (last_pass_end > 0 && events[last_pass_end - 1] != "tiled_frame_end")
                --last_pass_end;

            std::vector<std::string> expected;
            if (std::string(row.m_denoiser) == "on")
            {
                // The full sequence is 6 begins in row order, then 6 ends in the same order. Each
                // tile appears once although two threads give two callbacks, which shows that a
                // single callback gets the denoised tiles.
                for (const char* event : { "tile_begin", "tile_end" })
                {
                    for (const char* tile : { "0 0", "1 0", "2 0", "0 1", "1 1", "2 1" })
                        expected.push_back(std::string(event) + " " + tile);
                }
            }

            // With the denoiser off the expected list stays empty, so the log has to end with the
            // last "tiled_frame_end".
            EXPECT_EQ(expected, std::vector<std::string>(events.begin() + last_pass_end, events.end()));
        }
    }

    TEST_CASE(Render_WaitsForEveryPass)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("24 8", "8 8");
        ScriptedChain chain;
        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame, ParamArray().insert("passes", "3").insert("rendering_threads", "2"));

        frame_renderer->render();

        // 24 by 8 pixels make 3 tiles, and 3 passes make 9 entries. They are counted straight
        // after render(), with no stop or poll, so render() itself has to block until the last
        // pass is done.
        EXPECT_EQ(9, chain.m_script.m_log.events().size());
        EXPECT_FALSE(frame_renderer->is_rendering());
    }

    TEST_CASE(Constructor_GivenUnknownTileOrdering_ReportsItAndUsesHilbert)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("16 16", "8 8");
        ScriptedChain chain;

        // Capturing starts before the renderer is created, because the constructor is what reports
        // the bad value.
        const CapturedGlobalLog log;
        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame, ParamArray().insert("tile_ordering", "Spiral").insert("rendering_threads", "2"));
        frame_renderer->print_settings();

        // "Spiral" differs from a known ordering only in its capital letter, so names are matched
        // by case. The settings show that the fallback was really stored, and the pass count of 1
        // is the default, as none was given.
        EXPECT_EQ(
            "error: invalid value \"Spiral\" for parameter \"tile_ordering\", using default value \"hilbert\".\n"
            "info: generic frame renderer settings:\n"
            "info:   spectrum mode                 rgb\n"
            "info:   sampling mode                 qmc\n"
            "info:   rendering threads             2\n"
            "info:   tile ordering                 hilbert\n"
            "info:   passes                        1\n",
            log.text());
    }

    TEST_CASE(Render_GivenFailingTileJob_EndsTheRenderAsAbortedWithoutFurtherPasses)
    {
        struct Row
        {
            bool            m_standard_exception;
            const char*     m_message;
        };

        const Row rows[] =
        {
            { true,     "job was terminated (scripted failure)." },
            { false,    "job was terminated (unknown exception)." }
        };

        for (const Row& row : rows)
        {
            FrameWithAOV frame(ParamArray().insert("resolution", "24 16").insert("tile_size", "8 8"));
            ScriptedChain chain;
            // Tile 1 0 is the middle one in the top row of 3 by 2 tiles, so the failure falls
            // among tiles that render normally.
            chain.m_script.m_throw_x = 1;
            chain.m_script.m_throw_y = 0;
            chain.m_script.m_throw_standard = row.m_standard_exception;

            auto_release_ptr<IFrameRenderer> frame_renderer =
                chain.create(*frame.m_frame, ParamArray().insert("passes", "3").insert("rendering_threads", "2"));

            const CapturedGlobalLog log;
            frame_renderer->start_rendering();

            // The failure is seen however soon the pass manager is done.
            EXPECT_EQ(IRendererController::AbortRendering, poll(*frame_renderer));
            // An aborted render still counts as rendering until the caller ends it. This lets
            // poll() reach the controller's status and report the abort.
            EXPECT_TRUE(frame_renderer->is_rendering());

            frame_renderer->terminate_rendering();
            EXPECT_FALSE(frame_renderer->is_rendering());

            EXPECT_TRUE(log.contains(row.m_message));
            EXPECT_TRUE(log.contains("error: a tile failed to render; rendering stops.\n"));

            // One pass only, ended for every callback, and nothing post-processed.
            const std::vector<std::string> events = chain.m_tile_events.events();
            // Two threads give two callbacks, so 2 begins stand for a single pass of the 3 asked
            // for. The matching 2 ends show that the failed pass was still closed for both
            // callbacks.
            EXPECT_EQ(2, filter(events, "tiled_frame_begin").size());
            EXPECT_EQ(2, filter(events, "tiled_frame_end").size());
            EXPECT_EQ(0, PostProcessCountingAOV::s_post_process_count.load());

            // A standard exception still ends the failed tile's events.
            EXPECT_EQ(row.m_standard_exception ? 1 : 0, chain.m_tile_events.count("tile_end 1 0"));
        }
    }

    TEST_CASE(Render_GivenAPassManagerStepThatThrows_EndsTheRenderAsAbortedAndKeepsTheProcessAlive)
    {
        // Throws before the given pass begins, with a standard exception or an int.
        struct ThrowingPassCallback
          : public IPassCallback
        {
            // Counted from 0, so 1 lets the first pass run and throws before the second.
            std::size_t m_failing_pass;
            bool        m_standard;
            std::size_t m_pass = 0;

            ThrowingPassCallback(const std::size_t failing_pass, const bool standard)
              : m_failing_pass(failing_pass)
              , m_standard(standard)
            {
            }

            // Does nothing because the callback lives on the test's stack and must not be deleted
            // by whoever releases it.
            void release() override {}

            void on_pass_begin(const Frame&, JobQueue&, IAbortSwitch&) override
            {
                // The counter goes up on each call, whether or not the call throws.
                if (m_pass++ == m_failing_pass)
                {
                    if (m_standard)
                        throw std::runtime_error("checkpoint disk full");
                    // An int does not derive from std::exception, so it reaches only a catch-all
                    // handler and is reported as an unknown exception.
                    throw 7;
                }
            }

            void on_pass_end(const Frame&, JobQueue&, IAbortSwitch&) override {}
        };

        struct Row
        {
            std::size_t     m_failing_pass;
            bool            m_standard;
            const char*     m_message;
        };

        const Row rows[] =
        {
            { 0, true,  "error: a rendering pass failed (checkpoint disk full); rendering stops.\n" },
            { 1, false, "error: a rendering pass failed (unknown exception); rendering stops.\n" }
        };

        for (const Row& row : rows)
        {
            FrameWithAOV frame(ParamArray().insert("resolution", "16 16").insert("tile_size", "8 8"));
            ScriptedChain chain;
            ThrowingPassCallback pass_callback(row.m_failing_pass, row.m_standard);

            auto_release_ptr<IFrameRenderer> frame_renderer =
                chain.create(*frame.m_frame, ParamArray().insert("passes", "3").insert("rendering_threads", "2"), &pass_callback);

            const CapturedGlobalLog log;
            frame_renderer->start_rendering();

            EXPECT_EQ(IRendererController::AbortRendering, poll(*frame_renderer));
            EXPECT_TRUE(frame_renderer->is_rendering());

            frame_renderer->terminate_rendering();
            EXPECT_FALSE(frame_renderer->is_rendering());

            EXPECT_TRUE(log.contains(row.m_message));
            // The 16 by 16 frame has 4 tiles, so failing before pass 0 leaves no tile rendered,
            // and failing before pass 1 leaves the 4 tiles of the pass before it.
            EXPECT_EQ(row.m_failing_pass * 4, chain.m_script.m_log.events().size());
            EXPECT_EQ(0, PostProcessCountingAOV::s_post_process_count.load());
        }
    }

    TEST_CASE(StartRendering_AfterAFailedRender_RendersTheFrameAgain)
    {
        FrameWithAOV frame(ParamArray().insert("resolution", "24 16").insert("tile_size", "8 8"));
        ScriptedChain chain;
        chain.m_script.m_throw_x = 2;
        chain.m_script.m_throw_y = 1;
        // Limits the failure to one throw. Without it the second render would fail at the same
        // tile.
        chain.m_script.m_throw_once = true;

        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame.m_frame, ParamArray().insert("passes", "2").insert("rendering_threads", "2"));

        {
            // The block confines log capturing to the render that is meant to fail.
            const CapturedGlobalLog log;
            frame_renderer->start_rendering();
            EXPECT_EQ(IRendererController::AbortRendering, poll(*frame_renderer));
            frame_renderer->terminate_rendering();
        }

        frame_renderer->start_rendering();
        // The abort status of the first render has to be cleared by the new start. If it lingered,
        // poll() would report an abort at once.
        EXPECT_EQ(IRendererController::ContinueRendering, frame_renderer->get_renderer_controller()->get_status());
        EXPECT_EQ(IRendererController::TerminateRendering, poll(*frame_renderer));
        frame_renderer->terminate_rendering();

        // The failed render adds nothing and the second adds one for its two passes together, so
        // the count is 1.
        EXPECT_EQ(1, PostProcessCountingAOV::s_post_process_count.load());
    }

    TEST_CASE(StopRendering_DuringAPass_EndsThePassAndSkipsTheRest)
    {
        FrameWithAOV frame(ParamArray().insert("resolution", "64 64").insert("tile_size", "8 8"));
        ScriptedChain chain;
        // Tiles wait for the abort, so the first pass can't finish by itself before
        // stop_rendering() is called.
        chain.m_script.m_wait_for_abort = true;

        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame.m_frame, ParamArray().insert("passes", "4").insert("rendering_threads", "2"));

        frame_renderer->start_rendering();
        EXPECT_TRUE(frame_renderer->is_rendering());
        // Waits until a tile renderer has been entered, so that the stop lands inside a pass and
        // not before its first tile.
        ASSERT_TRUE(test_genericframerenderer::wait_for(chain.m_script.m_entered));

        frame_renderer->stop_rendering();

        EXPECT_FALSE(frame_renderer->is_rendering());

        const std::vector<std::string> events = chain.m_tile_events.events();
        EXPECT_EQ(2, filter(events, "tiled_frame_begin").size());
        EXPECT_EQ(2, filter(events, "tiled_frame_end").size());
        EXPECT_EQ("tiled_frame_end", events.back());
        // The frame has 8 by 8 tiles, so fewer than 64 entries mean that the pass was cut short.
        // The events above show that it was nevertheless closed for both callbacks.
        EXPECT_TRUE(chain.m_script.m_log.events().size() < 64);
        EXPECT_EQ(0, PostProcessCountingAOV::s_post_process_count.load());
    }

    TEST_CASE(Render_PostProcessesTheAOVsAfterTheLastPass)
    {
        FrameWithAOV frame(ParamArray().insert("resolution", "16 16").insert("tile_size", "8 8"));
        ScriptedChain chain;

        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame.m_frame, ParamArray().insert("passes", "3"));
        frame_renderer->render();

        // Three passes give one call, so post-processing belongs to the render and not to the
        // pass. The count is read right after render(), which therefore has to include it.
        EXPECT_EQ(1, PostProcessCountingAOV::s_post_process_count.load());
    }

    TEST_CASE(StartRendering_SeedsEachPassFromTheNoiseSeedAndThePassOnly)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("8 8", "8 8", ParamArray().insert("noise_seed", "5"));
        ScriptedChain chain;
        auto_release_ptr<IFrameRenderer> frame_renderer = chain.create(*frame, ParamArray().insert("passes", "2"));

        // The same renderer is started twice. A pass number that ran on across starts would give
        // another hash the second time.
        for (int start = 0; start < 2; ++start)
        {
            frame_renderer->render();
            frame_renderer->stop_rendering();

            // The script keeps the hash of the last pass, which has index 1 when there are two.
            // The noise seed 5 is hashed, the pass index added, and the sum hashed again.
            EXPECT_EQ(hash_uint32(hash_uint32(5) + 1), chain.m_script.m_last_pass_hash.load());
        }
    }

    TEST_CASE(StartRendering_ShufflesTheFirstPassTheSameWayAtEveryStart)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("64 64", "8 8");
        ScriptedChain chain;
        // With a single thread the tiles are rendered in the order in which they were queued, so
        // the log shows the shuffled order itself.
        auto_release_ptr<IFrameRenderer> frame_renderer =
            chain.create(*frame, ParamArray().insert("tile_ordering", "random").insert("rendering_threads", "1"));

        frame_renderer->render();
        frame_renderer->stop_rendering();
        const std::vector<std::string> first = chain.m_script.m_log.events();

        frame_renderer->render();
        frame_renderer->stop_rendering();
        const std::vector<std::string> both = chain.m_script.m_log.events();

        // The script's log is not cleared between renders, so it holds 64 tiles from each. The
        // second half has to match the first, which fails if the shuffle carries its random state
        // over from one start to the next.
        ASSERT_EQ(128, both.size());
        EXPECT_EQ(first, std::vector<std::string>(both.begin() + 64, both.end()));
    }
}
