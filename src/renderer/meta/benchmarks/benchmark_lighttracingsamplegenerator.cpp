#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/benchmark.h"

namespace benchmark_lighttracingsamplegenerator
{
    // Bounces unlimited, Russian roulette from 3.
    renderer::ParamArray light_tracing_params()
    {
        return renderer::ParamArray().insert("sample_generator", "lighttracing");
    }
}

// The built-in Cornell box at 512 x 512 pixels rendered progressively by light tracing
// until one splat per pixel (262,144 splats): about 95,500 light paths a call (the
// generator's "path count"), so light paths per second are that many times the calls per
// second. The call includes the set-up of the render, about 0.06 second.
BENCHMARK_SUITE(Renderer_Kernel_Lighting_LightTracing_LightTracingSampleGenerator)
{
    using renderer::cornell_box_test::CornellBoxRender;
    using namespace benchmark_lighttracingsamplegenerator;

    BENCHMARK_CASE(LightTracing_512x512_1Splat_SingleThread)
    {
        const CornellBoxRender render(512, 1, "1", nullptr, nullptr, light_tracing_params(), CornellBoxRender::Progressive);
    }

    BENCHMARK_CASE(LightTracing_512x512_1Splat_FourThreads)
    {
        const CornellBoxRender render(512, 1, "4", nullptr, nullptr, light_tracing_params(), CornellBoxRender::Progressive);
    }

    BENCHMARK_CASE(LightTracing_512x512_1Splat_AllCores)
    {
        const CornellBoxRender render(512, 1, "auto", nullptr, nullptr, light_tracing_params(), CornellBoxRender::Progressive);
    }
}
