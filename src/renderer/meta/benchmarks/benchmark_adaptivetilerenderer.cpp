#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/log.h"
#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

// The built-in Cornell box at 64 x 64 pixels and 8 bounces on all cores, rendered with
// 64 uniform samples per pixel and with the adaptive tile renderer (16 uniform samples,
// then batches of 16, at most 256) at noise thresholds around the one that reaches the
// same image noise. The noise of a renderer is the root mean square difference of two
// of its renders under different noise seeds, divided by the square root of 2.
BENCHMARK_SUITE(Renderer_Kernel_Rendering_AdaptiveTileRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using cornell_box_test::CornellBoxRender;

    const std::size_t Size = 64;
    const std::size_t UniformSamples = 64;

    struct Run
    {
        double  m_noise;
        double  m_mean_spp;
        double  m_render_time;      // of one render, in seconds
    };

    ParamArray adaptive_params(const double noise_threshold)
    {
        return
            ParamArray()
                .insert("tile_renderer", "adaptive")
                .insert_path("adaptive_tile_renderer.batch_size", "16")
                .insert_path("adaptive_tile_renderer.min_samples", "16")
                .insert_path("adaptive_tile_renderer.max_samples", "256")
                .insert_path("adaptive_tile_renderer.noise_threshold", noise_threshold);
    }

    // Renders with noise seeds 1 and 2; no adaptive parameters render uniformly.
    Run measure(const ParamArray& params)
    {
        std::vector<Color4f> pixels[2];
        double spp_sum = 0.0;
        double render_time = 0.0;

        for (std::size_t seed = 1; seed <= 2; ++seed)
        {
            const CornellBoxRender render(
                Size, UniformSamples, "auto",
                [seed](Project& project)
                {
                    project.set_frame(
                        aov_test::create_frame_with_aovs(
                            "64 64", "8 8", { "pixel_sample_count_aov" },
                            ParamArray().insert("camera", "camera").insert("noise_seed", seed)));
                },
                [&spp_sum](const Project& project)
                {
                    for (std::size_t p = 0; p < Size * Size; ++p)
                        spp_sum += aov_test::read_aov_pixel(*project.get_frame(), "pixel_sample_count", p % Size, p / Size)[0];
                },
                params);

            pixels[seed - 1] = render.m_pixels;
            render_time += render.m_result.m_render_time;
        }

        double sum = 0.0;
        for (std::size_t p = 0; p < Size * Size; ++p)
        {
            for (std::size_t c = 0; c < 3; ++c)
            {
                const double d = static_cast<double>(pixels[0][p][c]) - static_cast<double>(pixels[1][p][c]);
                sum += d * d;
            }
        }

        const bool uniform = !params.strings().exist("tile_renderer");

        Run run;
        run.m_noise = std::sqrt(sum / (3.0 * Size * Size) / 2.0);
        run.m_mean_spp = uniform ? static_cast<double>(UniformSamples) : spp_sum / (2.0 * Size * Size);
        run.m_render_time = render_time / 2.0;
        return run;
    }

    class SummaryFixture
    {
      public:
        SummaryFixture()
          : m_log_target(create_console_log_target(stdout))
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);

            const Run uniform = measure(ParamArray());
            LOG_INFO(m_logger, "uniform, %s samples/pixel: noise %s, %s per render.",
                pretty_uint(UniformSamples).c_str(),
                pretty_scalar(uniform.m_noise, 5).c_str(),
                pretty_time(uniform.m_render_time, 3).c_str());

            for (const double threshold : { 0.4, 0.2, 0.1, 0.05, 0.025 })
            {
                const Run adaptive = measure(adaptive_params(threshold));
                LOG_INFO(m_logger, "adaptive, noise threshold %s: noise %s (%s of uniform), %s samples/pixel (%s of uniform), %s per render (%s of uniform).",
                    pretty_scalar(threshold, 3).c_str(),
                    pretty_scalar(adaptive.m_noise, 5).c_str(),
                    pretty_scalar(adaptive.m_noise / uniform.m_noise, 3).c_str(),
                    pretty_scalar(adaptive.m_mean_spp, 1).c_str(),
                    pretty_scalar(adaptive.m_mean_spp / uniform.m_mean_spp, 3).c_str(),
                    pretty_time(adaptive.m_render_time, 3).c_str(),
                    pretty_scalar(adaptive.m_render_time / uniform.m_render_time, 3).c_str());
            }
        }

        ~SummaryFixture()
        {
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

      private:
        Logger          m_logger;
        ILogTarget*     m_log_target;
    };

    BENCHMARK_CASE(Render_64x64_Uniform64Samples_AllCores)
    {
        const CornellBoxRender render(Size, UniformSamples, "auto");
    }

    BENCHMARK_CASE(Render_64x64_AdaptiveThreshold0_1_AllCores)
    {
        const CornellBoxRender render(Size, UniformSamples, "auto", nullptr, nullptr, adaptive_params(0.1));
    }

    BENCHMARK_CASE_F(AdaptiveAgainstUniform_Summary_NoiseSamplesAndTime, SummaryFixture) {}
}
