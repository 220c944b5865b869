/*
 * Drives a render on its own thread and runs project edits on the GUI thread while the render
 * thread is held. start_rendering() builds the renderer, its tile callbacks and the thread; the
 * controller's events then block that thread while the slots here run, and queued actions are
 * applied at rendering begin. Requests go the other way through the controller's single status
 * value. A render counts as running until slot_master_renderer_thread_finished() destroys the
 * renderer, and that slot needs the GUI event loop to be served.
 */
#include "renderingmanager.h"

#include "studio/mainwindow/rendering/cameracontroller.h"
#include "studio/mainwindow/rendering/qttilecallback.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/statusbar.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/logerrorrecorder.h"

#include "shared/application/application.h"
#include "shared/application/progresstilecallback.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/tilecallbackcollection.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/analysis.h"
#include "foundation/image/image.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // A plain pointer that this code never deletes. It is read when a render starts, so a new
    // value takes effect with the next render, and the factory must outlive the renders that use
    // it.
    ITileCallbackFactory* g_extra_tile_callback_factory = nullptr;
    std::string g_autosave_directory;

    // The three words are forms of one verb: "Written", "written" and "write" give the title
    // "Project Being Written", the text "is being written by a script" and the hint "once that
    // write has ended".
    void show_claimed_message(
        const Project&                          project,
        const char*                             title,
        const char*                             use,
        const char*                             claim,
        const RenderingManager::RefusedChanges  refused_changes)
    {
        // The name and the verb are put in by one arg() call, so a "%2" inside a project name is
        // shown as it stands and not replaced.
        show_message_box(
            QApplication::activeWindow(),
            QMessageBox::Warning,
            QString("Project Being %1").arg(title),
            QString("Project \"%1\" is being %2 by a script.").arg(QString::fromUtf8(project.get_name()), use),
            QString(
                refused_changes == RenderingManager::ChangesKeptInWindow
                    ? "The changes in this window were not applied. They stay in it, to be applied with OK once that %1 has ended."
                    : "The project can be changed, saved or closed once that %1 has ended.").arg(claim));
    }
}

// True means refused: the user has been told and the caller must leave the project alone. Only a
// write is looked at here; a render claim is the business of refuse_while_claimed_elsewhere().
bool refuse_while_written(const Project& project, const RenderingManager::RefusedChanges refused_changes)
{
    if (!project.is_being_written())
        return false;

    show_claimed_message(project, "Written", "written", "write", refused_changes);
    return true;
}

void set_extra_tile_callback_factory(ITileCallbackFactory* factory)
{
    g_extra_tile_callback_factory = factory;
}

// A directory set by set_autosave_directory() wins; otherwise a root of /apps/studio gives
// /apps/studio/images/autosave.
std::string get_autosave_directory()
{
    if (!g_autosave_directory.empty())
        return g_autosave_directory;

    // A null root is replaced before use, since a path cannot be built from a null pointer.
    const char* root = lanterrow::shared::Application::get_root_path();
    return (boost::filesystem::path(root != nullptr ? root : "") / "images" / "autosave").string();
}

// A render under way keeps the directory that start_rendering() took for it.
void set_autosave_directory(const std::string& path)
{
    g_autosave_directory = path;
}

//
// Runs the master renderer; a render that did not succeed is reported by a signal.
//

class MasterRendererThread
  : public QThread
{
    Q_OBJECT

  public:
    // Both objects are held by reference and used by run() until the render returns, so they must
    // outlive the running thread.
    MasterRendererThread(MasterRenderer& master_renderer, IRendererController& renderer_controller)
      : m_master_renderer(master_renderer)
      , m_renderer_controller(renderer_controller)
      , m_failed(false)
    {
    }

    // True when the library ended the render as failed; read once the thread has said so.
    bool has_failed() const
    {
        return m_failed;
    }

  signals:
    void signal_rendering_failed();

  private:
    MasterRenderer&         m_master_renderer;
    IRendererController&    m_renderer_controller;
    // Written on the render thread and read on the GUI thread, hence atomic.
    std::atomic<bool>       m_failed;

    void run() override
    {
        LOG_DEBUG(global_logger(), "master renderer thread has started.");

        set_current_thread_name("master_renderer");

        const MasterRenderer::RenderingResult result = m_master_renderer.render(m_renderer_controller);

        // Only a Failed result sets the flag, while any result other than Succeeded raises the
        // signal below. The slots on that signal therefore clean up, and the error report is
        // decided later from has_failed().
        m_failed = result.m_status == MasterRenderer::RenderingResult::Failed;

        if (result.m_status != MasterRenderer::RenderingResult::Succeeded)
            emit signal_rendering_failed();

        LOG_DEBUG(global_logger(), "master renderer thread is ending...");
    }
};

// Qt calls the slots of a signal in the order they were connected, and the code relies on it: on
// an abort the cause is noted first, then slot_rendering_end() runs, then the frame is archived or
// skipped. Moving a connect() call changes that order.
RenderingManager::RenderingManager(StatusBar& status_bar)
  : m_status_bar(status_bar)
  , m_project(nullptr)
  , m_rendering_mode(InteractiveRendering)
  , m_preparing_scene(false)
  , m_render_tab(nullptr)
  , m_has_camera_changed(false)
  , m_status_on_resume(IRendererController::ContinueRendering)
  , m_stuck(false)
  , m_rendering_failed(false)
{
    lanterrow::shared::Application::initialize_resource_search_paths(m_resource_search_paths);

    // One shot per stop request. The period is in seconds and the timer takes milliseconds, so 5 s
    // would be set as 5000.
    m_stop_timer.setSingleShot(true);
    m_stop_timer.setInterval(StopGracePeriod * 1000);
    connect(&m_stop_timer, &QTimer::timeout, this, &RenderingManager::slot_stop_timeout);

    // On the render thread, before the slots below: an abort that nobody asked for is a
    // failure (the library could not prepare or render the scene).
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_abort,
            this, &RenderingManager::note_rendering_abort, Qt::DirectConnection);

    // The render thread waits while the GUI thread handles each event, so scheduled
    // actions run while the library does not touch the project.
    connect(&m_renderer_controller, &QtRendererController::signal_frame_begin,
            this, &RenderingManager::slot_frame_begin, Qt::BlockingQueuedConnection);
    // A blocking queued connection deadlocks if the signal is emitted on the receiver's own
    // thread, so these events must come from the render thread. For the same reason the GUI thread
    // must not block on that thread while it still raises events.
    connect(&m_renderer_controller, &QtRendererController::signal_frame_end,
            this, &RenderingManager::slot_frame_end, Qt::BlockingQueuedConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_begin,
            this, &RenderingManager::slot_rendering_begin, Qt::BlockingQueuedConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_success,
            this, &RenderingManager::slot_rendering_end, Qt::BlockingQueuedConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_abort,
            this, &RenderingManager::slot_rendering_end, Qt::BlockingQueuedConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_pause,
            this, &RenderingManager::slot_rendering_pause, Qt::BlockingQueuedConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_resume,
            this, &RenderingManager::slot_rendering_resume, Qt::BlockingQueuedConnection);

    // The frame is archived on the render thread, which waits at this moment anyway, so
    // that the GUI thread never waits for the disk.
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_success,
            this, &RenderingManager::archive_frame_if_enabled, Qt::DirectConnection);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_abort,
            this, &RenderingManager::archive_frame_if_enabled, Qt::DirectConnection);

    // After the slots above, so that slot_rendering_end() has run when this is emitted.
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_success,
            this, &RenderingManager::signal_rendering_end);
    connect(&m_renderer_controller, &QtRendererController::signal_rendering_abort,
            this, &RenderingManager::signal_rendering_end);
}

RenderingManager::~RenderingManager()
{
    // The render thread may be blocked on a slot here: the event loop serves it until
    // the render has ended (the main window normally did this already).
    if (is_rendering())
    {
        abort_rendering();
        wait_until_rendering_end();
    }

    // finished() is emitted shortly before the thread has really ended, and destroying a QThread
    // that still runs is a fatal error in Qt.
    if (m_master_renderer_thread)
        m_master_renderer_thread->wait();

    // The logger was given a plain pointer to the recorder, so it has to let go of it before the
    // recorder is destroyed.
    if (m_error_recorder)
        global_logger().remove_target(m_error_recorder.get());

    // Actions still waiting are destroyed without being run.
    m_scheduled_actions.clear();
    m_sticky_actions.clear();
}

// Call it on the GUI thread and only when is_rendering() is false, because it replaces the
// renderer that a running thread would still be using. The project and the tab are kept as plain
// pointers and used by the slots up to the end of the render, so they must live that long.
void RenderingManager::start_rendering(
    Project*            project,
    const ParamArray&   params,
    const RenderingMode mode,
    RenderTab*          render_tab)
{
    m_project = project;
    m_params = params;
    m_rendering_mode = mode;
    m_render_tab = render_tab;

    RenderWidget* render_widget = m_render_tab->get_render_widget();
    render_widget->start_render();

    // The factories are built in locals and moved into the members once the new renderer exists.
    // The collection and the renderer were given their plain addresses, which stay valid because
    // moving a unique_ptr does not move the object it owns.
    std::unique_ptr<TileCallbackCollectionFactory> tile_callback_factory(new TileCallbackCollectionFactory());
    std::unique_ptr<QtTileCallbackFactory> qt_tile_callback_factory(new QtTileCallbackFactory(render_widget));
    // Without a "passes" parameter, progress is reported for a single pass.
    std::unique_ptr<shared::ProgressTileCallbackFactory> progress_tile_callback_factory(
        new shared::ProgressTileCallbackFactory(
            global_logger(),
            m_params.get_optional<std::size_t>("passes", 1)));
    tile_callback_factory->insert(qt_tile_callback_factory.get());
    tile_callback_factory->insert(progress_tile_callback_factory.get());
    if (g_extra_tile_callback_factory != nullptr)
        tile_callback_factory->insert(g_extra_tile_callback_factory);

    // The previous renderer is gone already (its thread has finished); its factories go now.
    m_master_renderer.reset(
        new MasterRenderer(
            *m_project,
            m_params,
            m_resource_search_paths,
            tile_callback_factory.get()));
    m_tile_callback_factory = std::move(tile_callback_factory);
    m_qt_tile_callback_factory = std::move(qt_tile_callback_factory);
    m_progress_tile_callback_factory = std::move(progress_tile_callback_factory);

    // The previous thread has emitted finished(); it is waited for before it is destroyed.
    if (m_master_renderer_thread)
        m_master_renderer_thread->wait();

    MasterRendererThread* thread = new MasterRendererThread(*m_master_renderer, m_renderer_controller);
    m_master_renderer_thread.reset(thread);

    // The errors of this render, for the report of its failure.
    if (m_error_recorder)
        global_logger().remove_target(m_error_recorder.get());
    // The old recorder was taken off the logger just above, before this reset destroys it. A new
    // one keeps the errors of an earlier render out of the report.
    m_error_recorder.reset(new LogErrorRecorder());
    global_logger().add_target(m_error_recorder.get());
    // Cleared before the thread starts, since note_rendering_abort() may set it from the render
    // thread.
    m_rendering_failed = false;
    // Taken here, on the GUI thread, because archive_frame_to_disk() runs on the render thread and
    // the global string has no lock.
    m_autosave_directory = get_autosave_directory();

    // The thread object is new for each render, so these connections do not pile up. The signals
    // are emitted on the render thread and queued to this object in order, so the clean-up slots
    // run before slot_master_renderer_thread_finished().
    connect(thread, &MasterRendererThread::signal_rendering_failed, this, &RenderingManager::slot_frame_end);
    connect(thread, &MasterRendererThread::signal_rendering_failed, this, &RenderingManager::slot_rendering_failed);
    connect(thread, &MasterRendererThread::signal_rendering_failed, this, &RenderingManager::signal_rendering_end);
    connect(thread, &QThread::finished, this, &RenderingManager::slot_master_renderer_thread_finished);

    // What the previous render left is dropped here; what is asked from now on, an abort
    // before the thread begins included, reaches this render.
    m_renderer_controller.set_status(IRendererController::ContinueRendering);
    m_status_on_resume = IRendererController::ContinueRendering;
    m_has_camera_changed = false;
    // Started last, when the connections, the status and the flags are all in place.
    thread->start();
}

// Stays true a little longer than the render itself: from start_rendering() until the finished()
// signal of the thread has been handled.
bool RenderingManager::is_rendering() const
{
    return m_master_renderer != nullptr;
}

bool RenderingManager::is_preparing_scene() const
{
    // Set at rendering begin and cleared at the first frame begin, or at the end of a render that
    // never reached a frame.
    return m_preparing_scene;
}

bool RenderingManager::is_rendering_paused() const
{
    // Tells what was asked for, not what the renderer has done: it is true as soon as
    // pause_rendering() returns.
    return m_renderer_controller.get_status() == IRendererController::PauseRendering;
}

// Pumps events instead of blocking, because the render thread may be waiting for a slot here and
// the end of the render also arrives as an event. Other GUI events are handled meanwhile, so
// callers must expect their own state to change. It asks for no stop itself; call
// abort_rendering() first. False means that the render was given up as stuck.
bool RenderingManager::wait_until_rendering_end()
{
    while (is_rendering() && !m_stuck)
        QCoreApplication::processEvents();

    return !is_rendering();
}

bool RenderingManager::is_rendering_stuck() const
{
    return m_stuck;
}

// Only asks for the stop and returns at once; the end of the render comes later through the slots.
void RenderingManager::abort_rendering()
{
    LOG_INFO(global_logger(), "aborting rendering...");
    m_renderer_controller.set_status(IRendererController::AbortRendering);

    // A repeated request does not extend the countdown: with a period of 5 s, requests at 0 s and
    // 3 s still time out at 5 s.
    if (is_rendering() && !m_stop_timer.isActive() && !m_stuck)
        m_stop_timer.start();
}

void RenderingManager::restart_rendering()
{
    LOG_DEBUG(global_logger(), "restarting rendering...");
    request_unless_paused(IRendererController::RestartRendering);
}

// Unlike a restart, this leads to a new rendering begin, where the sticky and scheduled actions
// run, so edits of the project go through it.
void RenderingManager::reinitialize_rendering()
{
    LOG_DEBUG(global_logger(), "reinitializing rendering...");
    request_unless_paused(IRendererController::ReinitializeRendering);
}

void RenderingManager::request_unless_paused(const IRendererController::Status status)
{
    // The status holds one request: a restart or a reinitialisation would replace the
    // pause, and the render would go on while the Pause button still shows it paused.
    // A reinitialisation renders the frame again too, so it wins over a restart.
    if (is_rendering_paused())
    {
        // During a pause, a restart followed by a reinitialisation leaves the reinitialisation
        // held, and so does the opposite order.
        if (m_status_on_resume != IRendererController::ReinitializeRendering)
            m_status_on_resume = status;
        return;
    }

    m_renderer_controller.set_status(status);
}

void RenderingManager::pause_rendering()
{
    LOG_INFO(global_logger(), "pausing rendering...");
    m_renderer_controller.set_status(IRendererController::PauseRendering);
}

void RenderingManager::resume_rendering()
{
    LOG_INFO(global_logger(), "resuming rendering...");

    // Straight to the held request: a resume first would let the old frame go on meanwhile.
    m_renderer_controller.set_status(m_status_on_resume);
    // Reset so that the next pause and resume does not repeat a request already made.
    m_status_on_resume = IRendererController::ContinueRendering;
}

// Takes ownership but asks the renderer for nothing: the action waits until some rendering begin
// comes.
void RenderingManager::schedule(std::unique_ptr<IScheduledAction> action)
{
    m_scheduled_actions.push_back(std::move(action));
}

// False means refused: the action is destroyed without being run. True means that it has run, or
// during a render only that it is queued. A queued action is run on the project being rendered and
// not on the argument, so the two must be the same project.
bool RenderingManager::schedule_or_execute(
    std::unique_ptr<IScheduledAction>   action,
    Project&                            project,
    const RefusedChanges                refused_changes)
{
    if (!is_rendering())
    {
        if (refuse_while_claimed_elsewhere(project, refused_changes))
            return false;

        (*action)(project);
        return true;
    }

    // Queued behind any pending action rather than replacing it: all run at the same
    // rendering begin, in arrival order.
    schedule(std::move(action));
    reinitialize_rendering();
    return true;
}

bool RenderingManager::is_claimed_elsewhere(const Project& project) const
{
    // While this manager renders, the render claim is its own render's.
    return (!is_rendering() && project.is_rendering()) || project.is_being_written();
}

// The write is tested first because it has its own message; a claim still found after that is a
// render.
bool RenderingManager::refuse_while_claimed_elsewhere(const Project& project, const RefusedChanges refused_changes) const
{
    if (refuse_while_written(project, refused_changes))
        return true;

    if (!is_claimed_elsewhere(project))
        return false;

    show_claimed_message(project, "Rendered", "rendered", "render", refused_changes);
    return true;
}

// Blocks the calling thread, checking every 10 ms, and handles no events meanwhile. The steady
// clock keeps the deadline right when the system time is changed. The claim is read once more at
// the end, so a write that ends at the last moment still gives true.
bool RenderingManager::wait_for_write_elsewhere(const Project& project) const
{
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ScriptWriteGracePeriod);

    while (project.is_being_written() && std::chrono::steady_clock::now() < deadline)
        foundation::sleep(10);

    return !project.is_being_written();
}

// An action set under a key already in use replaces the earlier one, which is destroyed. Unlike a
// scheduled action it stays, and runs at every rendering begin until it is replaced or cleared.
void RenderingManager::set_sticky_action(const std::string& key, std::unique_ptr<IStickyAction> action)
{
    m_sticky_actions[key] = std::move(action);
}

void RenderingManager::clear_scheduled_actions()
{
    // The pending actions are dropped, not run.
    m_scheduled_actions.clear();
}

void RenderingManager::clear_sticky_actions()
{
    m_sticky_actions.clear();
}

void RenderingManager::slot_abort_rendering()
{
    abort_rendering();
}

void RenderingManager::slot_restart_rendering()
{
    restart_rendering();
}

void RenderingManager::slot_reinitialize_rendering()
{
    reinitialize_rendering();
}

void RenderingManager::run_sticky_actions()
{
    for (auto& entry : m_sticky_actions)
        (*entry.second)(*m_master_renderer, *m_project);
}

void RenderingManager::run_scheduled_actions()
{
    while (!m_scheduled_actions.empty())
    {
        // Taken off the queue before it runs, so an action may schedule another one: the loop goes
        // on until the queue is empty and runs that one too.
        std::unique_ptr<IScheduledAction> action = std::move(m_scheduled_actions.front());
        m_scheduled_actions.pop_front();
        (*action)(*m_project);
    }
}

// The render thread waits during this slot, so the actions may change the project and the
// renderer. It runs again after a reinitialisation, not only once per render.
void RenderingManager::slot_rendering_begin()
{
    m_preparing_scene = true;

    run_sticky_actions();
    run_scheduled_actions();

    // Camera control is on only during an interactive render; slot_rendering_end() and
    // slot_rendering_failed() switch it off again.
    if (m_rendering_mode == InteractiveRendering)
        m_render_tab->get_camera_controller()->set_enabled(true);

    // The time starts from zero here, so after a reinitialisation the earlier frames no longer
    // count.
    m_rendering_stopwatch.clear();
}

void RenderingManager::slot_rendering_pause()
{
    // Reached when the renderer reports the pause, not when it is asked for, so the time up to
    // that point is counted.
    m_rendering_stopwatch.pause();
}

void RenderingManager::slot_rendering_resume()
{
    m_rendering_stopwatch.resume();
}

void RenderingManager::slot_frame_begin()
{
    m_preparing_scene = false;

    // The camera is updated while the render thread waits. Several moves between two frames set
    // the same flag and end in a single update.
    if (m_has_camera_changed)
    {
        m_render_tab->get_camera_controller()->update_camera_transform();
        m_has_camera_changed = false;
    }

    m_status_bar.start_rendering_time_display(&m_rendering_stopwatch);
    m_rendering_stopwatch.start();
}

// Also connected to the thread's failure signal, so that the time display stops for a render that
// ended without a frame end.
void RenderingManager::slot_frame_end()
{
    m_rendering_stopwatch.measure();
    m_status_bar.stop_rendering_time_display();

    if (m_render_tab != nullptr)
        m_render_tab->get_render_widget()->update();
}

void RenderingManager::note_rendering_abort()
{
    // Render thread, while the GUI thread may ask for an abort: a failure that comes with
    // an abort asked for is taken for a stop.
    if (m_renderer_controller.get_status() != IRendererController::AbortRendering)
        m_rendering_failed = true;
}

// Runs for a finished and for an aborted render alike. The render thread still waits, so the frame
// can be read for the figures below.
void RenderingManager::slot_rendering_end()
{
    m_preparing_scene = false;

    if (m_rendering_mode == InteractiveRendering)
        m_render_tab->get_camera_controller()->set_enabled(false);

    m_render_tab->get_camera_controller()->save_camera_target();

    // Reported once its thread has finished.
    if (m_rendering_failed)
        return;

    print_final_rendering_time();

    if (m_params.get_optional<bool>("print_final_average_luminance", false))
        print_average_luminance();

    if (m_project->get_frame()->has_valid_ref_image())
        print_rms_deviation();
}

void RenderingManager::archive_frame_if_enabled()
{
    // Render thread: the GUI thread does not change the parameters during a render. The
    // frame of a failed render is not worth keeping.
    if (!m_rendering_failed && m_params.get_optional<bool>("autosave", true))
        archive_frame_to_disk();
}

// Repeats the clean-up of slot_rendering_end() for a render that ends without a success or abort
// event. No error is shown here, since the signal also comes for other unsuccessful results; that
// is left to slot_master_renderer_thread_finished().
void RenderingManager::slot_rendering_failed()
{
    m_preparing_scene = false;

    if (m_rendering_mode == InteractiveRendering)
        m_render_tab->get_camera_controller()->set_enabled(false);

    m_render_tab->get_camera_controller()->save_camera_target();
}

// Nothing to do at the start or end of a camera drag: slot_camera_changed() handles each move by
// itself.
void RenderingManager::slot_camera_change_begin()
{
}

// The camera itself is not touched here, as the render may be reading it. The flag is picked up by
// slot_frame_begin() after the restart; during a pause the restart is held, so the move shows only
// after the resume.
void RenderingManager::slot_camera_changed()
{
    m_has_camera_changed = true;
    restart_rendering();
}

void RenderingManager::slot_camera_change_end()
{
}

void RenderingManager::slot_master_renderer_thread_finished()
{
    // Makes is_rendering() false, which ends the loop of wait_until_rendering_end() and allows the
    // next start.
    m_master_renderer.reset();
    m_stop_timer.stop();

    // The recorder leaves the logger but is not destroyed, because report_rendering_failure()
    // still reads its text.
    global_logger().remove_target(m_error_recorder.get());

    // A second source for the flag: note_rendering_abort() sees only abort events, and this
    // catches a failure known from the result alone.
    if (m_master_renderer_thread->has_failed())
        m_rendering_failed = true;

    if (m_stuck)
    {
        m_stuck = false;
        LOG_INFO(global_logger(), "the render that could not stop has ended after all.");
        m_status_bar.set_text("Rendering stopped");
    }

    if (m_rendering_failed)
        report_rendering_failure();
}

void RenderingManager::slot_stop_timeout()
{
    if (!is_rendering())
        return;

    // Ends wait_until_rendering_end() with false. The render is left running with its abort
    // request in place, so it may still end later; the finished slot then clears this flag.
    m_stuck = true;

    LOG_ERROR(
        global_logger(),
        "rendering did not stop within %d s (a shader or a file read that does not return?); "
        "no project can be opened or closed while it runs: save the project and quit the studio.",
        StopGracePeriod);
    m_status_bar.stop_rendering_time_display();
    m_status_bar.set_text("Rendering cannot stop: save the project and quit");

    emit signal_rendering_stuck();
}

// Uses the time measured by slot_frame_end(). The status tells a stop from a natural end, so
// nothing may reset it before this runs.
void RenderingManager::print_final_rendering_time()
{
    const double seconds = m_rendering_stopwatch.get_seconds();
    const std::string rendering_time = pretty_time(seconds, 3);

    // Asked for by Stop, or by the closing or replacing of the project.
    if (m_renderer_controller.get_status() == IRendererController::AbortRendering)
    {
        LOG_INFO(global_logger(), "rendering stopped after %s.", rendering_time.c_str());
        m_status_bar.set_text("Rendering stopped after " + rendering_time);
    }
    else
    {
        LOG_INFO(global_logger(), "rendering finished in %s.", rendering_time.c_str());
        m_status_bar.set_text("Rendering finished in " + rendering_time);
    }
}

void RenderingManager::report_rendering_failure()
{
    // The recorder is off the logger by now, so the line logged below does not get into the text
    // sent with the signal.
    const QString errors = m_error_recorder->get_text();

    LOG_ERROR(global_logger(), "rendering failed; no image was autosaved.");
    m_status_bar.set_text("Rendering failed");

    emit signal_rendering_failed(errors);
}

void RenderingManager::print_average_luminance()
{
    const double average_luminance = compute_average_luminance(m_project->get_frame()->image());
    LOG_DEBUG(global_logger(), "final average luminance is %s.", pretty_scalar(average_luminance, 6).c_str());
}

// The frame must have a reference image, which is dereferenced without a test;
// slot_rendering_end() checks has_valid_ref_image() first.
void RenderingManager::print_rms_deviation()
{
    const Frame& frame = *m_project->get_frame();
    const double rmsd = compute_rms_deviation(frame.image(), *frame.ref_image());
    LOG_INFO(global_logger(), "final rms deviation is %s.", pretty_scalar(rmsd, 6).c_str());
}

void RenderingManager::archive_frame_to_disk()
{
    LOG_INFO(global_logger(), "archiving frame to disk...");

    // The overload with an error code does not throw, and an existing directory is no error. A
    // directory that could not be made shows up as a failed archive below.
    boost::system::error_code error;
    boost::filesystem::create_directories(m_autosave_directory, error);

    // The frame reports its own write errors; a failure is reported here too, never silent.
    if (!m_project->get_frame()->archive(m_autosave_directory.c_str()))
        LOG_ERROR(global_logger(), "could not archive the frame to %s.", m_autosave_directory.c_str());
}

}   // namespace studio
}   // namespace lanterrow

#include "renderingmanager.moc"
