/*
 * Times the denoisers and the gathering of denoiser statistics, and prints the figures as log
 * lines. All the work happens in the constructor of the fixture: it denoises one synthetic noisy
 * frame with a single-scale and a three-scale denoiser at three thread counts, then renders a
 * small Cornell box with and without the denoiser AOV. The body of the case is empty, so the
 * figures to read are the printed lines, not the time reported for the case.
 */
#include "renderer/meta/tests/bcdtestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/utility/paramarray.h"

#include "bcd/denoiser.h"
#include "bcd/multiscaledenoiser.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace foundation;
using namespace renderer;

// Figures measured once per run rather than timed call by call: one denoise of a 512 x 512
// frame takes seconds.
BENCHMARK_SUITE(Renderer_Kernel_Denoising_Denoiser)
{
    float gradient(const int row, const int column)
    {
        // A checkerboard of 64-pixel squares with a slow ramp down the rows. At row 70, column 10
        // the square indices add up to 1, which gives 0.2 + 0.6 + 0.07 = 0.87.
        return 0.2f + 0.6f * static_cast<float>((row / 64 + column / 64) % 2) + 0.001f * static_cast<float>(row);
    }

    double seconds_of(const std::function<void()>& action)
    {
        Stopwatch<DefaultWallclockTimer> stopwatch(0);
        stopwatch.start();
        action();
        stopwatch.measure();
        return stopwatch.get_seconds();
    }

    class SummaryFixture
    {
      public:
        SummaryFixture()
          : m_log_target(create_console_log_target(stdout))
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);

            const bcdtestutils::Inputs inputs = bcdtestutils::make_noisy_inputs(512, 512, 16, 0.5f, gradient);
            // hardware_concurrency() may return 0 when the count is unknown; the lower bound of 1
            // keeps the thread counts, and the divisions by them below, valid.
            const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

            LOG_INFO(m_logger, "denoising a 512 x 512 frame of 16 samples per pixel:");
            // Four threads as well as all cores: on a shared machine all cores are seldom free.
            const int threads[3] = { 1, std::min(4, all), all };
            for (const int scales : { 1, 3 })
            {
                double times[3];
                for (int i = 0; i < 3; ++i)
                {
                    bcd::DeepImage<float> output(512, 512, 3);
                    std::unique_ptr<bcd::IDenoiser> denoiser(
                        scales == 1 ? static_cast<bcd::IDenoiser*>(new bcd::Denoiser()) : new bcd::MultiscaleDenoiser(scales));
                    bcd::DenoiserSettings settings;
                    settings.m_threadCount = threads[i];
                    settings.m_randomPixelOrder = true;
                    denoiser->setInputs(inputs.get());
                    denoiser->setOutputImage(output);
                    denoiser->setSettings(settings);
                    // The setup stays outside the timed action, so that the figure covers
                    // denoise() alone.
                    times[i] = seconds_of([&]() { denoiser->denoise(); });
                }

                // Efficiency compares the speedup with the thread count: 8 s on one thread and 2.5
                // s on four give 100 * 8 / (2.5 * 4) = 80%.
                LOG_INFO(m_logger,
                    "  %-13s %.2f s on 1 thread, %.2f s on %d threads (scaling efficiency %.0f%%), %.2f s on %d threads (%.0f%%).",
                    scales == 1 ? "single-scale" : "3 scales", times[0],
                    times[1], threads[1], 100.0 * times[0] / (times[1] * threads[1]),
                    times[2], threads[2], 100.0 * times[0] / (times[2] * threads[2]));
            }

            // The statistics the denoiser AOV gathers, against the same render without them.
            const auto render = [](const char* denoiser)
            {
                return seconds_of([&]()
                {
                    cornell_box_test::CornellBoxRender(128, 16, "auto",
                        [&](Project& project)
                        {
                            project.set_frame(rendering_test::create_frame("128 128", "8 8",
                                ParamArray().insert("camera", "camera").insert("denoiser", denoiser)));
                        });
                });
            };
            double without = 1.0e30, with = 1.0e30;
            // Alternating the two settings spreads slow drifts of the machine over both, and
            // keeping the fastest of three renders drops the disturbed ones.
            for (int i = 0; i < 3; ++i)
            {
                without = std::min(without, render("off"));
                with = std::min(with, render("write_outputs"));
            }
            LOG_INFO(m_logger, "  denoiser aov: a 128 x 128 Cornell box at 16 samples renders in %.3f s with it, %.3f s without (%+.1f%%).",
                with, without, 100.0 * (with / without - 1.0));
        }

        ~SummaryFixture()
        {
            // The logger is a member and still alive here, so the target is detached from it
            // before being released.
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

      private:
        Logger          m_logger;
        ILogTarget*     m_log_target;
    };

    BENCHMARK_CASE_F(Summary_DenoisingTimesAndDenoiserAOVOverhead, SummaryFixture)
    {
    }
}
