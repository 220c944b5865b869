#pragma once

#include "studio/mainwindow/rendering/qtrenderercontroller.h"

#include "renderer/utility/paramarray.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QThread>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace lanterrow { namespace shared { class ProgressTileCallbackFactory; } }
namespace lanterrow { namespace studio { class MasterRendererThread; } }
namespace lanterrow { namespace studio { class QtTileCallbackFactory; } }
namespace lanterrow { namespace studio { class LogErrorRecorder; } }
namespace lanterrow { namespace studio { class RenderTab; } }
namespace lanterrow { namespace studio { class StatusBar; } }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class MasterRenderer; }
namespace renderer { class Project; }
namespace renderer { class TileCallbackCollectionFactory; }

namespace lanterrow {
namespace studio {

//
// Runs one render of the open project at a time, on a thread of its own. The GUI thread
// never waits for the renderer: the controller's events reach the slots here through
// blocking queued connections (the render thread waits while the GUI thread handles
// them), tiles reach the render widget through queued repaint requests, and the GUI
// thread steers the render only through the controller's atomic status. Project edits
// made during a render are scheduled and run at the next rendering begin, while the
// renderer waits; while another render or a write (a script's) claims the project, they
// are refused.
//
// A render ends in one of three ways, each said in the status bar: it finished, it was
// stopped (an abort asked for), or it failed (it ended without being asked to, or the
// library refused it). A failed render writes no autosave and is reported with the
// errors logged while it ran.
//
// GUI thread only. The project and the render tab given to start_rendering() must
// outlive the render: the main window aborts and waits for it before replacing them.
//

class RenderingManager
  : public QObject
{
    Q_OBJECT

  public:
    enum RenderingMode
    {
        InteractiveRendering,
        FinalRendering
    };

    // What the message of a refusal adds: a window that keeps the refused changes for a
    // later OK says that they were not applied.
    enum RefusedChanges
    {
        ChangesNotKept,
        ChangesKeptInWindow
    };

    class IScheduledAction
    {
      public:
        virtual ~IScheduledAction() = default;
        virtual void operator()(renderer::Project& project) = 0;
    };

    class IStickyAction
    {
      public:
        virtual ~IStickyAction() = default;
        virtual void operator()(renderer::MasterRenderer& master_renderer, renderer::Project& project) = 0;
    };

    explicit RenderingManager(StatusBar& status_bar);
    ~RenderingManager() override;

    void start_rendering(
        renderer::Project*              project,
        const renderer::ParamArray&     params,
        const RenderingMode             mode,
        RenderTab*                      render_tab);

    bool is_rendering() const;
    bool is_rendering_paused() const;

    // True from a rendering begin until its frame begins: the render thread then edits
    // and rebuilds the scene's ray tracing data, which nothing else may read.
    bool is_preparing_scene() const;

    // Serves the event loop until the render has ended, or, after an abort, until it is
    // stuck; true when it ended. Never from a slot the render thread is blocked on.
    bool wait_until_rendering_end();

    // True when an abort was asked StopGracePeriod seconds ago or more and the render
    // has not ended: a rendering thread does not return (a shader that loops, a file
    // read that blocks). It still reads the project, which must stay as it is; it becomes
    // false if the render ends after all.
    bool is_rendering_stuck() const;

    static const int StopGracePeriod = 5;   // seconds

    void abort_rendering();
    // A paused render stays paused: the restart or reinitialisation asked for meanwhile
    // is held, and takes effect when it resumes.
    void restart_rendering();
    void reinitialize_rendering();
    void pause_rendering();
    void resume_rendering();

    void schedule(std::unique_ptr<IScheduledAction> action);
    // Runs the action on the project at once when idle, else at the next rendering begin;
    // false when it was refused (see refuse_while_claimed_elsewhere()).
    bool schedule_or_execute(
        std::unique_ptr<IScheduledAction>   action,
        renderer::Project&                  project,
        const RefusedChanges                refused_changes = ChangesNotKept);

    // Whether a render other than this manager's, or a write, claims the project: a
    // script's, since the studio's own saves run on the GUI thread.
    bool is_claimed_elsewhere(const renderer::Project& project) const;

    // True, after a message box that says why, when a render other than this manager's
    // or a write (a script's) claims the project: the studio cannot hold them, so what
    // would change, write or free the project waits until they have ended.
    bool refuse_while_claimed_elsewhere(
        const renderer::Project&            project,
        const RefusedChanges                refused_changes = ChangesNotKept) const;

    // Waits, ScriptWriteGracePeriod seconds at most, until no write (a script's) claims
    // the project; true when none does. Serves no event: a write needs nothing of the GUI
    // thread, and nothing may change the project meanwhile.
    bool wait_for_write_elsewhere(const renderer::Project& project) const;

    static const int ScriptWriteGracePeriod = 3;    // seconds, as the interpreter's exit gives a script's calls
    void set_sticky_action(const std::string& key, std::unique_ptr<IStickyAction> action);
    void clear_scheduled_actions();
    void clear_sticky_actions();

  public slots:
    void slot_abort_rendering();
    void slot_restart_rendering();
    void slot_reinitialize_rendering();

  signals:
    void signal_rendering_end();
    void signal_rendering_stuck();

    // Once the failed render's thread has finished: the errors it logged, one a line.
    void signal_rendering_failed(const QString& errors);

  public slots:
    // The render tab's camera moves: a move restarts the frame, and the next frame
    // begins with the camera written into the scene.
    void slot_camera_change_begin();
    void slot_camera_changed();
    void slot_camera_change_end();

  private slots:
    void slot_rendering_begin();
    void slot_rendering_pause();
    void slot_rendering_resume();
    void slot_rendering_end();
    void slot_rendering_failed();
    void slot_frame_begin();
    void slot_frame_end();
    void slot_master_renderer_thread_finished();
    void slot_stop_timeout();

  private:
    typedef foundation::Stopwatch<foundation::DefaultWallclockTimer> StopwatchType;

    StatusBar&                                              m_status_bar;
    QtRendererController                                    m_renderer_controller;
    renderer::Project*                                      m_project;
    renderer::ParamArray                                    m_params;
    foundation::SearchPaths                                 m_resource_search_paths;
    RenderingMode                                           m_rendering_mode;
    bool                                                    m_preparing_scene;
    RenderTab*                                              m_render_tab;
    std::unique_ptr<QtTileCallbackFactory>                  m_qt_tile_callback_factory;
    std::unique_ptr<shared::ProgressTileCallbackFactory>    m_progress_tile_callback_factory;
    std::unique_ptr<renderer::TileCallbackCollectionFactory> m_tile_callback_factory;
    std::unique_ptr<renderer::MasterRenderer>               m_master_renderer;
    std::unique_ptr<MasterRendererThread>                   m_master_renderer_thread;
    StopwatchType                                           m_rendering_stopwatch;
    std::list<std::unique_ptr<IScheduledAction>>            m_scheduled_actions;
    std::map<std::string, std::unique_ptr<IStickyAction>>   m_sticky_actions;
    bool                                                    m_has_camera_changed;   // kept through reinitialisations
    renderer::IRendererController::Status                   m_status_on_resume;     // the request held through a pause
    QTimer                                                  m_stop_timer;   // from the abort
    bool                                                    m_stuck;
    foundation::auto_release_ptr<LogErrorRecorder>          m_error_recorder;
    std::string                                             m_autosave_directory;   // of the render, read by its thread
    std::atomic<bool>                                       m_rendering_failed;  // also written by the render thread

    void note_rendering_abort();
    void request_unless_paused(const renderer::IRendererController::Status status);

    void run_sticky_actions();
    void run_scheduled_actions();
    void print_final_rendering_time();
    void report_rendering_failure();
    void print_average_luminance();
    void print_rms_deviation();
    void archive_frame_if_enabled();
    void archive_frame_to_disk();
};

// True, after a message box that says why, when a write (a script's) claims the project:
// for the editors of what a write reads but a render does not (the configurations), which
// a render leaves free. GUI thread.
bool refuse_while_written(
    const renderer::Project&                project,
    const RenderingManager::RefusedChanges  refused_changes = RenderingManager::ChangesNotKept);

// The tests' seam into the renders: when a factory is installed, each render started from
// then on also feeds its callbacks, after the studio's own, on the library's threads. GUI
// thread; the factory must outlive the renders it joined. Null installs none.
void set_extra_tile_callback_factory(renderer::ITileCallbackFactory* factory);

// Where renders are autosaved: the installation's images/autosave folder, unless the
// tests named another one. GUI thread.
std::string get_autosave_directory();

// The tests' seam into the autosaves: the renders started from then on write them into
// the folder; empty goes back to the installation's. GUI thread.
void set_autosave_directory(const std::string& path);

}   // namespace studio
}   // namespace lanterrow
