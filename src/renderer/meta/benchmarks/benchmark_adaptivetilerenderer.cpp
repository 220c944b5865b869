/*
 * Renders the Cornell box twice per setting and turns each pair of images into a noise figure, a
 * mean sample count and a render time, so that adaptive sampling can be weighed against uniform
 * sampling. One callback gives the project a frame with a custom AOV, whose accumulator adds one
 * to a pixel for each sample; a second callback reads the counts back. measure() does this for one
 * parameter set, and SummaryFixture calls it for uniform sampling first, then for each threshold,
 * and logs the ratios. The two render cases time a single render without the counting AOV.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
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

    // The frame built in measure() spells this size out again as "64 64". Both must change
    // together, because the pixel loops there run over Size * Size.
    const std::size_t Size = 64;
    const std::size_t UniformSamples = 64;

    // Counts the samples of every pixel: the pixel sample count AOV's own counts are
    // painted over once the render ends.
    class SampleCounter
      : public UnfilteredAOVAccumulator
    {
      public:
        explicit SampleCounter(Image& image)
          : UnfilteredAOVAccumulator(image)
        {
        }

        // Adds 1 to the first channel by reading the pixel, changing it and writing it back; the
        // other two channels return unchanged. measure() reads the first channel alone.
        void on_sample_end(const PixelContext& pixel_context) override
        {
            const Vector2i& pi = pixel_context.get_pixel_coords();
            // A pixel outside the tile has no index in m_tile, so the sample is dropped before
            // pixel_index() is asked for one.
            if (is_outside_tile(pi))
                return;

            const std::size_t index = pixel_index(pi);
            Color3f c;
            m_tile->get_pixel(index, c);
            c[0] += 1.0f;
            m_tile->set_pixel(index, c);
        }
    };

    // The name "sample_count" is the one measure() reads pixels by, whereas the model name
    // "sample_counting_aov" is the one it looks the factory up by.
    class SampleCountingAOV
      : public UnfilteredAOV
    {
      public:
        explicit SampleCountingAOV(const ParamArray& params)
          : UnfilteredAOV("sample_count", params)
        {
        }

        const char* get_model() const override
        {
            return "sample_counting_aov";
        }

        // Gives the counter the AOV's own image to write to, which is what makes the counts
        // readable from the AOV after the render.
        auto_release_ptr<AOVAccumulator> create_accumulator() const override
        {
            return auto_release_ptr<AOVAccumulator>(new SampleCounter(get_image()));
        }
    };

    class SampleCountingAOVFactory
      : public IAOVFactory
    {
      public:
        // auto_release_ptr calls release() instead of delete, so a factory has to be created with
        // new, as measure() does.
        void release() override { delete this; }

        // Has to equal the string passed to lookup() in measure().
        const char* get_model() const override { return "sample_counting_aov"; }

        Dictionary get_model_metadata() const override { return Dictionary().insert("name", get_model()); }

        DictionaryArray get_input_metadata() const override { return DictionaryArray(); }

        auto_release_ptr<AOV> create(const ParamArray& params) const override
        {
            return auto_release_ptr<AOV>(new SampleCountingAOV(params));
        }
    };

    // The result of one measure() call: the noise comes from the difference of its two renders,
    // the other two figures are averages over them.
    struct Run
    {
        double  m_noise;
        double  m_mean_spp;
        double  m_render_time;      // of one render, in seconds
    };

    // The dotted paths put the settings in a nested dictionary named "adaptive_tile_renderer",
    // next to the top-level "tile_renderer" choice.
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
        // Kept outside the loop because each render object is gone at the end of its pass, while
        // the comparison needs both images.
        std::vector<Color4f> pixels[2];
        double spp_sum = 0.0;
        double render_time = 0.0;

        for (std::size_t seed = 1; seed <= 2; ++seed)
        {
            // The constructor does the whole render, so its pixels and timing can be read as soon
            // as it returns.
            const CornellBoxRender render(
                Size, UniformSamples, "auto",
                [seed](Project& project)
                {
                    // The counting factory must be registered before the lookup below. The same
                    // registrar then goes to the frame factory.
                    AOVFactoryRegistrar registrar{SearchPaths()};
                    registrar.register_factory(auto_release_ptr<IAOVFactory>(new SampleCountingAOVFactory()));

                    AOVContainer aovs;
                    aovs.insert(registrar.lookup("sample_counting_aov")->create(ParamArray()));

                    // A new frame replaces the project's own, since AOVs are handed over when a
                    // frame is created. The seed is the one setting that differs between the two
                    // passes.
                    project.set_frame(
                        FrameFactory::create(
                            "frame",
                            ParamArray()
                                .insert("camera", "camera")
                                .insert("resolution", "64 64")
                                .insert("tile_size", "8 8")
                                .insert("noise_seed", seed),
                            aovs,
                            SearchPaths(),
                            registrar));
                },
                [&spp_sum](const Project& project)
                {
                    // Splits the flat index into x and y: p = 130 gives x = 130 % 64 = 2 and y =
                    // 130 / 64 = 2. Both passes add to the same sum.
                    for (std::size_t p = 0; p < Size * Size; ++p)
                        spp_sum += aov_test::read_aov_pixel(*project.get_frame(), "sample_count", p % Size, p / Size)[0];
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
                // Alpha is left out. Working in double keeps rounding small over the 64 * 64 * 3 =
                // 12,288 squares.
                const double d = static_cast<double>(pixels[0][p][c]) - static_cast<double>(pixels[1][p][c]);
                sum += d * d;
            }
        }

        Run run;
        // The difference of two independent renders has twice the variance of one, hence the
        // division by 2 under the root. If every channel differed by 0.02, the noise would be
        // sqrt(0.0004 / 2), about 0.0141. An error common to both renders cancels out and is not
        // counted.
        run.m_noise = std::sqrt(sum / (3.0 * Size * Size) / 2.0);
        // The sum covers two renders of 4,096 pixels, so a total of 524,288 samples means 64 per
        // pixel.
        run.m_mean_spp = spp_sum / (2.0 * Size * Size);
        run.m_render_time = render_time / 2.0;
        return run;
    }

    // The measurements are made and logged in the constructor, which is why the summary case has
    // an empty body; the time reported for that case is not a render time.
    class SummaryFixture
    {
      public:
        SummaryFixture()
          : m_log_target(create_console_log_target(stdout))
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);

            // Measured first because every adaptive line below is given relative to it.
            const Run uniform = measure(ParamArray());
            LOG_INFO(m_logger, "uniform, %s samples/pixel: noise %s, %s per render.",
                pretty_scalar(uniform.m_mean_spp, 1).c_str(),
                pretty_scalar(uniform.m_noise, 5).c_str(),
                pretty_time(uniform.m_render_time, 3).c_str());

            // Goes from the loosest threshold to the strictest: a lower one asks for less noise
            // and so tends to take more samples, up to the maximum of 256.
            for (const double threshold : { 0.8, 0.4, 0.3, 0.2, 0.1 })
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
            // Detached before it is released, so that the logger does not keep a pointer to a
            // released target.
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

    // The threshold that the summary finds at the uniform render's noise.
    BENCHMARK_CASE(Render_64x64_AdaptiveThreshold0_3_AllCores)
    {
        // The two null callbacks leave the project as it is, so the cost of counting samples is
        // not in this timing.
        const CornellBoxRender render(Size, UniformSamples, "auto", nullptr, nullptr, adaptive_params(0.3));
    }

    BENCHMARK_CASE_F(AdaptiveAgainstUniform_Summary_NoiseSamplesAndTime, SummaryFixture) {}
}
