#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/benchmark.h"

// The built-in Cornell box at 64 x 64 pixels, 64 samples per pixel and 8 bounces
// (262,144 samples a call): samples per second are 262,144 times the calls per second.
// The frame is small so that the framework's hundred-odd calls stay within minutes. Four
// threads as well as all cores: on a shared machine all cores are seldom free.
// Bidirectional path tracing takes 16 samples per pixel (65,536 samples a call).
BENCHMARK_SUITE(Renderer_Kernel_Rendering_CornellBox)
{
    using renderer::cornell_box_test::CornellBoxRender;

    BENCHMARK_CASE(Render_64x64_64Samples_8Bounces_SingleThread)
    {
        const CornellBoxRender render(64, 64, "1");
    }

    BENCHMARK_CASE(Render_64x64_64Samples_8Bounces_FourThreads)
    {
        const CornellBoxRender render(64, 64, "4");
    }

    BENCHMARK_CASE(Render_64x64_64Samples_8Bounces_AllCores)
    {
        const CornellBoxRender render(64, 64, "auto");
    }

    BENCHMARK_CASE(BDPT_64x64_16Samples_8Bounces_SingleThread)
    {
        const CornellBoxRender render(64, 16, "1", nullptr, nullptr, renderer::ParamArray().insert("lighting_engine", "bdpt"));
    }

    BENCHMARK_CASE(BDPT_64x64_16Samples_8Bounces_FourThreads)
    {
        const CornellBoxRender render(64, 16, "4", nullptr, nullptr, renderer::ParamArray().insert("lighting_engine", "bdpt"));
    }

    BENCHMARK_CASE(BDPT_64x64_16Samples_8Bounces_AllCores)
    {
        const CornellBoxRender render(64, 16, "auto", nullptr, nullptr, renderer::ParamArray().insert("lighting_engine", "bdpt"));
    }
}
