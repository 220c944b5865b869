#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/benchmark.h"

#include <cstddef>

namespace benchmark_sppmlightingengine
{
    // One pass of the given number of light photons, photon and camera paths of at most
    // 8 bounces.
    renderer::ParamArray sppm_params(const char* photons)
    {
        return renderer::ParamArray()
            .insert("lighting_engine", "sppm")
            .insert("passes", "1")
            .insert_path("sppm.light_photons_per_pass", photons)
            .insert_path("sppm.env_photons_per_pass", "0")
            .insert_path("sppm.photon_packet_size", "5000")
            .insert_path("sppm.initial_radius", "1.0")
            .insert_path("sppm.photon_tracing_max_bounces", "8")
            .insert_path("sppm.path_tracing_max_bounces", "8");
    }
}

// One SPPM pass over the built-in Cornell box. Photon tracing: 100,000 light photons and
// an 8 x 8 frame of one sample per pixel, so photons per second are about 100,000 times
// the calls per second. Gathering: a 64 x 64 frame of 16 samples per pixel (65,536
// camera paths, each gathering at its first diffuse vertex) over a map of 10,000 light
// photons; the gathering time of the pass is the call's time less a tenth of the photon
// tracing call's. Each call includes the set-up of the render.
BENCHMARK_SUITE(Renderer_Kernel_Lighting_SPPM_SPPMLightingEngine)
{
    using renderer::cornell_box_test::CornellBoxRender;
    using namespace benchmark_sppmlightingengine;

    BENCHMARK_CASE(PhotonTracing_100000Photons_SingleThread)
    {
        const CornellBoxRender render(8, 1, "1", nullptr, nullptr, sppm_params("100000"));
    }

    BENCHMARK_CASE(PhotonTracing_100000Photons_FourThreads)
    {
        const CornellBoxRender render(8, 1, "4", nullptr, nullptr, sppm_params("100000"));
    }

    BENCHMARK_CASE(PhotonTracing_100000Photons_AllCores)
    {
        const CornellBoxRender render(8, 1, "auto", nullptr, nullptr, sppm_params("100000"));
    }

    BENCHMARK_CASE(Gathering_64x64_16Samples_SingleThread)
    {
        const CornellBoxRender render(64, 16, "1", nullptr, nullptr, sppm_params("10000"));
    }

    BENCHMARK_CASE(Gathering_64x64_16Samples_FourThreads)
    {
        const CornellBoxRender render(64, 16, "4", nullptr, nullptr, sppm_params("10000"));
    }

    BENCHMARK_CASE(Gathering_64x64_16Samples_AllCores)
    {
        const CornellBoxRender render(64, 16, "auto", nullptr, nullptr, sppm_params("10000"));
    }
}
