// Renders the built-in Cornell box with the final configuration's path tracer and
// prints the time per frame and the samples per second of each run.
//
//   lanterrow-cornell-benchmark [--resolution N] [--samples N] [--bounces N]
//                               [--threads N|auto]... [--spectrum rgb|spectral]...
//
// By default: 512 x 512 pixels, 64 samples per pixel, 8 bounces, on one thread and on
// all cores, in RGB and spectral mode. Nothing is written; the mean luminance of each
// frame is printed beside its timings, so that runs of two builds can be compared.

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace
{
    struct Options
    {
        std::size_t                 m_resolution = 512;
        std::size_t                 m_samples = 64;
        std::size_t                 m_bounces = 8;
        std::vector<std::string>    m_threads;
        std::vector<std::string>    m_spectrum_modes;
    };

    void print_usage()
    {
        std::printf(
            "usage: lanterrow-cornell-benchmark [--resolution N] [--samples N] [--bounces N]\n"
            "                                   [--threads N|auto]... [--spectrum rgb|spectral]...\n"
            "\n"
            "Renders the built-in Cornell box and prints the time per frame and the samples per\n"
            "second of each run. Defaults: 512 x 512 pixels, 64 samples, 8 bounces, on 1 thread\n"
            "and on all cores, in RGB and spectral mode.\n");
    }

    bool parse_count(const char* text, std::size_t& value)
    {
        try
        {
            value = from_string<std::size_t>(text);
            return value > 0;
        }
        catch (const ExceptionStringConversionError&)
        {
            return false;
        }
    }

    // False, after a message, when the command line is not understood.
    bool parse(const int argc, char* argv[], Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string option = argv[i];

            if (option == "--help" || option == "-h")
            {
                print_usage();
                std::exit(0);
            }

            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "unknown option or missing value: %s\n", option.c_str());
                return false;
            }

            const char* value = argv[++i];
            bool valid = true;

            if (option == "--resolution")
                valid = parse_count(value, options.m_resolution);
            else if (option == "--samples")
                valid = parse_count(value, options.m_samples);
            else if (option == "--bounces")
                valid = parse_count(value, options.m_bounces);
            else if (option == "--threads")
            {
                std::size_t count;
                valid = std::strcmp(value, "auto") == 0 || parse_count(value, count);
                options.m_threads.push_back(value);
            }
            else if (option == "--spectrum")
            {
                valid = std::strcmp(value, "rgb") == 0 || std::strcmp(value, "spectral") == 0;
                options.m_spectrum_modes.push_back(value);
            }
            else
            {
                std::fprintf(stderr, "unknown option: %s\n", option.c_str());
                return false;
            }

            if (!valid)
            {
                std::fprintf(stderr, "invalid value for %s: %s\n", option.c_str(), value);
                return false;
            }
        }

        if (options.m_threads.empty())
            options.m_threads = { "1", "auto" };

        if (options.m_spectrum_modes.empty())
            options.m_spectrum_modes = { "rgb", "spectral" };

        return true;
    }

    struct Run
    {
        double      m_render_time;
        double      m_mean_luminance;
    };

    double mean_luminance(const Frame& frame)
    {
        const Image& image = frame.image();
        const CanvasProperties& props = image.properties();

        double sum = 0.0;
        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color4f p;
                image.get_pixel(x, y, p);
                sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            }
        }

        return sum / static_cast<double>(props.m_pixel_count);
    }

    // False when the render did not succeed.
    bool render(const Options& options, const std::string& threads, const std::string& spectrum_mode, Run& run)
    {
        auto_release_ptr<Project> project(CornellBoxProjectFactory::create());

        const std::string resolution = to_string(options.m_resolution) + " " + to_string(options.m_resolution);
        project->set_frame(
            FrameFactory::create(
                "beauty",
                ParamArray()
                    .insert("camera", "camera")
                    .insert("resolution", resolution)
                    .insert("tile_size", "32 32")));

        ParamArray params = project->configurations().get_by_name("final")->get_inherited_parameters();
        params
            .insert("rendering_threads", threads)
            .insert("spectrum_mode", spectrum_mode)
            .insert("pixel_renderer", "uniform")
            .insert_path("uniform_pixel_renderer.samples", options.m_samples)
            .insert_path("pt.max_bounces", options.m_bounces);

        const SearchPaths search_paths;
        MasterRenderer master(*project, params, search_paths);
        DefaultRendererController controller;
        const MasterRenderer::RenderingResult result = master.render(controller);
        if (result.m_status != MasterRenderer::RenderingResult::Succeeded)
            return false;

        run.m_render_time = result.m_render_time;
        run.m_mean_luminance = mean_luminance(*project->get_frame());
        return true;
    }
}

int main(int argc, char* argv[])
{
    Options options;
    if (!parse(argc, argv, options))
        return 1;

    global_logger().set_verbosity_level(LogMessage::Warning);

    const double samples_per_frame =
        static_cast<double>(options.m_resolution * options.m_resolution * options.m_samples);
    const std::size_t core_count = System::get_logical_cpu_core_count();

    std::printf(
        "built-in Cornell box, %zu x %zu pixels, %zu samples per pixel, %zu bounces, %zu logical cores\n\n",
        options.m_resolution, options.m_resolution, options.m_samples, options.m_bounces, core_count);
    std::printf("%-8s %-9s %12s %16s %18s %14s\n",
        "threads", "spectrum", "frame (s)", "samples/s", "samples/s/thread", "mean luminance");

    for (const std::string& spectrum_mode : options.m_spectrum_modes)
    {
        double single_thread_rate = 0.0;

        for (const std::string& threads : options.m_threads)
        {
            Run run;
            if (!render(options, threads, spectrum_mode, run))
            {
                std::fprintf(stderr, "the render failed (%s threads, %s).\n", threads.c_str(), spectrum_mode.c_str());
                return 1;
            }

            const std::size_t thread_count = threads == "auto" ? core_count : from_string<std::size_t>(threads);
            const double samples_per_second = samples_per_frame / run.m_render_time;

            std::printf("%-8zu %-9s %12.2f %16.0f %18.0f %14.6f\n",
                thread_count, spectrum_mode.c_str(), run.m_render_time,
                samples_per_second, samples_per_second / static_cast<double>(thread_count), run.m_mean_luminance);
            if (thread_count == 1)
                single_thread_rate = samples_per_second;
            else if (single_thread_rate > 0.0)
            {
                std::printf("%-8s %-9s thread scaling from 1 to %zu threads: %.1f%%\n",
                    "", spectrum_mode.c_str(), thread_count,
                    100.0 * samples_per_second / (single_thread_rate * static_cast<double>(thread_count)));
            }

            std::fflush(stdout);
        }
    }

    return 0;
}
