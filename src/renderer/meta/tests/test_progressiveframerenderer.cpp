/*
 * Tests the progressive frame renderer on its own and inside a complete master render. The
 * isolated cases build a Chain, which places the renderer on a 16x12 frame above a scripted sample
 * renderer, so colours and sample counts are known beforehand; they drive it through run() and
 * then look at pixels, the shared sample count or the collected log. The MasterRenderer cases use
 * real scenes, with a StopAfterController polled for the time at which to abort. Limits come in as
 * parameters, so a case without a sample or time limit has to stop the render itself.
 */
#include "renderer/kernel/rendering/generic/genericsamplegenerator.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_progressiveframerenderer
{
    using namespace foundation;
    using namespace renderer;

    // Ends the render with AbortRendering once a time has passed: the watchdog of a
    // render that should end by itself, or the stop of an unlimited one.
    class StopAfterController
      : public DefaultRendererController
    {
      public:
        // The deadline counts from construction, at a million timer ticks per second: 0.3 seconds
        // puts m_end 300000 ticks after the reading taken here.
        explicit StopAfterController(const double seconds)
          : m_end(m_timer.read() + static_cast<std::uint64_t>(seconds * 1.0e6))
        {
        }

        // Keeps no state between polls; the answer comes from comparing the clock with the fixed
        // deadline, so polling often or rarely does not shift the end.
        Status get_status() const override
        {
            return m_timer.read() >= m_end ? AbortRendering : ContinueRendering;
        }

      private:
        // Has to stay declared before m_end: members are initialized in declaration order, and the
        // initializer of m_end reads this timer.
        DefaultWallclockTimer   m_timer;
        const std::uint64_t     m_end;
    };

    // Far above what the limited renders here should need. If one fails to end by itself, the
    // controller aborts it and the case fails on its status instead of hanging the test run.
    const double WatchdogSeconds = 60.0;

    // Renders a whole project under a StopAfterController and returns the status and time. The log
    // text is copied out when the caller passes a string; null means that it is dropped.
    MasterRenderer::RenderingResult render(
        Project&                project,
        const ParamArray&       params,
        const double            stop_after = WatchdogSeconds,
        std::string*            log = nullptr)
    {
        const SearchPaths search_paths;
        MasterRenderer master(project, params, search_paths);
        // Created after the master renderer, so that the time spent constructing the latter is not
        // taken from stop_after.
        StopAfterController controller(stop_after);

        MasterRenderer::RenderingResult result;
        // logged() returns the captured text, so the rendering result has to leave the lambda
        // through the captured variable.
        const std::string text = global_log_test::logged([&]() { result = master.render(controller); });

        if (log != nullptr)
            *log = text;

        return result;
    }

    // Sets neither a sample limit nor a time limit: a render with these parameters alone runs
    // until its controller aborts it. Cases that should succeed add a limit under
    // "progressive_frame_renderer".
    ParamArray progressive_params(const char* thread_count = "2")
    {
        return
            ParamArray()
                .insert("lighting_engine", "pt")
                .insert("sample_renderer", "generic")
                .insert("sample_generator", "generic")
                .insert("frame_renderer", "progressive")
                .insert("rendering_threads", thread_count)
                .insert("spectrum_mode", "rgb")
                .insert("sampling_mode", "qmc");
    }

    // Sample renderers that give a constant colour, a NaN, or throw.
    enum class SampleKind { Constant, NaN, Throw };

    // Gives out renderers that all follow the same script and add to one counter. They refer back
    // to this factory, so it must outlive them.
    class ScriptedSampleRendererFactory
      : public ISampleRendererFactory
    {
      public:
        explicit ScriptedSampleRendererFactory(const SampleKind kind)
          : m_kind(kind)
        {
        }

        // The factory is made with new and held by an auto_release_ptr, which ends its life
        // through release(); nothing else may delete it.
        void release() override
        {
            delete this;
        }

        // The thread index is of no use here, as the renderers differ in nothing and keep no data
        // of their own beyond the back reference.
        ISampleRenderer* create(const std::size_t thread_index) override
        {
            return new Renderer(*this);
        }

        // The total is final only when rendering has ended; while jobs run, it is a snapshot.
        std::uint64_t get_sample_count() const
        {
            return m_sample_count.load();
        }

      private:
        struct Renderer
          : public ISampleRenderer
        {
            // Reaches both the script to follow and the shared counter, which is why the renderer
            // needs a non-const factory.
            ScriptedSampleRendererFactory& m_factory;

            explicit Renderer(ScriptedSampleRendererFactory& factory)
              : m_factory(factory)
            {
            }

            void release() override { delete this; }
            void print_settings() const override {}

            void render_sample(
                SamplingContext&            sampling_context,
                const PixelContext&         pixel_context,
                const Vector2d&             image_point,
                AOVAccumulatorContainer&    aov_accumulators,
                ShadingResult&              shading_result) override
            {
                // Counted before the switch, so a sample that then throws or gives NaN is part of
                // the total as well.
                ++m_factory.m_sample_count;

                switch (m_factory.m_kind)
                {
                  case SampleKind::Constant:
                    // Three different values, all exact in binary floating point, so swapped
                    // channels would show and a pixel can be compared without a tolerance.
                    shading_result.m_main = Color4f(0.25f, 0.5f, 0.75f, 1.0f);
                    break;

                  case SampleKind::NaN:
                    // The single-value constructor fills all four channels, alpha included, so no
                    // part of the sample is usable.
                    shading_result.m_main = Color4f(std::numeric_limits<float>::quiet_NaN());
                    break;

                  case SampleKind::Throw:
                    // The exception leaves render_sample on a rendering thread. Its text is looked
                    // up in the log later, so the two strings must agree.
                    throw std::runtime_error("the sample renderer failed");
                }
            }

            StatisticsVector get_statistics() const override
            {
                return StatisticsVector();
            }
        };

        const SampleKind            m_kind;
        // Atomic because renderers on several threads increment it at once; a plain integer could
        // lose counts and break the exact comparisons with 12 and 0.
        std::atomic<std::uint64_t>  m_sample_count{0};
    };

    // A progressive frame renderer over the generic sample generator and a scripted
    // sample renderer, on a project holding only a frame.
    struct Chain
    {
        // The order of these members matters. They are destroyed from last to first, so the
        // generator factory goes before the sample renderer factory and the project whose objects
        // it was given.
        auto_release_ptr<Project>                           m_project;
        auto_release_ptr<ScriptedSampleRendererFactory>     m_sample_renderer_factory;
        std::unique_ptr<GenericSampleGeneratorFactory>      m_generator_factory;
        auto_release_ptr<IFrameRenderer>                    m_frame_renderer;
        // Holds the text of the construction followed by that of each run(), in order, so a search
        // covers the whole life of the chain.
        std::string                                         m_log;

        // Builds from the bottom up: frame, sample renderer factory, generator factory, frame
        // renderer. The callback factory is optional and stays owned by the caller.
        Chain(
            const SampleKind                    kind,
            const ParamArray&                   params,
            const ParamArray&                   frame_params = ParamArray(),
            ITileCallbackFactory*               callback_factory = nullptr)
          : m_project(ProjectFactory::create("project"))
          , m_sample_renderer_factory(new ScriptedSampleRendererFactory(kind))
        {
            // Tiles of 8x8 on a 16x12 frame give 2x2 tiles, the lower row being cut to 4 pixels in
            // height, so partial tiles are covered too.
            m_project->set_frame(rendering_test::create_frame("16 12", "8 8", frame_params));

            // Works on a copy, so the caller gives just the limits under test. The same set then
            // goes to both factories, which keeps their modes and thread count in agreement.
            ParamArray all = params;
            all.insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc").insert("rendering_threads", "4");

            // Receives a plain pointer to the sample renderer factory, whose ownership stays with
            // the chain.
            m_generator_factory.reset(
                new GenericSampleGeneratorFactory(*m_project->get_frame(), m_sample_renderer_factory.get(), all));

            // Creation is captured along with the settings, because messages about refused
            // parameter values are searched for in m_log by cases that never render.
            m_log += global_log_test::logged([&]()
            {
                m_frame_renderer.reset(
                    ProgressiveFrameRendererFactory::create(*m_project, m_generator_factory.get(), callback_factory, all));
                m_frame_renderer->print_settings();
            });
        }

        // Ends the frame renderer first, while the factories, the project and the log string are
        // all still alive.
        ~Chain()
        {
            m_frame_renderer.reset();
        }

        // Log text is appended once the action has returned, so code inside the action cannot yet
        // find its own messages in m_log.
        void run(const std::function<void(IFrameRenderer&)>& action)
        {
            m_log += global_log_test::logged([&]() { action(*m_frame_renderer); });
        }

        // Renders until the frame renderer ends by itself, then finishes the frame.
        void render_to_end()
        {
            // render() blocks, so the chain needs a limit among its parameters; the cases that
            // come through here give "max_average_spp".
            run([&](IFrameRenderer& r) { r.render(); r.terminate_rendering(); });
        }

        // Row by row from the top: pixel (x, y) is at index y * 16 + x, with 192 entries in all.
        std::vector<Color4f> pixels() const
        {
            return rendering_test::read_image(*m_project->get_frame());
        }
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_Progressive_ProgressiveFrameRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_progressiveframerenderer;

    // The bounds of the crop window are inclusive: x from 4 to 6 and y from 5 to 6 make 3 x 2 = 6
    // pixels, and 2 samples for each give 12.
    TEST_CASE(Render_GivenA3By2CropWindowAnd2SamplesPerPixel_Renders12Samples)
    {
        Chain chain(
            SampleKind::Constant,
            ParamArray().insert("max_average_spp", "2"),
            ParamArray().insert("crop_window", "4 5 6 6"));

        chain.render_to_end();

        EXPECT_EQ(12, chain.m_sample_renderer_factory->get_sample_count());

        const std::vector<Color4f> pixels = chain.pixels();
        for (std::size_t y = 0; y < 12; ++y)
        {
            for (std::size_t x = 0; x < 16; ++x)
            {
                // Checks the whole frame, since samples that land outside the window or pixels
                // left unlit inside it would not change the count of 12.
                const bool inside = x >= 4 && x <= 6 && y >= 5 && y <= 6;
                EXPECT_EQ(inside ? Color4f(0.25f, 0.5f, 0.75f, 1.0f) : Color4f(0.0f), pixels[y * 16 + x]);
            }
        }
    }

    TEST_CASE(Render_GivenZeroSamplesPerPixel_EndsAtOnceAndDevelopsAnEmptyBuffer)
    {
        Chain chain(SampleKind::Constant, ParamArray().insert("max_average_spp", "0"));

        // Fills the 2x2 tiles with a value that no sample gives. Black pixels at the end then
        // prove that the empty buffer was written to the frame, not that the frame was left
        // untouched.
        Image& image = chain.m_project->get_frame()->image();
        for (std::size_t ty = 0; ty < 2; ++ty)
            for (std::size_t tx = 0; tx < 2; ++tx)
                image.tile(tx, ty).clear(Color4f(7.0f));

        // The state is read between the two calls, to show that rendering had already ended before
        // termination was asked for.
        chain.run([&](IFrameRenderer& r) { r.render(); EXPECT_FALSE(r.is_rendering()); r.terminate_rendering(); });

        EXPECT_EQ(0, chain.m_sample_renderer_factory->get_sample_count());
        EXPECT_EQ(std::vector<Color4f>(16 * 12, Color4f(0.0f)), chain.pixels());
    }

    // Invalid samples must use up the budget although they are not stored; if they did not, the
    // limited render would wait for samples that never come.
    TEST_CASE(Render_GivenOnlyInvalidSamples_EndsWithItsBudgetAndWhenStopped)
    {
        Chain limited(SampleKind::NaN, ParamArray().insert("max_average_spp", "4"));
        limited.render_to_end();
        // The budget is 16 x 12 x 4 = 768 samples, enough to go past the warnings given one by one
        // and reach the message that silences the rest.
        EXPECT_TRUE(limited.m_log.find("warning: more invalid samples found, omitting warning messages for brevity.") != std::string::npos);

        // Unlimited: stopping returns although no sample was ever stored.
        Chain unlimited(SampleKind::NaN, ParamArray());
        // Uses start_rendering(), which returns while the jobs go on; render() would block here,
        // as nothing limits this chain.
        unlimited.run([&](IFrameRenderer& r)
        {
            r.start_rendering();
            EXPECT_TRUE(r.is_rendering());
            r.terminate_rendering();
            EXPECT_FALSE(r.is_rendering());
        });
        EXPECT_EQ(std::vector<Color4f>(16 * 12, Color4f(0.0f)), unlimited.pixels());
    }

    // A failing job does not stop the renderer. It reports the failure through its own controller,
    // and the owner, on seeing AbortRendering, has to call terminate_rendering().
    TEST_CASE(Render_WhenAJobThrows_ReportsAbortRenderingAndGoesOnRenderingUntilTerminated)
    {
        Chain chain(SampleKind::Throw, ParamArray());

        chain.run([&](IFrameRenderer& r)
        {
            r.start_rendering();

            // Polled as the render device polls it.
            DefaultWallclockTimer timer;
            // Sixty seconds in timer ticks. It bounds the loop below, which would otherwise spin
            // forever if the failure were never reported.
            const std::uint64_t end = timer.read() + 60000000;
            while (r.get_renderer_controller()->get_status() != IRendererController::AbortRendering && timer.read() < end)
                foundation::sleep(1);

            // Asked again because the loop also ends on the timeout, and the two ways out must be
            // told apart.
            EXPECT_EQ(IRendererController::AbortRendering, r.get_renderer_controller()->get_status());
            EXPECT_TRUE(r.is_rendering());

            r.terminate_rendering();
        });

        // Read after run() has returned, when the job's message has been added to the chain's log.
        EXPECT_TRUE(chain.m_log.find("job was terminated (the sample renderer failed).") != std::string::npos);
    }

    // Construction alone fills the log with errors and settings, so no chain here is rendered.
    TEST_CASE(PrintSettings_ShowsUnlimitedLimitsAndRefusesMaxFpsAtOrBelowZero)
    {
        const Chain defaults(SampleKind::Constant, ParamArray());
        EXPECT_EQ(std::string(), global_log_test::problems(defaults.m_log));
        EXPECT_TRUE(defaults.m_log.find("  max average samples per pixel unlimited\n") != std::string::npos);
        EXPECT_TRUE(defaults.m_log.find("  time limit                    unlimited\n") != std::string::npos);
        EXPECT_TRUE(defaults.m_log.find("  max fps                       30.000000\n") != std::string::npos);

        // Infinity is refused along with zero and negative rates, and in each case the default of
        // 30 both appears in the error and takes effect in the settings.
        for (const char* value : { "0", "-5", "inf" })
        {
            const Chain chain(SampleKind::Constant, ParamArray().insert("max_fps", value));
            EXPECT_TRUE(
                chain.m_log.find(
                    std::string("error: invalid value \"") + value +
                    "\" for parameter \"max_fps\"; continuing using value \"30\".\n") != std::string::npos);
            EXPECT_TRUE(chain.m_log.find("  max fps                       30.000000\n") != std::string::npos);
        }

        // The time limit is given in seconds but printed in larger units: 90 becomes 1 minute 30.0
        // seconds.
        const Chain limited(SampleKind::Constant, ParamArray().insert("max_average_spp", "16").insert("time_limit", "90"));
        EXPECT_TRUE(limited.m_log.find("  max average samples per pixel 16\n") != std::string::npos);
        EXPECT_TRUE(limited.m_log.find("  time limit                    1 minute 30.0 seconds\n") != std::string::npos);
    }

    TEST_CASE(PrintSettings_GivenLimitsThatDoNotConvert_SaysTheyStayUnlimited)
    {
        // Parameter name, refused value, then the settings line expected. A negative count is
        // refused just like a word.
        const char* rows[][3] =
        {
            { "max_average_spp",    "-1",       "  max average samples per pixel unlimited\n" },
            { "max_average_spp",    "many",     "  max average samples per pixel unlimited\n" },
            { "time_limit",         "soon",     "  time limit                    unlimited\n" }
        };

        for (const auto& row : rows)
        {
            const Chain chain(SampleKind::Constant, ParamArray().insert(row[0], row[1]));
            // Compares all the reported problems at once, so a second message about the same value
            // would fail the case too.
            EXPECT_EQ(
                std::string("error: invalid value \"") + row[1] + "\" for parameter \"" + row[0] +
                "\"; continuing using value \"unlimited\".\n",
                global_log_test::problems(chain.m_log));
            EXPECT_TRUE(chain.m_log.find(row[2]) != std::string::npos);
        }
    }

    TEST_CASE(Render_WithATileCallback_UpdatesTheDisplayAndFinishesTheFrame)
    {
        // Declared before the chain, as is the factory, so both are still there when the chain
        // releases its frame renderer.
        rendering_test::TileEventLog events;
        rendering_test::RecordingTileCallbackFactory callback_factory(events);

        Chain chain(SampleKind::Constant, ParamArray().insert("max_average_spp", "8"), ParamArray(), &callback_factory);
        chain.render_to_end();

        // The number of updates depends on how the display rate and the speed of the render fall
        // together, so one is the most that can be required.
        EXPECT_TRUE(events.count("progressive_frame_update") >= 1);

        // The mean of equal samples, within the rounding of their float sum.
        for (const Color4f& pixel : chain.pixels())
            EXPECT_FEQ_EPS(Color4f(0.25f, 0.5f, 0.75f, 1.0f), pixel, 1.0e-6f);
    }

    TEST_CASE(MasterRenderer_RendersTheInteractiveConfigurationOfEveryBuiltinProject)
    {
        for (auto create : { &CornellBoxProjectFactory::create, &DefaultProjectFactory::create })
        {
            auto_release_ptr<Project> project = create();
            project->set_frame(rendering_test::create_frame("24 16", "8 8", ParamArray().insert("camera", "camera")));

            // Takes in what the configuration inherits from its base. The limit of 4 samples is
            // added because the render must end by itself to count as a success.
            ParamArray params = project->configurations().get_by_name("interactive")->get_inherited_parameters();
            params.insert("rendering_threads", "2").insert_path("progressive_frame_renderer.max_average_spp", "4");

            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(*project, params).m_status);
        }
    }

    // Leaving out the generator must end in a reported failure. The watchdog still applies, so the
    // message is checked as well: an aborted render would also differ from Succeeded.
    TEST_CASE(MasterRenderer_GivenNoSampleGenerator_FailsWithTheMissingPart)
    {
        auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
        project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "camera")));

        ParamArray params = progressive_params();
        params.remove_path("sample_generator");

        std::string log;
        EXPECT_NEQ(MasterRenderer::RenderingResult::Succeeded, render(*project, params, WatchdogSeconds, &log).m_status);
        EXPECT_TRUE(log.find("error: cannot use the progressive frame renderer without a sample generator.\n") != std::string::npos);
    }

    TEST_CASE(MasterRenderer_GivenATimeLimitAndNoSampleLimit_EndsByItselfWithSuccess)
    {
        auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
        project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "camera")));

        ParamArray params = progressive_params();
        params.insert_path("progressive_frame_renderer.time_limit", "2");

        const MasterRenderer::RenderingResult result = render(*project, params);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_status);
        // The lower bound shows that the limit of 2 seconds was not cut short, the upper one that
        // the watchdog did not end the render.
        EXPECT_TRUE(result.m_render_time >= 2.0 && result.m_render_time < WatchdogSeconds);
    }

    TEST_CASE(MasterRenderer_StoppingAnUnlimitedRenderReturns)
    {
        // The default project has no light: nothing reaches the camera.
        for (auto create : { &CornellBoxProjectFactory::create, &DefaultProjectFactory::create })
        {
            auto_release_ptr<Project> project = create();
            project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "camera")));

            // Nothing limits this render, so it ends by the controller after 0.3 seconds and has
            // to report Aborted, not Succeeded.
            EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, render(*project, progressive_params(), 0.3).m_status);

            // Renders the same project again, which shows that an aborted render leaves it usable.
            ParamArray limited = progressive_params();
            limited.insert_path("progressive_frame_renderer.max_average_spp", "2");
            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(*project, limited).m_status);
        }
    }

    // Both renders get the same size, sample count and lighting settings, so the frame renderer is
    // what differs between them.
    TEST_CASE(MasterRenderer_ProgressiveCornellBoxMatchesTheTiledOneInEveryWallRegion)
    {
        using cornell_box_test::CornellBoxRender;
        using cornell_box_test::Region;

        const std::size_t Size = 48;
        const CornellBoxRender tiled(Size, 64, "auto");
        const CornellBoxRender progressive(Size, 64, "auto", nullptr, nullptr, ParamArray(), CornellBoxRender::Progressive);
        // Stops the case if either render failed, because comparing an unfinished image would only
        // give misleading differences.
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, tiled.m_result.m_status);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, progressive.m_result.m_status);

        // Every region is lit; the pixels' differences cancel its shading.
        const std::vector<Region> regions =
        {
            { "left wall",  0.04, 0.30, 0.14, 0.60 },
            { "right wall", 0.86, 0.30, 0.96, 0.60 },
            { "back wall",  0.40, 0.25, 0.60, 0.40 },
            { "floor",      0.10, 0.90, 0.30, 0.97 },
            { "ceiling",    0.20, 0.03, 0.40, 0.08 }
        };

        // The predicate accepts each region, so none is skipped. The result is a text of the
        // disagreements, and an empty one means that the images match.
        EXPECT_EQ(std::string(), cornell_box_test::disagreements(tiled, progressive, regions, 0.0, [](const Region&) { return true; }));
    }
}
