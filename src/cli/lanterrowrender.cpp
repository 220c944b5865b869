// Renders a project and writes its frame to an image file.
//
//   lanterrow-render PROJECT --output IMAGE [--configuration NAME] [--threads N]
//                    [--resolution WxH] [--set PATH=VALUE]... [common options]
//
// PROJECT is a project file, a packed project or "builtin:NAME" (for example
// "builtin:cornell_box"); the image format follows the output file's extension, and
// the frame's AOVs are written beside it as STEM.NAME.exr.
// The first SIGINT or SIGTERM stops the render and writes the tiles finished so far
// (a tile cut short keeps its previous content; a progressive render keeps every
// sample), within a few seconds even when rendering threads do not come back; a later
// one ends the program at once.

#include "cli/commandlinehandler.h"
#include "cli/progressdisplay.h"

#include "shared/application/application.h"
#include "shared/application/superlogger.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/loggedeventcounter.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/imagefiletarget.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <semaphore.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace foundation;
using namespace renderer;
using lanterrow::cli::CommandLineHandler;
using lanterrow::cli::ProgressDisplay;
using lanterrow::shared::SuperLogger;

namespace
{
    const char* BuiltinPrefix = "builtin:";

    //
    // Interruption. The signal handler records the first signal, which the controller
    // polls from the rendering thread, and wakes the stop watchdog. Lock-free atomics
    // and sem_post are safe in a signal handler.
    //
    // Signals that arrive together are one request: a terminal's Ctrl-C under timeout,
    // make or a CI runner reaches the process twice, directly and through its group,
    // and each delivery may reach another thread. Only a signal that comes at least
    // RepeatInterval after the first ends the program at once.
    //

    const std::int64_t RepeatInterval = 1000000000;    // nanoseconds

    std::atomic<int> g_stop_signal(0);
    std::atomic<std::int64_t> g_first_signal_time(0);
    static_assert(ATOMIC_INT_LOCK_FREE == 2, "the stop signal must be lock-free");
    static_assert(ATOMIC_LLONG_LOCK_FREE == 2, "the time of the stop signal must be lock-free");

    // Posted by the first signal and when the render returns.
    sem_t g_stop_semaphore;

    // Never 0, and readable in a signal handler.
    std::int64_t monotonic_time()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    void reset_to_default_action(const int signal_number)
    {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }

    extern "C" void on_stop_signal(const int signal_number)
    {
        const int saved_errno = errno;
        const std::int64_t now = monotonic_time();

        std::int64_t first = 0;
        if (g_first_signal_time.compare_exchange_strong(first, now))
        {
            g_stop_signal = signal_number;
            sem_post(&g_stop_semaphore);
        }
        else if (now - first >= RepeatInterval)
        {
            static const char Message[] = "\nsignal received again: ending at once.\n";
            if (write(STDERR_FILENO, Message, sizeof(Message) - 1) < 0) {}
            FileReplacement::remove_temporary_files();

            // Delivered with its default action once the handler returns.
            reset_to_default_action(signal_number);
            raise(signal_number);
        }

        errno = saved_errno;
    }

    // The other signals that end the program, a crash's included: the temporary files
    // of the writes in progress go first, then the signal has its default action.
    extern "C" void on_ending_signal(const int signal_number)
    {
        FileReplacement::remove_temporary_files();
        raise(signal_number);
    }

    void catch_stop_signals()
    {
        sem_init(&g_stop_semaphore, 0, 0);

        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = &on_stop_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);

        struct sigaction ending;
        std::memset(&ending, 0, sizeof(ending));
        ending.sa_handler = &on_ending_signal;
        ending.sa_flags = SA_RESETHAND;
        sigemptyset(&ending.sa_mask);
        for (const int signal_number : { SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU, SIGXFSZ })
            sigaction(signal_number, &ending, nullptr);
    }

    // A file being written makes headway while it grows: seconds between two looks.
    const unsigned int HeadwayPeriod = 2;

    // What the files being written held at the last look of the write alarm.
    std::atomic<std::uint64_t> g_bytes_at_write_alarm(0);
    static_assert(ATOMIC_LLONG_LOCK_FREE == 2, "the write alarm reads the bytes written so far");

    extern "C" void on_write_alarm(int)
    {
        const std::uint64_t bytes = FileReplacement::get_temporary_file_bytes();
        if (bytes != g_bytes_at_write_alarm.exchange(bytes))
        {
            alarm(HeadwayPeriod);
            return;
        }

        static const char Message[] = "\nthe frame could not be written in time; ending without it.\n";
        if (write(STDERR_FILENO, Message, sizeof(Message) - 1) < 0) {}
        FileReplacement::remove_temporary_files();
        _exit(128 + g_stop_signal.load());
    }

    //
    // Watches a render from its start until it returns. On the first stop signal it
    // says that the render stops; when the render has not returned GracePeriod seconds
    // later (a shader that never returns, an open of a file that blocks, a step that
    // does not poll the abort), it calls the abandon function, which writes what there
    // is and gives the exit status, and ends the process without waiting for the
    // rendering threads. A render that is writing a file (the checkpoint of its last
    // pass) is waited for as long as the file grows. The abandon function runs on the
    // watchdog's thread while those threads still run; a writing that blocks in turn
    // ends after WriteGracePeriod, or once it stops growing. The temporary files of
    // writes cut short are removed.
    //

    class StopWatchdog
      : public NonCopyable
    {
      public:
        static const unsigned int GracePeriod = 3;          // seconds
        static const unsigned int WriteGracePeriod = 10;    // seconds

        explicit StopWatchdog(std::function<int ()> abandon)
          : m_abandon(std::move(abandon))
          , m_state(Rendering)
          , m_thread(&StopWatchdog::run, this)
        {
        }

        // Called when the render returned. When the watchdog has abandoned the render
        // already, it is ending the process and this never returns.
        ~StopWatchdog()
        {
            State expected = Rendering;
            m_state.compare_exchange_strong(expected, Returned);
            sem_post(&g_stop_semaphore);
            m_thread.join();
        }

      private:
        enum State { Rendering, Returned, Abandoned };

        const std::function<int ()>     m_abandon;
        std::atomic<State>              m_state;
        std::thread                     m_thread;

        void run()
        {
            while (sem_wait(&g_stop_semaphore) != 0 && errno == EINTR) {}

            if (m_state.load() != Rendering)
                return;

            const int signal_number = g_stop_signal.load();
            std::uint64_t bytes = FileReplacement::get_temporary_file_bytes();

            LOG_WARNING(
                global_logger(),
                "%s received: stopping the render; another signal, a second or more from now, ends the program at once.",
                signal_number == SIGINT ? "SIGINT" : "SIGTERM");

            if (returns_within(GracePeriod))
                return;

            for (bool waiting = false; ; waiting = true)
            {
                const std::uint64_t now = FileReplacement::get_temporary_file_bytes();
                if (now == bytes)
                    break;

                if (!waiting)
                {
                    LOG_WARNING(
                        global_logger(),
                        "rendering did not stop within %u s of the signal, but is writing a file that grows; "
                        "waiting for it as long as it does.",
                        GracePeriod);
                }

                bytes = now;

                if (returns_within(HeadwayPeriod))
                    return;
            }

            State expected = Rendering;
            if (!m_state.compare_exchange_strong(expected, Abandoned))
                return;

            LOG_ERROR(
                global_logger(),
                "rendering did not stop within %u s of the signal (a shader or a file read that does not return?); "
                "ending without waiting for the rendering threads.",
                GracePeriod);

            struct sigaction action;
            std::memset(&action, 0, sizeof(action));
            action.sa_handler = &on_write_alarm;
            sigemptyset(&action.sa_mask);
            sigaction(SIGALRM, &action, nullptr);
            g_bytes_at_write_alarm = FileReplacement::get_temporary_file_bytes();
            alarm(WriteGracePeriod);

            const int exit_code = m_abandon();

            // What the rendering threads were writing is left unfinished.
            FileReplacement::remove_temporary_files();
            std::fflush(nullptr);
            _exit(exit_code);
        }

        // Whether the render returned within that many seconds.
        bool returns_within(const unsigned int seconds)
        {
            timespec deadline;
            clock_gettime(CLOCK_REALTIME, &deadline);
            deadline.tv_sec += seconds;

            while (sem_timedwait(&g_stop_semaphore, &deadline) != 0 && errno == EINTR) {}

            return m_state.load() != Rendering;
        }
    };

    class InterruptibleRendererController
      : public DefaultRendererController
    {
      public:
        Status get_status() const override
        {
            return g_stop_signal != 0 ? AbortRendering : ContinueRendering;
        }
    };

    //
    // Loading and preparing.
    //

    auto_release_ptr<Project> load_project(const std::string& project_path, Logger& logger)
    {
        ProjectFileReader reader;

        if (project_path.compare(0, std::strlen(BuiltinPrefix), BuiltinPrefix) == 0)
            return reader.load_builtin(project_path.c_str() + std::strlen(BuiltinPrefix));

        // The schema lies below the installation root, which must exist.
        lanterrow::shared::Application::check_installation(logger);

        const std::string schema_path =
            (boost::filesystem::path(lanterrow::shared::Application::get_root_path()) / "schemas" / "project.xsd").string();

        return reader.read(project_path.c_str(), schema_path.c_str());
    }

    // Builds the frame again with the resolution, so that it is read as the project
    // file's would be; false, having logged why, when the frame cannot take it.
    bool set_resolution(Project& project, const std::string& resolution, Logger& logger)
    {
        const Frame& frame = *project.get_frame();

        ParamArray params = frame.get_parameters();
        params.insert("resolution", resolution);

        // The crop window is in the pixels of the project's resolution: one that starts
        // beyond the new frame leaves nothing of it to render.
        if (frame.has_crop_window())
        {
            const AABB2u& crop_window = frame.get_crop_window();
            const Vector2u size = params.get<Vector2u>("resolution");
            if (crop_window.min[0] >= size[0] || crop_window.min[1] >= size[1])
            {
                LOG_ERROR(
                    logger,
                    "the crop window \"%s\" of frame \"%s\" lies outside the resolution %sx%s given with "
                    "--resolution; nothing was rendered.",
                    to_string(crop_window).c_str(),
                    frame.get_name(),
                    to_string(size[0]).c_str(),
                    to_string(size[1]).c_str());
                return false;
            }
        }

        EventCounters event_counters;
        LoggedEventCounter logged_events(event_counters);

        auto_release_ptr<Frame> new_frame;

        try
        {
            new_frame =
                FrameFactory::create(
                    frame.get_name(),
                    params,
                    frame.aovs(),
                    project.search_paths(),
                    project.get_factory_registrar<AOV>());
        }
        catch (const std::exception& e)
        {
            // A frame too large for this machine.
            LOG_ERROR(logger, "%s; nothing was rendered.", e.what());
            return false;
        }

        new_frame->post_processing_stages().swap(frame.post_processing_stages());
        project.set_frame(new_frame);

        logged_events.update();
        if (event_counters.has_errors())
        {
            LOG_ERROR(
                logger,
                "frame \"%s\" cannot take the resolution given with --resolution (see above); nothing was rendered.",
                frame.get_name());
            return false;
        }

        return true;
    }

    // The overrides of the configuration's parameters, the later of two on a path winning.
    // Warns about the frame's parameters, which are left out, and about the paths that no
    // setting of the configuration reads.
    ParamArray get_configuration_overrides(
        const std::vector<CommandLineHandler::ParameterOverride>&   overrides,
        Logger&                                                     logger)
    {
        const DictionaryArray frame_inputs = FrameFactory::get_input_metadata();
        const auto is_frame_parameter = [&frame_inputs](const std::string& name)
        {
            for (std::size_t i = 0; i < frame_inputs.size(); ++i)
            {
                if (frame_inputs[i].get<std::string>("name") == name)
                    return true;
            }
            return false;
        };

        ParamArray configuration_overrides;

        for (const CommandLineHandler::ParameterOverride& o : overrides)
        {
            const std::string name = o.m_path.substr(0, o.m_path.find('.'));

            if (is_frame_parameter(name))
            {
                LOG_WARNING(
                    logger,
                    "option '--set': \"%s\" is a parameter of the frame, not of the configuration: %s; it is ignored.",
                    name.c_str(),
                    name == "resolution" ? "use --resolution WxH" : "set it in the frame of the project file");
            }
            else configuration_overrides.insert_path(o.m_path.c_str(), o.m_value);
        }

        Configuration::report_unknown_parameters(configuration_overrides, "option '--set': ");

        return configuration_overrides;
    }

    // The value at the path when it converts, without a message: the renderer reads it
    // again and reports it.
    template <typename T>
    T read_quietly(const ParamArray& params, const char* path, const T& default_value)
    {
        try
        {
            return params.exist_path(path) ? from_string<T>(params.get_path(path)) : default_value;
        }
        catch (const ExceptionStringConversionError&)
        {
            return default_value;
        }
    }

    // 0 when the pixel renderer takes a varying number.
    std::size_t get_samples_per_pixel(const ParamArray& params)
    {
        return
            read_quietly<std::string>(params, "pixel_renderer", "") == "uniform"
                ? read_quietly<std::size_t>(params, "uniform_pixel_renderer.samples", 0)
                : 0;
    }

    //
    // Rendering.
    //

    // Writes the main image and the AOVs beside it, as OpenEXR files named after it;
    // false, having logged why, when one could not be written.
    bool write_frame(const Frame& frame, const std::string& output_path, Logger& logger)
    {
        if (!frame.write_main_image(output_path.c_str()))
        {
            LOG_ERROR(logger, "could not write %s.", output_path.c_str());
            return false;
        }

        if (frame.aovs().size() > 0 && !frame.write_aov_images(output_path.c_str()))
        {
            LOG_ERROR(logger, "could not write the AOVs of %s.", output_path.c_str());
            return false;
        }

        return true;
    }

    // Whether any pixel of the main image holds a value: the tiles that an abort cut
    // short keep the zeros they were created with, yet count as ended for the progress.
    bool has_rendered_pixel(const Frame& frame)
    {
        const Image& image = frame.image();
        const CanvasProperties& props = image.properties();

        for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            {
                const Tile& tile = image.tile(tx, ty);
                const std::uint8_t* storage = tile.get_storage();
                if (std::any_of(storage, storage + tile.get_size(), [](const std::uint8_t b) { return b != 0; }))
                    return true;
            }
        }

        return false;
    }

    // Ends a render that a signal stopped: writes the frame, whose tiles cut short kept
    // their previous content, when anything was rendered (nothing that was there is
    // replaced by an empty frame), and gives the exit status.
    int end_stopped_render(
        const Frame&                frame,
        const std::string&          project_path,
        const std::string&          output_path,
        const bool                  anything_rendered,
        const double                render_time,
        Logger&                     logger)
    {
        const int signal_number = g_stop_signal.load();

        if (!anything_rendered || !has_rendered_pixel(frame))
        {
            LOG_ERROR(
                logger,
                "stopped by signal %d before a tile was finished or a progressive image was shown; %s was not written.",
                signal_number,
                output_path.c_str());
            return 128 + signal_number;
        }

        LOG_WARNING(
            logger,
            "rendering %s was interrupted; writing the tiles finished so far (every sample taken, when progressive) to %s.",
            project_path.c_str(),
            output_path.c_str());

        if (!write_frame(frame, output_path, logger))
            return 1;

        LOG_ERROR(
            logger,
            "stopped by signal %d after %.1f s; %s holds what was rendered before the stop.",
            signal_number,
            render_time,
            output_path.c_str());

        return 128 + signal_number;
    }

    struct RenderOutcome
    {
        bool        m_succeeded = false;
        bool        m_anything_rendered = false;    // when aborted
        double      m_render_time = 0.0;
    };

    RenderOutcome render(
        Project&                    project,
        const ParamArray&           params,
        const std::string&          project_path,
        const std::string&          output_path,
        SuperLogger&                logger)
    {
        RenderOutcome outcome;

        ProgressDisplay display(
            logger,
            global_logger(),
            isatty(STDERR_FILENO) != 0,
            read_quietly<std::size_t>(params, "passes", 1),
            get_samples_per_pixel(params));

        // The installation's shaders folder holds OSL's standard headers, with which the
        // shaders a project gives as source compile.
        SearchPaths resource_search_paths;
        lanterrow::shared::Application::initialize_resource_search_paths(resource_search_paths);
        MasterRenderer renderer(project, params, resource_search_paths, &display.tile_callback_factory());

        catch_stop_signals();

        InterruptibleRendererController controller;
        MasterRenderer::RenderingResult result;

        {
            const auto start_time = std::chrono::steady_clock::now();

            const StopWatchdog watchdog(
                [&]()
                {
                    display.finish();

                    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_time;

                    return
                        end_stopped_render(
                            *project.get_frame(),
                            project_path,
                            output_path,
                            display.is_anything_rendered(),
                            elapsed.count(),
                            logger);
                });

            result = renderer.render(controller);
        }

        display.finish();

        outcome.m_succeeded = result.m_status == MasterRenderer::RenderingResult::Succeeded;
        outcome.m_anything_rendered =
            result.m_status == MasterRenderer::RenderingResult::Aborted &&
            display.is_anything_rendered();
        outcome.m_render_time = result.m_render_time;

        return outcome;
    }

    int render_project(const CommandLineHandler& handler, SuperLogger& logger)
    {
        const std::string project_path = handler.get_project();
        const std::string output_path = handler.get_output();
        const std::string configuration_name = handler.get_configuration();

        std::string reason;
        if (!can_write_image_file(output_path, reason))
        {
            LOG_ERROR(logger, "cannot write %s: %s.", output_path.c_str(), reason.c_str());
            return 1;
        }

        const ParamArray configuration_overrides = get_configuration_overrides(handler.get_parameter_overrides(), logger);

        auto_release_ptr<Project> project = load_project(project_path, logger);
        if (project.get() == nullptr)
        {
            LOG_ERROR(logger, "could not load project %s.", project_path.c_str());
            return 1;
        }

        const Configuration* configuration = project->configurations().get_by_name(configuration_name.c_str());
        if (configuration == nullptr)
        {
            LOG_ERROR(logger, "project %s has no configuration \"%s\".", project_path.c_str(), configuration_name.c_str());
            return 1;
        }

        const std::string& resolution = handler.get_resolution();
        if (!resolution.empty() && !set_resolution(*project, resolution, logger))
            return 1;

        ParamArray params = configuration->get_inherited_parameters();

        const std::string thread_count = handler.get_thread_count();
        if (!thread_count.empty())
            params.insert("rendering_threads", thread_count);

        params.merge(configuration_overrides);

        if (read_quietly<std::string>(params, "frame_renderer", "") == "progressive" &&
            !params.exist_path("progressive_frame_renderer.max_average_spp") &&
            !params.exist_path("progressive_frame_renderer.time_limit"))
        {
            LOG_WARNING(
                logger,
                "configuration \"%s\" renders progressively without a sample or time limit; "
                "rendering until interrupted.",
                configuration_name.c_str());
        }

        // The rendering threads' errors count too.
        EventCounters event_counters;
        LoggedEventCounter logged_events(event_counters, LoggedEventCounter::AllThreads);

        const RenderOutcome outcome = render(*project, params, project_path, output_path, logger);

        if (!outcome.m_succeeded)
        {
            if (g_stop_signal != 0)
            {
                return
                    end_stopped_render(
                        *project->get_frame(),
                        project_path,
                        output_path,
                        outcome.m_anything_rendered,
                        outcome.m_render_time,
                        logger);
            }

            LOG_ERROR(logger, "rendering %s did not succeed.", project_path.c_str());
            return 1;
        }

        if (!write_frame(*project->get_frame(), output_path, logger))
            return 1;

        logged_events.update();
        const std::size_t error_count = event_counters.get_error_count();
        if (error_count > 0)
        {
            LOG_ERROR(
                logger,
                "rendered %s in %.1f s and wrote %s, but %zu error%s logged while rendering.",
                project_path.c_str(),
                outcome.m_render_time,
                output_path.c_str(),
                error_count,
                error_count > 1 ? "s were" : " was");
            return 1;
        }

        LOG_INFO(
            logger,
            "rendered %s in %.1f s and wrote %s.",
            project_path.c_str(),
            outcome.m_render_time,
            output_path.c_str());

        return 0;
    }
}

int main(int argc, char* argv[])
{
    SuperLogger logger;

    // The command line's texts (usage, version) read as plain text.
    logger.set_all_formats("{category}: {message}");
    logger.set_format(LogMessage::Info, "{message}");

    CommandLineHandler handler;
    handler.parse(argc, argv, logger);
    handler.apply(logger);

    if (handler.is_informational())
    {
        if (argc > 1)
            return 0;

        LOG_ERROR(logger, "no project given; see --help.");
        return 1;
    }

    if (!handler.check(logger))
        return 1;

    logger.reset_all_formats();

    // The library's messages reach the console through the global logger.
    global_logger().set_verbosity_level(logger.get_verbosity_level());
    global_logger().add_target(logger.get_log_target());
    const int exit_code = render_project(handler, logger);
    global_logger().remove_target(logger.get_log_target());

    return exit_code;
}
