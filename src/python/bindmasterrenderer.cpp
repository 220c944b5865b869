#include "python/bindings.h"
#include "python/dict2dict.h"
#include "python/gillocks.h"
#include "python/renderingcallbacks.h"
#include "python/renderingprojects.h"
#include "python/signalwatch.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bindmasterrenderer
{
    using renderer::MasterRenderer;

    // <root>/shaders of the installation that holds this code, where OSL's standard
    // headers are. Empty when the code's file is unknown.
    const std::string& installation_shaders_path()
    {
        static const std::string path = []() -> std::string
        {
            const foundation::APIString root =
                foundation::SharedLibrary::get_installation_root_from_symbol(
                    reinterpret_cast<const void*>(&installation_shaders_path));

            return root.empty() ? std::string() : (boost::filesystem::path(root.c_str()) / "shaders").string();
        }();

        return path;
    }

    template <typename T>
    T& extract_argument(const bpy::object& argument, const char* expectation)
    {
        bpy::extract<T&> extracted(argument);
        if (!extracted.check())
        {
            PyErr_Format(PyExc_TypeError, "%s, not %.100s", expectation, Py_TYPE(argument.ptr())->tp_name);
            bpy::throw_error_already_set();
        }
        return extracted();
    }

    // The seconds that a render told to abort is given to return.
    const int GracePeriod = 3;

    // The milliseconds that the exit waits for the logger once it leaves threads behind.
    const std::uint32_t LoggerLockWait = 200;

    // Logs that count renders or calls ("what", pluralised) did not end within the grace
    // period of the exit, and a guess at why.
    void log_left_behind(const std::size_t count, const char* what, const char* failed, const char* guess)
    {
        if (count == 0)
            return;

        LOG_ERROR(
            renderer::global_logger(),
            "%zu %s%s %s within %d s of the interpreter's exit (%s): the process ends without waiting for %s.",
            count,
            what,
            count == 1 ? "" : "s",
            failed,
            GracePeriod,
            guess,
            count == 1 ? "it" : "them");
    }

    //
    // The renders running when the interpreter exits. Once its finalization has begun,
    // Python ends the threads that take its lock, and a thread that calls into it then
    // crashes the process: so, while the interpreter still runs, the module's exit
    // function tells every render to abort and waits for them, and for the other calls
    // into the library that other threads make, to return, with the lock released,
    // GracePeriod seconds at most; no render nor call starts from then on
    // (close_library_to_other_threads), and only the exiting thread calls into the
    // interpreter (close_interpreter_to_other_threads). A render or a call that did not
    // return in time is left behind: its threads never reach Python again
    // (stopped_at_finalization), the logger no longer waits for them, and once the
    // interpreter is finalized the process ends with the script's exit status, before
    // the library's static objects, which those threads may still use, are destroyed.
    //

    class RunningRenders
    {
      public:
        // Lists a render for its lifetime, unless the interpreter is exiting. Under the
        // interpreter lock.
        class Scope
        {
          public:
            Scope()
              : m_admitted(admit())
            {
            }

            ~Scope()
            {
                if (m_admitted)
                    leave();
            }

            Scope(const Scope&) = delete;
            Scope& operator=(const Scope&) = delete;

            bool admitted() const
            {
                return m_admitted;
            }

          private:
            const bool m_admitted;
        };

        // Any thread.
        static bool exiting()
        {
            return s_exiting.load(std::memory_order_relaxed);
        }

        // The exit function of the module.
        static void stop_at_exit()
        {
            const std::chrono::steady_clock::time_point deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(GracePeriod);

            {
                const std::lock_guard<std::mutex> lock(s_mutex);
                s_exiting.store(true, std::memory_order_relaxed);
            }
            close_library_to_other_threads();

            const std::size_t renders_left = without_gil(
                [deadline]
                {
                    std::unique_lock<std::mutex> lock(s_mutex);
                    s_returned.wait_until(lock, deadline, [] { return s_running == 0; });
                    return s_running;
                });

            // A render left behind is one of the calls left behind.
            const std::size_t calls_left = wait_for_library_calls(deadline);
            const std::size_t other_calls_left = calls_left > renders_left ? calls_left - renders_left : 0;

            if (renders_left > 0 || other_calls_left > 0)
            {
                // A thread left behind may hold the logger's lock for good, in a log target that blocks.
                renderer::global_logger().bound_lock_waits(LoggerLockWait);

                without_gil(
                    [renders_left, other_calls_left]
                    {
                        log_left_behind(
                            renders_left, "render", "did not stop",
                            "a controller, a callback or a shader that does not return?");
                        log_left_behind(
                            other_calls_left, "call", "of other threads into the library did not return",
                            "a large file read or written, or a log target that blocks?");
                    });
                on_exit(&end_before_static_destruction, nullptr);
            }

            close_interpreter_to_other_threads(deadline);
        }

      private:
        static inline std::mutex                s_mutex;
        static inline std::condition_variable   s_returned;
        static inline std::size_t               s_running = 0;
        static inline std::atomic<bool>         s_exiting{false};

        static bool admit()
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            if (s_exiting.load(std::memory_order_relaxed))
                return false;
            ++s_running;
            return true;
        }

        static void leave()
        {
            {
                const std::lock_guard<std::mutex> lock(s_mutex);
                --s_running;
            }
            s_returned.notify_all();
        }

        // Runs first among the exit handlers, as the last registered. What the renders left
        // behind were writing stays unwritten: its temporary files are removed.
        static void end_before_static_destruction(const int status, void*)
        {
            foundation::FileReplacement::remove_temporary_files();
            std::fflush(nullptr);
            _exit(status);
        }
    };

    //
    // Stands between the library and the script's controller during one render, so
    // that Ctrl-C and the interpreter's exit stop it: once the render's signal watch
    // caught an exception, and once the interpreter exits, every status query answers
    // AbortRendering; every event still reaches the script's controller. Python code
    // that runs during the render checks for pending signals itself (see SignalWatch);
    // the status queries check as well, at most once every CheckInterval, for the
    // renders that run no Python code at all. They come once per millisecond while a
    // frame renders and more often while the scene is prepared: each check takes the
    // interpreter lock, which a busy Python thread then has to hand over.
    //

    class InterruptibleController
      : public renderer::IRendererController
    {
      public:
        typedef std::chrono::steady_clock Clock;

        InterruptibleController(
            renderer::IRendererController&  controller,
            SignalWatch&                    signal_watch)
          : m_controller(controller)
          , m_signal_watch(signal_watch)
        {
        }

        void on_rendering_begin() override { m_controller.on_rendering_begin(); }
        void on_rendering_success() override { m_controller.on_rendering_success(); }
        void on_rendering_abort() override { m_controller.on_rendering_abort(); }
        void on_rendering_pause() override { m_controller.on_rendering_pause(); }
        void on_rendering_resume() override { m_controller.on_rendering_resume(); }
        void on_frame_begin() override { m_controller.on_frame_begin(); }
        void on_frame_end() override { m_controller.on_frame_end(); }
        void on_progress() override { m_controller.on_progress(); }

        Status get_status() const override
        {
            const Clock::time_point now = Clock::now();
            if (now >= m_next_check)
            {
                m_next_check = now + CheckInterval;
                m_signal_watch.check();
            }

            const Status status =
                m_signal_watch.interrupted() || RunningRenders::exiting() ? AbortRendering : m_controller.get_status();

            if (status == AbortRendering && m_abort_time.load(std::memory_order_relaxed) == 0)
                m_abort_time.store(now.time_since_epoch().count(), std::memory_order_relaxed);

            return status;
        }

        // When the render was first told to abort, in Clock ticks; 0 until then. Any thread.
        Clock::rep get_abort_time() const
        {
            return m_abort_time.load(std::memory_order_relaxed);
        }

      private:
        static constexpr std::chrono::milliseconds CheckInterval{20};

        renderer::IRendererController&  m_controller;
        SignalWatch&                    m_signal_watch;
        mutable Clock::time_point       m_next_check;
        mutable std::atomic<Clock::rep> m_abort_time{0};
    };

    //
    // Watches a render told to abort: when it has not returned GracePeriod seconds later,
    // a rendering thread does not come back (a shader that never returns, a file read
    // that blocks). render() cannot return while such a thread still uses the project,
    // and the interpreter's signal handlers cannot run while the main thread waits in
    // the library; so the watch logs why, and on the main thread it gives SIGINT and
    // SIGTERM their default action, if a handler had them, so that another Ctrl-C or
    // SIGTERM ends the process. What it changed is restored when the render returns.
    // It says nothing once the interpreter exits, which tells what becomes of the render.
    // Created and destroyed without the interpreter lock, which the log may take.
    //

    class StuckRenderWatch
    {
      public:
        explicit StuckRenderWatch(const InterruptibleController& controller)
          : m_controller(controller)
          , m_on_main_thread(getpid() == static_cast<pid_t>(syscall(SYS_gettid)))
          , m_thread(&StuckRenderWatch::run, this)
        {
        }

        ~StuckRenderWatch()
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_returned = true;
            }
            m_render_returned.notify_all();
            m_thread.join();

            for (const Replaced& replaced : m_replaced)
                sigaction(replaced.m_signal, &replaced.m_action, nullptr);
        }

        StuckRenderWatch(const StuckRenderWatch&) = delete;
        StuckRenderWatch& operator=(const StuckRenderWatch&) = delete;

      private:
        struct Replaced
        {
            int                 m_signal;
            struct sigaction    m_action;
        };

        const InterruptibleController&  m_controller;
        const bool                      m_on_main_thread;   // Python's, in a python3 process
        std::mutex                      m_mutex;
        std::condition_variable         m_render_returned;
        bool                            m_returned = false;
        std::vector<Replaced>           m_replaced;         // written by the watch thread before it ends
        std::thread                     m_thread;

        void run()
        {
            typedef InterruptibleController::Clock Clock;

            std::unique_lock<std::mutex> lock(m_mutex);

            while (!m_render_returned.wait_for(lock, std::chrono::milliseconds(100), [this]() { return m_returned; }))
            {
                const Clock::rep abort_time = m_controller.get_abort_time();
                if (abort_time == 0 ||
                    RunningRenders::exiting() ||
                    Clock::now() - Clock::time_point(Clock::duration(abort_time)) < std::chrono::seconds(GracePeriod))
                    continue;

                if (m_on_main_thread)
                {
                    default_when_handled(SIGINT);
                    default_when_handled(SIGTERM);
                }

                // Unlocked: the log may wait for the interpreter lock.
                lock.unlock();
                LOG_ERROR(
                    renderer::global_logger(),
                    "rendering threads did not come back within %d s of the abort (a shader or a file read that "
                    "does not return?); render() waits for them, since they still use the project%s.",
                    GracePeriod,
                    m_on_main_thread ? ": another Ctrl-C or SIGTERM ends the process at once" : "");
                lock.lock();

                m_render_returned.wait(lock, [this]() { return m_returned; });
            }
        }

        void default_when_handled(const int signal_number)
        {
            Replaced replaced;
            replaced.m_signal = signal_number;
            if (sigaction(signal_number, nullptr, &replaced.m_action) != 0)
                return;

            const bool handled =
                (replaced.m_action.sa_flags & SA_SIGINFO) != 0 ||
                (replaced.m_action.sa_handler != SIG_DFL && replaced.m_action.sa_handler != SIG_IGN);
            if (!handled)
                return;

            struct sigaction action;
            std::memset(&action, 0, sizeof(action));
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            sigaction(signal_number, &action, nullptr);
            m_replaced.push_back(replaced);
        }
    };

    // Marks the renderer busy for its lifetime, whichever way render() leaves.
    class RenderingScope
    {
      public:
        explicit RenderingScope(bool& rendering)
          : m_rendering(rendering)
        {
            m_rendering = true;
        }

        ~RenderingScope()
        {
            m_rendering = false;
        }

        RenderingScope(const RenderingScope&) = delete;
        RenderingScope& operator=(const RenderingScope&) = delete;

      private:
        bool& m_rendering;
    };

    //
    // What a Python MasterRenderer holds: the library's master renderer and what it
    // refers to without owning: the project (kept alive through its Python object),
    // the search paths and the tile callback (kept alive through its Python object).
    // The renderer is destroyed first. Used under the interpreter lock only.
    //

    class MasterRendererWrapper
    {
      public:
        MasterRendererWrapper(
            const bpy::object&  project,
            const bpy::dict&    params,
            const bpy::list&    search_paths,
            const bpy::object&  tile_callback)
          : m_project_object(project)
          , m_project(nullptr)
          , m_tile_callback_object(tile_callback)
          , m_tile_callback(nullptr)
          , m_rendering(false)
        {
            const renderer::ParamArray converted_params = bpy_dict_to_param_array(params);

            // The script's folders come after the installation's, so that they take precedence.
            if (!installation_shaders_path().empty())
                m_search_paths.push_back_explicit_path(installation_shaders_path().c_str());
            append_explicit_paths(m_search_paths, search_paths, "Incompatible type. Only strings accepted.");

            m_project = &extract_argument<renderer::Project>(project, "project must be a lanterrow.Project");

            if (!tile_callback.is_none())
            {
                m_tile_callback = &extract_argument<ITileCallbackWrapper>(
                    tile_callback, "tile_callback must be a lanterrow.ITileCallback or None");
            }

            // The library logs while it builds the renderer (opening the project's display).
            m_renderer = without_gil(
                [&]
                {
                    return std::make_unique<MasterRenderer>(
                        *m_project, converted_params, m_search_paths, m_tile_callback);
                });
        }

        ~MasterRendererWrapper()
        {
            // Rendering threads may still log into Python targets while they end.
            without_gil([&] { m_renderer.reset(); });
        }

        bpy::dict get_parameters() const
        {
            return param_array_to_bpy_dict(m_renderer->get_parameters());
        }

        void set_parameters(const bpy::dict& params)
        {
            check_not_rendering();
            m_renderer->get_parameters() = bpy_dict_to_param_array(params);
        }

        // Python errors raised by the controller or the tile callback are printed and do
        // not change the result: only the controller's status decides it. An exception
        // raised by a signal handler (KeyboardInterrupt on Ctrl-C) aborts the render and
        // is raised here once the library returned. Once the interpreter exits, a render
        // ends as aborted before it begins.
        bool render(renderer::IRendererController& controller)
        {
            check_not_rendering();
            RenderingProjects::check_not_rendering(*m_project);

            // Destroyed last, by when this thread holds the interpreter lock again: the
            // exit waits for it.
            const RunningRenders::Scope running;
            if (!running.admitted())
                return false;

            const RenderingScope rendering(m_rendering);
            const RenderingProjects::Scope rendering_project(*m_project, RenderingProjects::Use::Rendering);
            SignalWatch signal_watch;
            InterruptibleController interruptible(controller, signal_watch);
            const MasterRenderer::RenderingResult result = without_gil(
                [&]
                {
                    const StuckRenderWatch watch(interruptible);
                    return m_renderer->render(interruptible);
                });
            signal_watch.raise_if_interrupted();

            return result.m_status == MasterRenderer::RenderingResult::Succeeded;
        }

      private:
        // Members in this order so that the renderer goes first, then the search paths,
        // then the Python objects.
        bpy::object                         m_project_object;
        renderer::Project*                  m_project;
        bpy::object                         m_tile_callback_object;
        ITileCallbackWrapper*               m_tile_callback;
        foundation::SearchPaths             m_search_paths;
        std::unique_ptr<MasterRenderer>     m_renderer;
        bool                                m_rendering;

        // The library renders one frame at a time; a script may try to start another
        // one from a callback or from another Python thread.
        void check_not_rendering() const
        {
            if (m_rendering)
                raise_python_error(PyExc_RuntimeError, "lanterrow.MasterRenderer is already rendering");
        }
    };

    boost::shared_ptr<MasterRendererWrapper> create_master_renderer(
        const bpy::object&  project,
        const bpy::dict&    params,
        const bpy::list&    search_paths)
    {
        return boost::shared_ptr<MasterRendererWrapper>(new MasterRendererWrapper(project, params, search_paths, bpy::object()));
    }

    boost::shared_ptr<MasterRendererWrapper> create_master_renderer_with_tile_callback(
        const bpy::object&  project,
        const bpy::dict&    params,
        const bpy::list&    search_paths,
        const bpy::object&  tile_callback)
    {
        return boost::shared_ptr<MasterRendererWrapper>(new MasterRendererWrapper(project, params, search_paths, tile_callback));
    }
}

void bind_master_renderer()
{
    using namespace bindmasterrenderer;

    bpy::class_<MasterRendererWrapper, boost::shared_ptr<MasterRendererWrapper>, boost::noncopyable>(
        "MasterRenderer", "Renders the frame of a project with the parameters of a configuration.", bpy::no_init)
        .def("__init__", named_constructor(&create_master_renderer, bpy::args("self", "project", "params", "search_paths")),
             "Makes a renderer of a Project, a dict of render parameters and a list of resource search paths, "
             "searched before the module's own shaders folder, which holds OSL's standard headers.")
        .def("__init__",
             named_constructor(
                 &create_master_renderer_with_tile_callback,
                 bpy::args("self", "project", "params", "search_paths", "tile_callback")),
             "Makes a renderer of a Project, a dict of render parameters and a list of resource search paths "
             "(as above) that reports to an ITileCallback.")
        .def("get_parameters", &MasterRendererWrapper::get_parameters, bpy::args("self"), "A dict of the render parameters.")
        .def("set_parameters", &MasterRendererWrapper::set_parameters, bpy::args("self", "params"),
             "Replaces the render parameters with a dict; not while rendering.")
        .def("render", &MasterRendererWrapper::render, bpy::args("self", "controller"),
             "Renders the frame, steered by an IRendererController; True when the render succeeded (the library logs why not).");

    // Registered after the logger's, so that it runs first, while Python log targets are attached.
    bpy::import("atexit").attr("register")(bpy::make_function(&RunningRenders::stop_at_exit));
}
