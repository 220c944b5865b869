#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/tilecallbackbase.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/searchpaths.h"

#include <atomic>
#include <cstddef>

namespace benchmark_progressiveframerenderer
{
    using namespace renderer;

    // Counts the progressive frame updates that reach the display.
    class DisplayCounter
      : public TileCallbackBase
      , public ITileCallbackFactory
    {
      public:
        std::atomic<std::size_t> m_update_count{0};

        void release() override {}
        ITileCallback* create() override { return this; }

        void on_progressive_frame_update(const Frame* frame) override
        {
            ++m_update_count;
        }
    };

    // Ends the render once the display has been updated that many times.
    class UntilUpdates
      : public DefaultRendererController
    {
      public:
        UntilUpdates(const DisplayCounter& counter, const std::size_t count)
          : m_counter(counter)
          , m_count(count)
        {
        }

        Status get_status() const override
        {
            return m_counter.m_update_count.load() >= m_count ? TerminateRendering : ContinueRendering;
        }

      private:
        const DisplayCounter&   m_counter;
        const std::size_t       m_count;
    };

    // An unlimited progressive render of the Cornell box at 512 x 512 on all cores,
    // until the display was updated that many times at "max_fps" 30.
    void render_until_updates(const std::size_t update_count)
    {
        foundation::auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
        project->set_frame(rendering_test::create_frame("512 512", "64 64", ParamArray().insert("camera", "camera")));

        ParamArray params;
        params
            .insert("lighting_engine", "pt")
            .insert("sample_renderer", "generic")
            .insert("sample_generator", "generic")
            .insert("frame_renderer", "progressive")
            .insert("rendering_threads", "auto")
            .insert("spectrum_mode", "rgb")
            .insert("sampling_mode", "qmc")
            .insert_path("pt.max_bounces", "8")
            .insert_path("progressive_frame_renderer.max_fps", "30");

        DisplayCounter counter;
        const foundation::SearchPaths search_paths;
        MasterRenderer master(*project, params, search_paths, static_cast<ITileCallbackFactory*>(&counter));
        UntilUpdates controller(counter, update_count);
        global_log_test::logged([&]() { master.render(controller); });
    }
}

// The built-in Cornell box at 512 x 512 pixels, one sample per pixel and 8 bounces
// (262,144 samples a call), progressive against tiled: samples per second are 262,144
// times the calls per second. The display cases time an unlimited progressive render
// until its first displayed image, and until ten display updates at "max_fps" 30 (the
// update rate is ten over the call's time, less the time to the first image).
BENCHMARK_SUITE(Renderer_Kernel_Rendering_Progressive_ProgressiveFrameRenderer)
{
    using renderer::cornell_box_test::CornellBoxRender;
    using namespace benchmark_progressiveframerenderer;

    BENCHMARK_CASE(Progressive_512x512_1Sample_8Bounces_SingleThread)
    {
        const CornellBoxRender render(512, 1, "1", nullptr, nullptr, ParamArray(), CornellBoxRender::Progressive);
    }

    BENCHMARK_CASE(Tiled_512x512_1Sample_8Bounces_SingleThread)
    {
        const CornellBoxRender render(512, 1, "1");
    }

    BENCHMARK_CASE(Progressive_512x512_1Sample_8Bounces_AllCores)
    {
        const CornellBoxRender render(512, 1, "auto", nullptr, nullptr, ParamArray(), CornellBoxRender::Progressive);
    }

    BENCHMARK_CASE(Tiled_512x512_1Sample_8Bounces_AllCores)
    {
        const CornellBoxRender render(512, 1, "auto");
    }

    BENCHMARK_CASE(Progressive_512x512_FirstDisplayedImage_AllCores)
    {
        render_until_updates(1);
    }

    BENCHMARK_CASE(Progressive_512x512_TenDisplayUpdatesAtMaxFps30_AllCores)
    {
        render_until_updates(10);
    }
}
