/*
 * Drives the studio's real main window through Qt Test: opening, saving, rendering, file
 * monitoring, settings and window placement. A TestDialogs object stands in for the user: a test
 * sets the answers, triggers an action, then reads back which boxes were shown. Loading and
 * rendering go on beside the GUI thread, so the tests poll with wait_until() rather than expect a
 * result at once. Where a render has to stand still, a test installs a tile callback factory just
 * around the start of that render, and its callbacks block rendering threads.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/applicationsettingswindow.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/statusbar.h"
#include "studio/utility/windowbase.h"

#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/tilecallbackbase.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/system.h"
#include "foundation/utility/zip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSize>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QVector>
#include <QToolBar>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

// The private slots are the tests; the rest are helpers they share. Qt Test runs init() before and
// cleanup() after each test function, and for each row of a data-driven one, so the window and the
// dialogs are new each time. Stored settings and files in the output directory outlive a test,
// which is why tests remove or overwrite the ones they depend on.
class TestMainWindow
  : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;
    // The project as save_monitored_cornell_box() last wrote it, without its XML comments.
    // change_on_disk() starts from this text each time, so successive changes do not build on each
    // other. It belongs to the test that called that helper; the member itself is not reset
    // between tests.
    QString                         m_saved_text;

    // Looks the action up by object name among all descendants of the window. A misspelt name
    // stops the run at the assertion, where Q_ASSERT is enabled, instead of at a later use of the
    // pointer.
    QAction* action(const char* name) const
    {
        QAction* a = m_window->findChild<QAction*>(name);
        Q_ASSERT(a != nullptr);
        return a;
    }

    // Tests take this list before and after a render and compare the two, because the directory
    // may hold images of earlier runs. A directory that does not exist yet gives an empty list.
    static QStringList autosaved_files()
    {
        return QDir(QString::fromStdString(get_autosave_directory())).entryList(QStringList("autosave.*.exr"), QDir::Files);
    }

    //
    // Holds the first rendering thread that begins a tile or updates the frame, once the
    // studio has taken the event (and asked for a repaint), and posts an event to the GUI
    // thread that comes behind the repaints asked for so far; the thread goes on when the
    // GUI thread has handled that event, or after 60 s.
    //

    class RendererHold
      : public renderer::ITileCallbackFactory
    {
      public:
        // Does nothing, since the hold is a local variable of render_holding_the_renderer() and
        // goes when that function returns; deleting it here would free an object on the stack.
        void release() override {}

        // Each call gives a new callback, but they all refer to this one hold. The flags are
        // therefore shared, and one thread is held in total, not one for each callback.
        renderer::ITileCallback* create() override
        {
            return new Callback(*this);
        }

        // True once the held thread has been let go, whether the event was handled or the 60 s ran
        // out; event_handled_while_held() tells the two apart. The GUI thread polls this while a
        // rendering thread may be writing the flag, hence the lock.
        bool is_over()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_over;
        }

        bool was_taken()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_taken;
        }

        // Stays false when the hold timed out: on_event_handled() leaves m_handled alone once
        // m_over is set, so an event handled at second 61 does not turn the failure into a
        // success.
        bool event_handled_while_held()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_handled;
        }

      private:
        class Callback
          : public renderer::TileCallbackBase
        {
          public:
            explicit Callback(RendererHold& hold)
              : m_hold(hold)
            {
            }

            // The callback was made with new in create() and frees itself here, so it must not be
            // used after this call.
            void release() override
            {
                delete this;
            }

            // A tile begin and a progressive frame update lead to the same hold, so the helper
            // serves both rendering modes. Whichever comes first takes the hold; the later calls
            // return at once.
            void on_tile_begin(const renderer::Frame*, const std::size_t, const std::size_t) override
            {
                m_hold.hold();
            }

            void on_progressive_frame_update(const renderer::Frame*) override
            {
                m_hold.hold();
            }

          private:
            RendererHold& m_hold;
        };

        // Lives on the GUI thread; an event still queued when it goes is dropped.
        class Receiver
          : public QObject
        {
          public:
            explicit Receiver(RendererHold& hold)
              : m_hold(hold)
            {
            }

            // Runs on the GUI thread. Traced: the first User event raises m_rounds to 1, which is
            // below 2, so another event is posted; the second raises it to 2 and reports to the
            // hold. Other event types go to QObject, which needs them for queued calls and its own
            // housekeeping.
            bool event(QEvent* event) override
            {
                if (event->type() != QEvent::User)
                    return QObject::event(event);

                // The second round comes after the repaints that the first let the
                // queued calls ask for.
                if (++m_rounds < 2)
                    post();
                else m_hold.on_event_handled();
                // Tells Qt that the event was handled here; both rounds end this way.
                return true;
            }

            // Low priority, as repaints: it comes after those already asked for.
            void post()
            {
                // postEvent() may be called from any thread and takes ownership of the event. It
                // is called from a rendering thread for the first round and from the GUI thread
                // for the second; event() runs on the GUI thread both times, because the receiver
                // was created there.
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
            }

          private:
            RendererHold&   m_hold;
            int             m_rounds = 0;
        };

        // Keeps only a reference to the hold, whose mutex and flags are not constructed yet at
        // this point. Nothing may be called through that reference in the receiver's constructor.
        Receiver                m_receiver{ *this };
        std::mutex              m_mutex;
        std::condition_variable m_event_handled;
        // The three flags are guarded by m_mutex and go one way, from false to true: taken when
        // the first thread arrives, handled when the GUI thread reports in time, over when the
        // held thread goes on. Nothing sets them back, so one object serves a single render.
        bool                    m_taken = false;
        bool                    m_handled = false;
        bool                    m_over = false;

        // Called on rendering threads. The first caller blocks here; the others see m_taken and
        // carry on, so the render is slowed by one thread at most. With a single rendering thread
        // the whole render stands still.
        void hold()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_taken)
                return;
            m_taken = true;

            // Posted with the mutex held. Should the GUI thread handle both rounds at once,
            // on_event_handled() has to wait for the mutex, which is given up only inside
            // wait_for(); the notification cannot slip in before the wait starts.
            m_receiver.post();

            // The predicate is checked before waiting and after each wake-up, so a spurious
            // wake-up does not end the hold. The time limit matters when the GUI thread is itself
            // waiting for this render: without it the two would block each other for good and the
            // test could not report anything.
            m_event_handled.wait_for(lock, std::chrono::seconds(60), [this]() { return m_handled; });
            m_over = true;
        }

        void on_event_handled()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // After the timeout the flag must stay false, since it stands for an event handled
            // during the hold, not just handled at some time.
            if (!m_over)
                m_handled = true;
            m_event_handled.notify_all();
        }
    };

    // Renders while a rendering thread is held until the GUI thread has handled an event
    // posted once the hold began; an interactive render is aborted then. Returns what went
    // wrong, or nothing.
    QString render_holding_the_renderer(const MainWindow::RenderingMode mode)
    {
        RendererHold hold;
        // The factory is installed only for the duration of start_rendering(), which has to pick
        // it up before it returns. Taking it out again at once keeps a later render from being
        // given a pointer to this local object.
        set_extra_tile_callback_factory(&hold);
        m_window->start_rendering(mode);
        set_extra_tile_callback_factory(nullptr);

        // A render that ends without a tile or frame update is never held.
        wait_until([&]() { return hold.is_over() || !m_window->get_rendering_manager()->is_rendering(); }, 120000);
        // An interactive render does not end by itself once its hold is over, so it is told to
        // stop; a final render is left to finish its frame.
        if (mode == MainWindow::InteractiveRendering)
            m_window->get_rendering_manager()->abort_rendering();
        // The callbacks hold a reference to the local variable above, so the function must not
        // return while rendering threads can still call them.
        m_window->get_rendering_manager()->wait_until_rendering_end();

        // Checked first: without a taken hold no event was posted, and the second check would
        // blame the GUI thread for a render that simply reported nothing.
        if (!hold.was_taken())
            return "the render reported no tile or frame update";
        if (!hold.event_handled_while_held())
            return "the GUI thread handled no event in 60 s while a rendering thread was held: it waits for the renderer";
        return QString();
    }

    //
    // Holds the first rendering thread that begins a tile until open() is called, or for
    // 30 s at most.
    //

    class RendererGate
      : public renderer::ITileCallbackFactory
    {
      public:
        // Like RendererHold, a gate is a local variable of the test that uses it, so there is
        // nothing to free here.
        void release() override {}

        // Hands out callbacks that share this one gate, so a single open() lets all of them
        // through.
        renderer::ITileCallback* create() override
        {
            return new Callback(*this);
        }

        // Tests wait for this before they act, so that Stop or a change on disk is sure to meet a
        // render that is under way. It turns false again when a waiting thread goes on.
        bool is_holding()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_holding;
        }

        // The gate stays open for the rest of its life. Threads waiting now are woken, and threads
        // that come later find the predicate true and pass without waiting.
        void open()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
            m_opened.notify_all();
        }

      private:
        class Callback
          : public renderer::TileCallbackBase
        {
          public:
            explicit Callback(RendererGate& gate)
              : m_gate(gate)
            {
            }

            void release() override
            {
                delete this;
            }

            // Only a tile begin is caught here, not a progressive frame update as in RendererHold;
            // the tests that use the gate start final renders.
            void on_tile_begin(const renderer::Frame*, const std::size_t, const std::size_t) override
            {
                m_gate.hold();
            }

          private:
            RendererGate& m_gate;
        };

        std::mutex              m_mutex;
        std::condition_variable m_opened;
        bool                    m_holding = false;
        bool                    m_open = false;

        // There is no test for the first caller: a thread that begins a tile while the gate is
        // closed waits too, since wait_for() gives up the mutex and lets the next one in. Each
        // wait has its own limit of 30 s, so what a test does behind a closed gate has to fit into
        // that time.
        void hold()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_opened.wait_for(lock, std::chrono::seconds(30), [this]() { return m_open; });
            m_holding = false;
        }
    };

    // Sends a real mouse click to the button rather than triggering the action, so the toolbar's
    // own wiring is tested; a disabled button ignores it. The text is matched by its beginning
    // because toolbar texts may carry a suffix, as "Pause/Resume Rendering (" does further down.
    void click_toolbar(const QString& text)
    {
        QToolBar* toolbar = m_window->findChild<QToolBar*>("main_toolbar");
        for (QAction* a : toolbar->actions())
        {
            if (a->text().startsWith(text))
                QTest::mouseClick(toolbar->widgetForAction(a), Qt::LeftButton);
        }
    }

    // The process ends asked for while a render could not stop, with their status.
    static QVector<int>& process_ends()
    {
        static QVector<int> ends;
        return ends;
    }

    // Stands in for the real end of the process: it notes the status and returns, so the test goes
    // on after Quit.
    static void record_process_end(const int status)
    {
        process_ends().push_back(status);
    }

    // The text of the log panel since this window was made. init() makes a new window for each
    // test, so tests can count messages without subtracting earlier ones.
    QString log_text() const
    {
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

    // The Cornell box saved under the name in the outputs, with monitoring switched on
    // from the File menu.
    QString save_monitored_cornell_box(const QString& filename)
    {
        m_window->slot_open_cornellbox_builtin_project();
        const QString path = QDir(output_path("")).absoluteFilePath(filename);
        QFile::remove(path);
        if (!m_window->save_project(path))
            return QString();
        // Kept for change_on_disk(), which needs the original text even after the file was changed
        // several times.
        m_saved_text = project_text(path);
        // The settings of an earlier test may have it on already.
        if (!action("action_file_monitor_project")->isChecked())
            action("action_file_monitor_project")->trigger();
        // Reads the setting rather than the action's check mark, so a check mark that did not
        // reach the settings shows up as an empty path.
        return m_window->get_application_settings().get_path_optional<bool>("ui.watch_file_changes", false) ? path : QString();
    }

    // Another program rewrites the project file as the text of the project saved first,
    // with the camera's focal length changed, or with text that is no project.
    void change_on_disk(const QString& path, const QString& focal_length)
    {
        QString text = m_saved_text;
        text.replace(
            QRegularExpression("<parameter name=\"focal_length\" value=\"[^\"]*\" />"),
            "<parameter name=\"focal_length\" value=\"" + focal_length + "\" />");
        QFile file(path);
        QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
        file.write(focal_length.isEmpty() ? QByteArray("no project") : text.toUtf8());
    }

    // Reads the file, not the open project, so tests can tell whether a save took place. For a
    // line with value="0.035" it gives "0.035"; a file without such a parameter gives a null
    // string.
    static QString focal_length_on_disk(const QString& path)
    {
        const QRegularExpressionMatch match =
            QRegularExpression("<parameter name=\"focal_length\" value=\"([^\"]*)\" />").match(project_text(path));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // The value of the open project in memory, as text, so "0.05" and "0.050" would count as
    // different. It is empty while there is no project or no active camera, which lets it be
    // polled during a load.
    std::string focal_length() const
    {
        const renderer::Project* project = m_window->get_project_manager()->get_project();
        return project != nullptr && project->get_uncached_active_camera() != nullptr
            ? project->get_uncached_active_camera()->get_parameters().get_optional<std::string>("focal_length")
            : std::string();
    }

    // Both conditions are needed: the value shows that the new project is in place, and the
    // loading flag that the load has ended, so the next step does not meet a load still in
    // progress.
    bool wait_for_focal_length(const std::string& value)
    {
        return wait_until([this, &value]()
        {
            return !m_window->get_project_manager()->is_project_loading() && focal_length() == value;
        }, 20000);
    }

    // Searches all titles recorded so far, so a box shown earlier satisfies it at once. A test
    // that waits for the same title again clears m_message_boxes first or compares the number of
    // boxes, as the tests below do.
    bool wait_for_message_box(const QString& title)
    {
        return wait_until([this, &title]() { return m_dialogs->message_box_titles().contains(title); }, 20000);
    }

    //
    // Sets the X screen's work area (the _NET_WORKAREA of its root window, as a desktop
    // with panels does) for its lifetime, and waits until Qt's screen reports it as its
    // available geometry. An empty rectangle leaves the whole screen.
    //

    class WorkArea
    {
      public:
        // A window manager normally keeps this property; here xprop writes it as four 32-bit
        // cardinals: x, y, width and height. QRect(0, 0, 1280, 720) becomes "0, 0, 1280, 720". For
        // an empty rectangle nothing is written and the screen is expected to report its full
        // geometry.
        explicit WorkArea(const QRect& area)
          : m_screen(QGuiApplication::primaryScreen())
        {
            if (!area.isEmpty())
            {
                m_set = run_xprop({
                    "-root", "-format", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                    QString("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()) });
            }
            // Qt learns of the property through an X event, so the new value arrives with a delay.
            // A window made earlier would be placed by the old area; tests therefore check
            // is_reported() before they make one.
            m_reported = wait_until([this, area]() { return m_screen->availableGeometry() == (area.isEmpty() ? m_screen->geometry() : area); }, 10000);
        }

        // Takes the property away only if it was set here, then waits until Qt sees the full
        // screen again, so that the next test does not start on the reduced area.
        ~WorkArea()
        {
            if (m_set)
            {
                run_xprop({ "-root", "-remove", "_NET_WORKAREA" });
                wait_until([this]() { return m_screen->availableGeometry() == m_screen->geometry(); }, 10000);
            }
        }

        bool is_reported() const
        {
            return m_reported;
        }

      private:
        QScreen*    m_screen;
        bool        m_set = false;
        bool        m_reported = false;

        // True only when xprop started, ended within 10 s, did not crash and returned 0. A missing
        // xprop makes waitForFinished() return false, so m_set stays false and the destructor
        // leaves the property alone.
        static bool run_xprop(const QStringList& arguments)
        {
            QProcess process;
            process.start("xprop", arguments);
            return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        }
    };

    // Triggers the action and returns the tool window of the main window that it shows,
    // or null when none shows.
    QWidget* open_tool_window(const char* action_name)
    {
        action(action_name)->trigger();
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (widget->isVisible() && qobject_cast<WindowBase*>(widget) != nullptr && widget->parentWidget() == m_window.get())
                return widget;
        }
        return nullptr;
    }

    // Few samples, so that a final render takes a moment.
    void use_quick_render_settings()
    {
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "16");
    }

    static QString project_text(const QString& path)
    {
        QFile file(path);
        file.open(QFile::ReadOnly);
        QString text = QString::fromUtf8(file.readAll());
        // The header comment names the time of writing.
        text.remove(QRegularExpression("<!--[^>]*-->"));
        return text;
    }

  private slots:
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->show();
        // Waits until the window is really on the screen; the tests grab it, click in it and send
        // it keys.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Whatever the test left, the window closes without asking.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        // Closed before it is destroyed, so that the window goes through the same steps as when a
        // user closes it. The dialogs go last, since the close may still need an answer.
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // The state at a start without a file: commands that need a project are off, and no render tab
    // exists, which is why get_render_tab() may be null and other tests open a project before they
    // use it.
    void main_window_opens_without_project()
    {
        QCOMPARE(m_window->windowTitle(), QString("lanterrow.studio"));
        QVERIFY(action("action_file_new_project")->isEnabled());
        QVERIFY(!action("action_file_save_project")->isEnabled());
        QVERIFY(!action("action_rendering_start_final_rendering")->isEnabled());
        QVERIFY(!action("action_rendering_stop_rendering")->isEnabled());
        QVERIFY(m_window->get_render_tab() == nullptr);
        QVERIFY(m_window->findChild<QTextEdit*>("textedit_log")->toPlainText().contains("configuration"));

        m_window->grab().save(output_path("main_window_no_project.png"));
    }

    // Loads from the command-line path, renders in final mode, shows the walls of the box.
    void renders_the_cornell_box_into_the_viewport()
    {
        use_quick_render_settings();
        // Taken before the render, so that the one new image can be told from those already in the
        // directory.
        const QStringList autosaved_before = autosaved_files();

        m_window->open_and_render_project("builtin:cornell_box", "final");
        // The project is loaded first and rendered afterwards, so the render is not yet running
        // when open_and_render_project() returns.
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));
        QCOMPARE(m_window->windowTitle(), QString("cornell_box - lanterrow.studio"));

        // While rendering: the rendering commands are on, the rest off.
        QVERIFY(action("action_rendering_stop_rendering")->isEnabled());
        QVERIFY(action("action_rendering_pause_resume_rendering")->isEnabled());
        QVERIFY(!action("action_rendering_start_interactive_rendering")->isEnabled());
        QVERIFY(!action("action_file_open_project")->isEnabled());
        QVERIFY(!action("action_file_exit")->isEnabled());

        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        QVERIFY(action("action_rendering_start_final_rendering")->isEnabled());
        QVERIFY(!action("action_rendering_stop_rendering")->isEnabled());
        QVERIFY(action("action_file_save_project_as")->isEnabled());

        RenderWidget* widget = m_window->get_render_tab()->get_render_widget();
        m_window->grab().save(output_path("main_window_cornell_box.png"));
        widget->grab().save(output_path("render_widget_cornell_box.png"));

        // The viewport holds the red left wall and the green right wall.
        const QImage image = widget->capture();
        const QRgb left = image.pixel(image.width() / 10, image.height() / 2);
        const QRgb right = image.pixel(image.width() * 9 / 10, image.height() / 2);
        // The wall's colour must lead each other channel by more than 30 percent, which leaves
        // room for noise and for light bounced between the walls: (131, 100, 90) passes as red,
        // (130, 100, 90) does not. On failure the pixel's value is printed in hexadecimal.
        QVERIFY2(qRed(left) > 1.3 * qGreen(left) && qRed(left) > 1.3 * qBlue(left), qPrintable(QString::number(left, 16)));
        QVERIFY2(qGreen(right) > 1.3 * qRed(right) && qGreen(right) > 1.3 * qBlue(right), qPrintable(QString::number(right, 16)));

        // Autosave is on by default: a time-stamped image was archived.
        const QStringList autosaved_after = autosaved_files();
        QCOMPARE(autosaved_after.size(), autosaved_before.size() + 1);
        // The name must be "autosave.", then groups of eight, six and three digits, then ".exr".
        // Together with the size check this means that exactly one file was added and that a new
        // file has the right form.
        const QRegularExpression pattern("^autosave\\.\\d{8}\\.\\d{6}\\.\\d{3}\\.exr$");
        QVERIFY(std::any_of(autosaved_after.begin(), autosaved_after.end(),
            [&](const QString& name) { return !autosaved_before.contains(name) && pattern.match(name).hasMatch(); }));

        // The library's messages reach the log panel.
        const QString log = m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
        QVERIFY(log.contains("rendering finished in"));
    }

    // The final render runs first and has ended when the interactive one starts, since the helper
    // waits for the end; the two cannot disturb each other. The prefix in the message says which
    // of the two modes failed.
    void gui_thread_never_waits_for_the_renderer()
    {
        use_quick_render_settings();
        m_window->slot_open_cornellbox_builtin_project();

        const QString final_failure = render_holding_the_renderer(MainWindow::FinalRendering);
        QVERIFY2(final_failure.isEmpty(), qPrintable("final rendering: " + final_failure));
        const QString interactive_failure = render_holding_the_renderer(MainWindow::InteractiveRendering);
        QVERIFY2(interactive_failure.isEmpty(), qPrintable("interactive rendering: " + interactive_failure));
    }

    void project_saved_under_another_name_and_reopened_is_equal()
    {
        m_window->slot_open_cornellbox_builtin_project();

        const QString first = QDir(output_path("")).absoluteFilePath("saved_first.lanterrow");
        const QString second = QDir(output_path("")).absoluteFilePath("saved_second.lanterrow");
        // Left-over files of an earlier run would make the later checks pass without anything
        // being written.
        QFile::remove(first);
        QFile::remove(second);

        m_dialogs->m_file_answers.push_back(QStringList(first));
        m_window->slot_save_project_as();
        QVERIFY(QFile::exists(first));
        QCOMPARE(m_window->windowTitle(), QString("saved_first.lanterrow - lanterrow.studio"));

        // The window now holds a project read back from the file. Saving that one under the second
        // name is what makes the comparison below a test of reading and writing together.
        m_window->open_project_async(first);
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        QVERIFY(m_window->get_project_manager()->is_project_open());
        QCOMPARE(QString(m_window->get_project_manager()->get_project()->get_path()), first);

        m_dialogs->m_file_answers.push_back(QStringList(second));
        m_window->slot_save_project_as();
        // The first file comes from the project built in memory, the second from the project
        // loaded from the first. Equal texts mean that one trip through the file neither loses nor
        // adds anything that is written out.
        QCOMPARE(project_text(second), project_text(first));

        // The recent-files menu lists both, the last saved first.
        QStringList recent;
        for (QAction* a : m_window->findChildren<QAction*>())
        {
            // The entries for recent files are recognised by their data, which holds the path as
            // text. Hidden ones and actions without data are skipped, so only what a user could
            // pick is collected.
            if (a->isVisible() && !a->data().toString().isEmpty())
                recent << a->data().toString();
        }
        QVERIFY(recent.contains(first));
        QVERIFY(recent.contains(second));
    }

    void closing_with_changes_asks_to_save()
    {
        m_window->slot_open_cornellbox_builtin_project();
        m_window->slot_project_modified();
        QCOMPARE(m_window->windowTitle(), QString("* cornell_box - lanterrow.studio"));

        // With Cancel, close() returns false and the project stays open and changed. That same
        // state then serves for the second half, where Discard lets the window close and the
        // project with it.
        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        QVERIFY(!m_window->close());
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        QVERIFY(m_window->get_project_manager()->is_project_open());

        m_dialogs->m_button_answers = { QMessageBox::Discard };
        QVERIFY(m_window->close());
        QVERIFY(!m_window->get_project_manager()->is_project_open());
    }

    // Answered with Save, the question lets the window close only once the project is
    // written: a cancelled Save As or a failed write keeps the project and its changes.
    void closing_with_changes_keeps_them_when_the_save_fails()
    {
        // A new project has no path, so Save has to ask for one. No file answer is set, so the
        // Save As dialog that opens yields no name, and the close is given up.
        m_window->new_project();
        m_window->slot_project_modified();
        m_dialogs->m_button_answers = { QMessageBox::Save };
        QVERIFY(!m_window->close());
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 1);
        QVERIFY(m_window->get_project_manager()->is_project_dirty());

        // The project's directory is gone when it is saved.
        const QString directory = QDir(output_path("")).absoluteFilePath("removed_directory");
        QDir(directory).removeRecursively();
        QVERIFY(QDir().mkpath(directory));
        // The project is saved once while the directory exists, which gives it a path. Then the
        // directory is removed, so Save goes straight to writing, without a file dialog, and fails
        // there.
        m_window->slot_open_cornellbox_builtin_project();
        const QString path = directory + "/project.lanterrow";
        QVERIFY(m_window->save_project(path));
        QVERIFY(QDir(directory).removeRecursively());
        m_window->slot_project_modified();

        // Drops the box of the first half, so that index 1 below is the error box: the question is
        // 0 and the error is 1.
        m_dialogs->m_message_boxes.clear();
        m_dialogs->m_button_answers = { QMessageBox::Save };
        QVERIFY(!m_window->close());
        QCOMPARE(m_dialogs->message_box_titles(), QStringList({ "Save Changes?", "Saving Error" }));
        QCOMPARE(m_dialogs->m_message_boxes[1].m_text, "Failed to save the project to " + path + ".");
        QVERIFY(m_window->get_project_manager()->is_project_open());
        QVERIFY(m_window->get_project_manager()->is_project_dirty());
        QCOMPARE(m_window->windowTitle(), QString("* project.lanterrow - lanterrow.studio"));
    }

    // A packed project that cannot be written is reported as a plain one is.
    void failed_pack_is_reported()
    {
        m_window->slot_open_cornellbox_builtin_project();
        // The parent directory is not created, so the archive cannot be written whatever rights
        // the test runs with.
        const QString path = QDir(output_path("")).absoluteFilePath("missing_directory/packed.lanterrowz");

        m_dialogs->m_file_answers.push_back(QStringList(path));
        action("action_file_pack_project_as")->trigger();
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Saving Error"));
        QCOMPARE(m_dialogs->m_message_boxes[0].m_text, "Failed to save the project to " + path + ".");
        QVERIFY(!QFile::exists(path));
    }

    // A save that fails says why in its box, naming the file: a missing folder, a
    // read-only file system and a full disk, both mounted in a mount namespace of the
    // GUI thread's own. Where no file system may be mounted (without root), those rows
    // are skipped.
    void failed_save_says_why_data()
    {
        // An empty file_system means that nothing is mounted and the failure comes from a folder
        // that does not exist. The %1 in the second column is filled with the test's directory at
        // run time; the third column is the system's own reason, which has to end the line.
        QTest::addColumn<QString>("file_system");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("ends");

        QTest::newRow("missing folder")
            << "" << "failed to write project file %1/missing/project.lanterrow" << ": No such file or directory.";
        QTest::newRow("read-only file system")
            << "read-only" << "failed to write project file %1/project.lanterrow" << ": Read-only file system.";
        QTest::newRow("full disk")
            << "full" << "failed to write project file %1/project.lanterrow" << ": No space left on device.";
    }

    void failed_save_says_why()
    {
        QFETCH(QString, file_system);
        QFETCH(QString, begins);
        QFETCH(QString, ends);

        const QString directory = QDir(output_path("")).absoluteFilePath("failed_save");
        QDir(directory).removeRecursively();
        QVERIFY(QDir().mkpath(directory));
        const QByteArray mount_point = directory.toUtf8();

        if (!file_system.isEmpty())
        {
            // Evaluated once in the process; the later row reuses the result and the same
            // namespace. Marking the whole tree as private after unshare() keeps the mounts made
            // here from spreading back to the rest of the system. If either call is refused, the
            // rows that need a mount are skipped.
            static const bool own_namespace =
                unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            // A tmpfs of 64 KiB laid over the directory, writable for the full disk and read-only
            // otherwise. It hides what the directory holds until it is unmounted.
            if (!own_namespace ||
                mount("tmpfs", mount_point.constData(), "tmpfs", file_system == "read-only" ? MS_RDONLY : 0, "size=64k") != 0)
                QSKIP("no file system may be mounted here");

            if (file_system == "full")
            {
                // Fills the file system until a write comes up short. With 64 KiB and blocks of
                // 4096 bytes that is 16 blocks at most. Unbuffered matters: a buffered write would
                // report success and meet the full disk later. The file is closed at the end of
                // this block, since an open file would make umount() fail as busy.
                QFile filler(directory + "/filler");
                QVERIFY(filler.open(QFile::WriteOnly | QFile::Unbuffered));
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size()) {}
            }
        }

        m_window->slot_open_cornellbox_builtin_project();
        // Without a mount, the path leads through a "missing" folder that was not created. With
        // one, the file goes directly into the mounted directory and the file system itself
        // refuses it.
        m_dialogs->m_file_answers.push_back(QStringList(directory + (file_system.isEmpty() ? "/missing" : "") + "/project.lanterrow"));
        action("action_file_save_project_as")->trigger();

        // Unmounted before the checks on the message box, because a failed check leaves the
        // function at once and would leave the mount in place for the next row, which clears this
        // directory.
        if (!file_system.isEmpty())
            QCOMPARE(umount(mount_point.constData()), 0);

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Saving Error"));
        // The informative text may have several lines; the first must name the file and give the
        // reason. The last check keeps out wording that tells a user nothing, such as a bare "i/o
        // error".
        const QString reasons = m_dialogs->m_message_boxes[0].m_informative_text;
        const QString first = reasons.section('\n', 0, 0);
        QVERIFY2(first.startsWith(begins.arg(directory)) && first.endsWith(ends), qPrintable(reasons));
        QVERIFY2(!reasons.contains("i/o error") && !reasons.contains("Log window"), qPrintable(reasons));
    }

    void closing_while_rendering_asks_to_abort()
    {
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::InteractiveRendering);

        // No keeps both the window and the render. The second close asks again, so the title is
        // recorded twice, once for each answer.
        m_dialogs->m_button_answers = { QMessageBox::No };
        QVERIFY(!m_window->close());
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        m_dialogs->m_button_answers = { QMessageBox::Yes };
        QVERIFY(m_window->close());
        QVERIFY(!m_window->get_rendering_manager()->is_rendering());
        QCOMPARE(m_dialogs->message_box_titles(), QStringList({ "Abort Rendering?", "Abort Rendering?" }));
    }

    // A project that fails to load is reported and the previous one stays usable.
    void failed_load_reports_and_keeps_the_previous_project()
    {
        m_window->slot_open_cornellbox_builtin_project();

        // The file does not exist, and the load fails after open_project_async() has returned. The
        // checks after the wait look at what is in place once the failed load is over: the views,
        // the commands and the title of the previous project.
        m_window->open_project_async(QDir(output_path("")).absoluteFilePath("missing.lanterrow"));
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Loading Error"));
        QVERIFY(m_dialogs->m_message_boxes[0].m_text.contains("missing.lanterrow"));
        QVERIFY(m_window->get_render_tab() != nullptr);
        QVERIFY(action("action_rendering_start_final_rendering")->isEnabled());
        QCOMPARE(m_window->windowTitle(), QString("cornell_box - lanterrow.studio"));
    }

    // A project whose frame names a checkpoint outside its folder opens and renders; the
    // checkpoint is refused as it would be written, and the file outside stays as it was.
    void a_project_naming_a_checkpoint_outside_its_folder_opens_and_renders_without_it()
    {
        use_quick_render_settings();
        QDir directory(QDir(output_path("")).absoluteFilePath("checkpoint_outside"));
        // Clears what an earlier run left. removeRecursively() also returns true for a directory
        // that does not exist, so a first run passes this check.
        QVERIFY(directory.removeRecursively());
        QVERIFY(QDir().mkpath(directory.filePath("project")));
        const QString outside = directory.filePath("render.exr");
        {
            // The scope closes the file, so its text is on disk before the render runs.
            QFile file(outside);
            QVERIFY(file.open(QFile::WriteOnly));
            file.write("the user's render");
        }

        const QString path =
            studiotestutils::write_quad_project(
                directory.filePath("project/project.lanterrow"), studiotestutils::grey_quad_material(), "quad_material");
        QVERIFY(!path.isEmpty());
        QString text;
        {
            QFile file(path);
            QVERIFY(file.open(QFile::ReadOnly));
            text = QString::fromUtf8(file.readAll());
        }
        // Puts the checkpoint parameters next to the frame's resolution, inside the same element.
        // This relies on write_quad_project() writing the resolution exactly so; if the text were
        // not found, nothing would be added and the check on the log below would fail. From the
        // folder "project", "../render.exr" leads to the file made above.
        text.replace(
            "<parameter name=\"resolution\" value=\"32 32\" />",
            "<parameter name=\"resolution\" value=\"32 32\" />"
            "<parameter name=\"checkpoint_create\" value=\"true\" />"
            "<parameter name=\"checkpoint_create_path\" value=\"../render.exr\" />");
        {
            QFile file(path);
            QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
            file.write(text.toUtf8());
        }

        m_window->open_and_render_project(path, "final");
        // The waits must come in this order: the render starts after the load, so asking for the
        // end of rendering first could be answered by a render that has not begun.
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        // No box at all: neither the load nor the render treats the refused checkpoint as a
        // failure. The refusal is told in the log alone.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList());
        QCOMPARE(QString::fromUtf8(m_window->get_project_manager()->get_project()->get_path()), path);
        QVERIFY(log_text().contains("rendering finished in"));
        QVERIFY2(
            log_text().contains(
                "frame \"beauty\": refusing a path that leads outside the directory " + directory.filePath("project") +
                ": ../render.exr; the checkpoint is not written, and the render goes on without it"),
            qPrintable(log_text()));
        QFile file(outside);
        QVERIFY(file.open(QFile::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's render"));
    }

    // Stop ends a final render inside its pixels, which would take hours each here.
    static QStringList recent_files()
    {
        // Reads the stored list, not the menu, so it shows what would still be there at the next
        // start. A missing key gives an empty list.
        return QSettings(OrganizationName, ApplicationName).value("recent_file_list").toStringList();
    }

    // Opened from the File menu, a file that is missing or is no project leaves the open
    // project, the finished frame in its view and the recent files as they were; a file
    // that opens joins the recent files.
    void a_failed_open_leaves_the_project_its_frame_and_the_recent_files()
    {
        use_quick_render_settings();
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        const QImage rendered = m_window->get_render_tab()->get_render_widget()->capture();
        // A red value above 0 on the left wall shows that the capture holds a rendered frame. Two
        // black images would compare equal and prove nothing in the loop below.
        QVERIFY(qRed(rendered.pixel(rendered.width() / 10, rendered.height() / 2)) > 0);

        const QDir directory(output_path(""));
        const QString invalid = directory.absoluteFilePath("not_a_project.lanterrow");
        {
            QFile file(invalid);
            QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
            file.write("no project");
        }
        const QString missing = directory.absoluteFilePath("missing_project.lanterrow");
        QFile::remove(missing);

        for (const QString& path : { missing, invalid })
        {
            const QStringList recent_before = recent_files();
            // The boxes are counted because the second path raises the same title as the first:
            // wait_for_message_box() alone would be satisfied by the earlier box.
            const int boxes = m_dialogs->m_message_boxes.size();

            m_dialogs->m_file_answers = { QStringList(path) };
            action("action_file_open_project")->trigger();
            QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
            QVERIFY(wait_for_message_box("Loading Error"));

            QCOMPARE(m_dialogs->m_message_boxes.size(), boxes + 1);
            QCOMPARE(m_window->windowTitle(), QString("cornell_box - lanterrow.studio"));
            // Compares the whole image, so a view that was cleared or built anew during the failed
            // open is noticed.
            QVERIFY(m_window->get_render_tab()->get_render_widget()->capture() == rendered);
            QCOMPARE(recent_files(), recent_before);
            QVERIFY(action("action_rendering_start_final_rendering")->isEnabled());
        }

        m_window->grab().save(output_path("main_window_after_failed_open.png"));

        const QString saved = directory.absoluteFilePath("opened_project.lanterrow");
        QFile::remove(saved);
        // Written directly with the library's writer, not with the window's save, so the window
        // does not take over this path by saving. When it heads the recent files afterwards, the
        // opening put it there.
        QVERIFY(renderer::ProjectFileWriter::write(*m_window->get_project_manager()->get_project(), saved.toUtf8().constData()));
        m_dialogs->m_file_answers = { QStringList(saved) };
        action("action_file_open_project")->trigger();
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        QCOMPARE(QString::fromUtf8(m_window->get_project_manager()->get_project()->get_path()), saved);
        QCOMPARE(recent_files().value(0), saved);
    }

    void stop_ends_a_final_render_inside_long_pixels()
    {
        // A thousand million samples for a pixel: no tile can end within the test, so Stop has to
        // work inside a pixel and not just between tiles.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "1000000000");

        m_window->open_and_render_project("builtin:cornell_box", "final");
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));
        // Gives the rendering threads time to get into their pixels, as is_rendering() may be true
        // before the first sample is taken.
        QTest::qWait(500);

        action("action_rendering_stop_rendering")->trigger();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }, 20000));
        QVERIFY(action("action_rendering_start_final_rendering")->isEnabled());
    }

    // Stop while a rendering thread does not return: after the grace period the studio
    // says so; New, Open, Reload and Close are refused with that message, Save writes the
    // project, and Quit ends the process without waiting, once the changes are saved. When
    // the thread returns after all, the render ends and the studio is as before.
    void a_render_that_cannot_stop_keeps_the_project_and_quit_ends_at_once()
    {
        use_quick_render_settings();
        const QString path = QDir(output_path("")).absoluteFilePath("stuck.lanterrow");
        QFile::remove(path);
        m_window->slot_open_cornellbox_builtin_project();
        QVERIFY(m_window->save_project(path));
        // The raw project pointer serves only for comparing identity later: the same address means
        // that New, Open, Reload and Close left the project alone.
        RenderingManager* manager = m_window->get_rendering_manager();
        const renderer::Project* project = m_window->get_project_manager()->get_project();

        // Has to outlive the rendering threads that wait in it, which is why no check may leave
        // the function before the gate is open and the render has ended. It lets a thread go after
        // 30 s by itself, so the stuck part of the test has to be done within that time, the 5 s
        // of grace included.
        RendererGate gate;
        set_extra_tile_callback_factory(&gate);
        m_window->start_rendering(MainWindow::FinalRendering);
        set_extra_tile_callback_factory(nullptr);
        QVERIFY(wait_until([&gate]() { return gate.is_holding(); }));

        // Checked once the gate is open: the held threads must not outlive it.
        QStringList failures;
        // Used in place of QVERIFY, which would return at once and destroy the gate under the
        // waiting threads. Failures are gathered as text and reported together after the render
        // has ended.
        const auto check = [&failures](const bool condition, const char* what)
        {
            if (!condition)
                failures << what;
        };

        click_toolbar("Stop Rendering");
        const bool stuck = wait_until([manager]() { return manager->is_rendering_stuck(); }, 20000);
        check(stuck, "the render is stuck after Stop");
        // If the render was not reported as stuck, the steps below could not mean anything, so
        // they are skipped; the gate is still opened and the failure reported at the end.
        if (stuck)
        {
            check(manager->is_rendering(), "the stuck render is still rendering");
            check(log_text().contains("rendering did not stop within 5 s (a shader or a file read that does not return?)"),
                  "the log says why");
            check(m_window->findChild<StatusBar*>()->text() == "Rendering cannot stop: save the project and quit",
                  "the status bar says what to do");
            m_window->grab().save(output_path("main_window_rendering_cannot_stop.png"));

            m_dialogs->m_message_boxes.clear();
            // Open is given a valid file, so a refusal is due to the stuck render and not to a
            // dialog without an answer.
            m_dialogs->m_file_answers.push_back(QStringList(path));
            for (const char* name : { "action_file_new_project", "action_file_open_project",
                                      "action_file_reload_project", "action_file_close_project" })
            {
                // The commands stay enabled on purpose of the check: a click has to lead to the
                // message that explains the refusal, one box for each of the four commands. The
                // action's name is the text of the failure.
                check(action(name)->isEnabled(), name);
                action(name)->trigger();
            }
            check(m_dialogs->message_box_titles() == QStringList({ "Rendering Cannot Stop", "Rendering Cannot Stop",
                                                                    "Rendering Cannot Stop", "Rendering Cannot Stop" }),
                  "New, Open, Reload and Close are refused with the message");
            check(m_dialogs->m_message_boxes[0].m_informative_text.contains("then quit the studio"), "the message says what to do");
            check(m_window->get_project_manager()->get_project() == project && m_window->get_render_tab() != nullptr,
                  "the project and its views stay");
            check(manager->is_rendering(), "the refusals did not wait for the render");

            // With changes, too, they are refused before any question or file dialog.
            m_window->slot_project_modified();
            m_dialogs->m_message_boxes.clear();
            m_dialogs->m_file_dialogs.clear();
            m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard };
            m_dialogs->m_file_answers = { QStringList(path) };
            for (const char* name : { "action_file_new_project", "action_file_open_project",
                                      "action_file_reload_project", "action_file_close_project" })
                action(name)->trigger();
            check(m_dialogs->message_box_titles() == QStringList({ "Rendering Cannot Stop", "Rendering Cannot Stop",
                                                                    "Rendering Cannot Stop", "Rendering Cannot Stop" }),
                  "with changes, New, Open, Reload and Close are refused before they ask");
            check(m_dialogs->m_file_dialogs.isEmpty(), "Open is refused before its file dialog");
            check(m_window->get_project_manager()->get_project() == project && m_window->get_project_manager()->is_project_dirty(),
                  "the project and its changes stay");
            // The answers were not meant to be used. Removing them keeps the following steps from
            // taking them as their own.
            m_dialogs->m_button_answers.clear();
            m_dialogs->m_file_answers.clear();

            m_window->slot_project_modified();
            m_dialogs->m_message_boxes.clear();
            action("action_file_save_project")->trigger();
            // The project already has a path, so Save writes it without a dialog while the render
            // is still stuck. Both the cleared change mark and the absence of boxes are needed to
            // show that it succeeded.
            check(!m_window->get_project_manager()->is_project_dirty() && m_dialogs->m_message_boxes.isEmpty(),
                  "Save writes the project");
            check(!action("action_rendering_start_final_rendering")->isEnabled(), "no render starts beside the stuck one");

            // Quit asks about the changes first; a cancel keeps the studio.
            set_process_end_function(&record_process_end);
            // The list is shared by the whole process, so it is emptied before the two attempts to
            // quit.
            process_ends().clear();
            m_window->slot_project_modified();
            // Quit is triggered twice and each one takes one answer: Cancel leaves the list of
            // ends empty, Save writes the project and then ends the process with status 1, so the
            // list is { 1 }.
            m_dialogs->m_button_answers = { QMessageBox::Cancel, QMessageBox::Save };
            action("action_file_exit")->trigger();
            check(process_ends().isEmpty() && m_dialogs->message_box_titles() == QStringList("Save Changes?"),
                  "a cancelled Quit keeps the studio");
            action("action_file_exit")->trigger();
            check(process_ends() == QVector<int>({ 1 }), "Quit ends the process at once");
            check(!m_window->get_project_manager()->is_project_dirty(), "Quit saved the changes first");
            check(manager->is_rendering(), "Quit did not wait for the render");
            // Takes the recorder out again, so that it does not stay in force for later tests.
            set_process_end_function(nullptr);
        }

        // Reached whether or not the render was stuck. From here on the held threads return, and
        // the studio has to find its way back to normal by itself.
        gate.open();
        check(wait_until([manager]() { return !manager->is_rendering(); }, 60000), "the render ends after all");
        check(!manager->is_rendering_stuck(), "it is no longer stuck");
        check(wait_until([this]() { return action("action_rendering_start_final_rendering")->isEnabled(); }),
              "a render can start again");
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));

        // With the render over, New goes through again. The project has no changes at this point,
        // as Quit saved them, so nothing is asked.
        action("action_file_new_project")->trigger();
        QVERIFY(m_window->get_project_manager()->get_project() != project);
    }

    void a_render_that_fails_says_why_and_autosaves_nothing_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("error");

        // Expected texts are parts of the error, not the whole of it. This one stops at the
        // opening quote of the file name, because the path that follows depends on the output
        // directory.
        QTest::newRow("missing texture") << "missing texture"
            << "failed to bind \"checker_inst\" to input \"reflectance\" (texture \"/scene/assembly/checker\": "
               "the file cannot be opened (file \"";
        QTest::newRow("unknown material") << "unknown material"
            << "while binding inputs of \"/scene/assembly/quad_inst\": could not locate entity \"file:///tmp/checker.lanterrow\".";
        QTest::newRow("packed project with a refused shader") << "refused shader"
            << "layer \"layer\" calls dict_value(), which opens files itself; the shaders of a packed project may not.";
    }

    // Opened from the File menu, rendered with F5: a render that fails before its first
    // pixel says so in the status bar and in a message box that gives the log's error,
    // and writes no autosave image.
    void a_render_that_fails_says_why_and_autosaves_nothing()
    {
        QFETCH(QString, project);
        QFETCH(QString, error);

        // Copies the row's name before replacing the spaces, since replace() works in place and
        // the name is compared again below: "missing texture" gives the directory
        // "failed_render_missing_texture".
        const QString directory = QDir(output_path("")).absoluteFilePath("failed_render_" + QString(project).replace(' ', '_'));
        QDir(directory).removeRecursively();
        QVERIFY(QDir().mkpath(directory));
        // Names a BSDF called "brdf", which the project has to define beside it. Used by the first
        // row, where that BSDF takes its reflectance from the missing texture.
        const QString material =
            "<surface_shader name=\"physical_shader\" model=\"physical_surface_shader\" />"
            "<material name=\"quad_material\" model=\"generic_material\">"
            "<parameter name=\"bsdf\" value=\"brdf\" /><parameter name=\"surface_shader\" value=\"physical_shader\" />"
            "</material>";

        QString path;
        if (project == "missing texture")
        {
            path = studiotestutils::write_quad_project(
                directory + "/checker.lanterrow",
                "<texture name=\"checker\" model=\"disk_texture_2d\">"
                "<parameter name=\"filename\" value=\"missing_checker.png\" />"
                "<parameter name=\"color_space\" value=\"srgb\" /></texture>"
                "<texture_instance name=\"checker_inst\" texture=\"checker\" />"
                "<bsdf name=\"brdf\" model=\"lambertian_brdf\"><parameter name=\"reflectance\" value=\"checker_inst\" /></bsdf>" + material,
                "quad_material");
        }
        else if (project == "unknown material")
        {
            // The materials are in order here; the object is assigned a material name that no
            // entity has, so the binding fails and not the loading.
            path = studiotestutils::write_quad_project(
                directory + "/walls.lanterrow", studiotestutils::grey_quad_material(), "file:///tmp/checker.lanterrow");
        }
        else
        {
            // The project is first written as plain files into a folder of its own, then the
            // folder is packed. The shader is sound apart from its call of dict_value(), so the
            // refusal comes from the rule for packed projects.
            const QString files = directory + "/files";
            QVERIFY(QDir().mkpath(files));
            QVERIFY(!studiotestutils::write_quad_project(
                files + "/project.lanterrow",
                "<shader_group name=\"group\"><shader type=\"surface\" name=\"probe\" layer=\"layer\"><osl_code>"
                "surface probe(int n = 1) { float f = 0; dict_value(n, \"a\", f); Ci = f * diffuse(N); }"
                "</osl_code></shader></shader_group>"
                "<surface_shader name=\"physical_shader\" model=\"physical_surface_shader\" />"
                "<material name=\"quad_material\" model=\"osl_material\">"
                "<parameter name=\"osl_surface\" value=\"group\" /><parameter name=\"surface_shader\" value=\"physical_shader\" />"
                "</material>",
                "quad_material").isEmpty());
            path = directory + "/shaded.lanterrowz";
            foundation::zip(path.toStdString(), files.toStdString());
        }
        QVERIFY(QFile::exists(path));

        m_dialogs->m_file_answers = { QStringList(path) };
        action("action_file_open_project")->trigger();
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        // The project has to open without trouble in all three rows; the fault is meant to show
        // only when it is rendered.
        QVERIFY(m_window->get_project_manager()->is_project_open());
        // A packed project is read from the folder it is unpacked into, beside it.
        QVERIFY(QString::fromUtf8(m_window->get_project_manager()->get_project()->get_path()).startsWith(directory + "/"));

        const QStringList autosaved_before = autosaved_files();
        // Key events reach the shortcut only in the active window, so the test activates it and
        // waits before it sends F5.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QVERIFY(wait_for_message_box("Rendering Failed"));
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        // The last box is taken, as the title was just seen; the count below makes sure that the
        // failure was reported once and not again when the render ended.
        const MessageBoxRequest& box = m_dialogs->m_message_boxes.last();
        QCOMPARE(box.m_icon, QMessageBox::Critical);
        QCOMPARE(box.m_text, QString("The project could not be rendered."));
        QVERIFY2(box.m_informative_text.contains(error), qPrintable(box.m_informative_text));
        QCOMPARE(m_dialogs->message_box_titles().count("Rendering Failed"), 1);
        QCOMPARE(m_window->findChild<StatusBar*>()->text(), QString("Rendering failed"));
        QVERIFY(!log_text().contains("rendering finished in"));
        QVERIFY(log_text().contains("rendering failed; no image was autosaved."));
        // Compares the whole lists, so neither a new image nor a replaced name goes unnoticed.
        QCOMPARE(autosaved_files(), autosaved_before);
        QVERIFY(action("action_rendering_start_interactive_rendering")->isEnabled());

        // The row's name becomes part of the file names, so the rows do not overwrite each other's
        // pictures: "unknown material" gives "main_window_failed_render_unknown_material.png".
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '_');
        m_window->grab().save(output_path(QString("main_window_failed_render_%1.png").arg(tag)));

        // The box as the Qt seam would show it.
        QMessageBox shown(box.m_icon, box.m_title, box.m_text, box.m_buttons, m_window.get());
        shown.setInformativeText(box.m_informative_text);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        shown.grab().save(output_path(QString("message_box_failed_render_%1.png").arg(tag)));
    }

    // Stopped with Shift+F5, an interactive render says so; the frame is autosaved.
    void a_stopped_render_says_it_was_stopped()
    {
        use_quick_render_settings();
        m_window->slot_open_cornellbox_builtin_project();
        const QStringList autosaved_before = autosaved_files();

        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        // The status bar shows a running time once the render is under way. Stopping earlier could
        // test a render that had not produced anything yet.
        QVERIFY(wait_until([this]() { return m_window->findChild<StatusBar*>()->text().startsWith("Rendering time: "); }));
        QTest::keyClick(m_window.get(), Qt::Key_F5, Qt::ShiftModifier);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // Lets what is still queued for the GUI thread run, so that the status bar and the log
        // have their final text before they are read.
        QCoreApplication::processEvents();

        const QString status = m_window->findChild<StatusBar*>()->text();
        QVERIFY2(status.startsWith("Rendering stopped after "), qPrintable(status));
        QVERIFY(log_text().contains("rendering stopped after "));
        QVERIFY(!log_text().contains("rendering finished in"));
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        // One image more than before: a render stopped by the user is archived, unlike one that
        // failed.
        QCOMPARE(autosaved_files().size(), autosaved_before.size() + 1);
        m_window->grab().save(output_path("main_window_stopped_render.png"));
    }

    // Opening a project while rendering aborts the render and tears the views down first.
    void opening_while_rendering_aborts_first()
    {
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::InteractiveRendering);
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        m_window->open_project_async("builtin:cornell_box");
        // Checked without waiting: the old render tab has to be gone when open_project_async()
        // returns, before the new project is there.
        QVERIFY(m_window->get_render_tab() == nullptr);
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));

        // The interrupted interactive render starts again on the new project.
        QVERIFY(m_window->get_render_tab() != nullptr);
        QVERIFY(m_window->get_rendering_manager()->is_rendering());
        // The restarted render is interactive and would run on, so it is stopped here and the test
        // waits for its end.
        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
    }

    void settings_window_edits_the_application_settings()
    {
        renderer::ParamArray& settings = m_window->get_application_settings();
        // Stored as text, as the settings window stores its own values. A negative count must show
        // as Auto, with the number field disabled and set to the core count.
        settings.insert_path("rendering_threads", "-3");

        action("action_tools_settings")->trigger();
        ApplicationSettingsWindow* window = m_window->findChild<ApplicationSettingsWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QSpinBox* threads = window->findChild<QSpinBox*>("spinbox_rendering_threads");
        QCheckBox* threads_auto = window->findChild<QCheckBox*>("checkbox_rendering_threads_auto");
        QCheckBox* autosave = window->findChild<QCheckBox*>("checkbox_autosave");
        QCheckBox* triggers = window->findChild<QCheckBox*>("checkbox_render_region_triggers_rendering");
        const int cores = static_cast<int>(foundation::System::get_logical_cpu_core_count());

        // Missing keys show the defaults their readers use; a negative count shows Auto.
        QVERIFY(threads_auto->isChecked());
        QVERIFY(!threads->isEnabled());
        QCOMPARE(threads->value(), cores);
        QVERIFY(autosave->isChecked());
        QVERIFY(!triggers->isChecked());

        // Every count up to the core count is taken.
        threads_auto->click();
        QVERIFY(threads->isEnabled());
        threads->setValue(cores);
        // Return accepts the window and writes the whole form, not just the edited field: the
        // trigger for render regions and the autosave setting were only shown with their defaults
        // until now and are stored as "false" and "true".
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(settings.get_path_optional<std::string>("rendering_threads"), std::to_string(cores));
        QCOMPARE(settings.get_path_optional<std::string>("ui.render_region.triggers_rendering"), std::string("false"));
        QCOMPARE(settings.get_path_optional<std::string>("autosave"), std::string("true"));

        // Escape drops the edits.
        action("action_tools_settings")->trigger();
        // The same window object is shown again, so the pointers to its fields found above remain
        // valid. It has to be active for Escape to reach it.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        autosave->click();
        QTest::keyClick(window, Qt::Key_Escape);
        // The click had cleared the box, so a checked box shows that Escape put the form back to
        // the stored value, and the setting shows that nothing was written.
        QVERIFY(autosave->isChecked());
        QCOMPARE(settings.get_path_optional<std::string>("autosave"), std::string("true"));
    }

    // Switched on from the toolbar, monitoring reloads the project when its file changes on
    // disk; the menu's action mirrors the toolbar's and the settings keep the choice.
    void project_file_monitoring_reloads_a_project_changed_on_disk()
    {
        m_window->slot_open_cornellbox_builtin_project();
        const QString path = QDir(output_path("")).absoluteFilePath("monitored.lanterrow");
        QFile::remove(path);
        QVERIFY(m_window->save_project(path));

        QToolBar* toolbar = m_window->findChild<QToolBar*>("main_toolbar");
        QAction* toolbar_action = nullptr;
        for (QAction* a : toolbar->actions())
        {
            if (a->text() == "Toggle Project File Monitoring")
                toolbar_action = a;
        }
        QVERIFY(toolbar_action != nullptr && toolbar_action->isEnabled());
        // Clicked as a user would do it. The checks that follow look at three places that have to
        // agree: the toolbar's action, the menu's action and the stored setting.
        QTest::mouseClick(toolbar->widgetForAction(toolbar_action), Qt::LeftButton);

        renderer::ParamArray& settings = m_window->get_application_settings();
        QVERIFY(toolbar_action->isChecked());
        QVERIFY(action("action_file_monitor_project")->isChecked());
        QCOMPARE(settings.get_path_optional<std::string>("ui.watch_file_changes"), std::string("true"));
        QTextEdit* log = m_window->findChild<QTextEdit*>("textedit_log");
        // Exactly one message: two actions that mirror each other could easily switch monitoring
        // on twice.
        QCOMPARE(log->toPlainText().count("project file monitoring is now enabled."), 1);

        // Another program changes the camera's focal length.
        QString text = project_text(path);
        // Makes sure that there is something to replace. Without it, a changed default of the
        // scene would leave the file's value as it is and show up only as a timeout below.
        QVERIFY(text.contains("<parameter name=\"focal_length\" value=\"0.035\" />"));
        text.replace("<parameter name=\"focal_length\" value=\"0.035\" />", "<parameter name=\"focal_length\" value=\"0.05\" />");
        {
            QFile file(path);
            QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
            file.write(text.toUtf8());
        }

        // Hides the member function of the same name within this test.
        const auto focal_length = [this]()
        {
            const renderer::Project* project = m_window->get_project_manager()->get_project();
            return project != nullptr && project->get_uncached_active_camera() != nullptr
                ? project->get_uncached_active_camera()->get_parameters().get_optional<std::string>("focal_length")
                : std::string();
        };
        QVERIFY(wait_until([this, &focal_length]()
        {
            return !m_window->get_project_manager()->is_project_loading() && focal_length() == "0.05";
        }, 20000));
        QVERIFY(log->toPlainText().contains("project file changed on disk, reloading it."));
        QCOMPARE(m_window->windowTitle(), QString("monitored.lanterrow - lanterrow.studio"));
        m_window->grab().save(output_path("main_window_project_file_monitoring.png"));

        // Saved, then switched off, the choice comes back with Reload Settings.
        action("action_tools_save_settings")->trigger();
        settings.insert_path("ui.watch_file_changes", "false");
        m_window->slot_apply_application_settings();
        QVERIFY(!toolbar_action->isChecked());
        QVERIFY(!action("action_file_monitor_project")->isChecked());
        QCOMPARE(log->toPlainText().count("project file monitoring is now disabled."), 1);
        action("action_tools_reload_settings")->trigger();
        QVERIFY(toolbar_action->isChecked());
        QVERIFY(action("action_file_monitor_project")->isChecked());

        // Off from the menu; the settings file closes with it off.
        action("action_file_monitor_project")->trigger();
        QVERIFY(!toolbar_action->isChecked());
        QCOMPARE(settings.get_path_optional<std::string>("ui.watch_file_changes"), std::string("false"));
    }

    // A change on disk during a final render neither aborts it nor reloads; once the
    // render ends, monitoring resumes and reports the change.
    void project_file_monitoring_pauses_during_a_final_render()
    {
        use_quick_render_settings();
        const QString path = save_monitored_cornell_box("monitored_final.lanterrow");
        QVERIFY(!path.isEmpty());

        // Keeps the final render from finishing before the file is changed, however fast the
        // machine is.
        RendererGate gate;
        set_extra_tile_callback_factory(&gate);
        m_window->start_rendering(MainWindow::FinalRendering);
        set_extra_tile_callback_factory(nullptr);
        QVERIFY(wait_until([&gate]() { return gate.is_holding(); }));

        change_on_disk(path, "0.05");
        // Gives monitoring a second to react, if it is going to. The gate holds for 30 s, so the
        // render is still standing when the flags are read.
        QTest::qWait(1000);
        // Read while the render is held but checked only after the gate is open, since a failed
        // QVERIFY returns at once and would destroy the gate while threads wait in it.
        const bool rendering_after_the_change = m_window->get_rendering_manager()->is_rendering();
        const bool reported_during_the_render = log_text().contains("project file changed on disk");
        gate.open();
        QVERIFY(rendering_after_the_change);
        QVERIFY(!reported_during_the_render);

        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(log_text().contains("rendering finished in"));
        // The change made during the render is not lost: it is picked up after the end, and the
        // count below shows that it led to one reload and not to several.
        QVERIFY(wait_for_focal_length("0.05"));
        QCOMPARE(log_text().count("project file changed on disk, reloading it."), 1);
        m_window->grab().save(output_path("main_window_monitoring_after_final_render.png"));

        // Watched again: the next change reloads at once.
        change_on_disk(path, "0.06");
        QVERIFY(wait_for_focal_length("0.06"));
        action("action_file_monitor_project")->trigger();
    }

    // A reload cancelled in the "Save Changes?" box, or one that fails, keeps the file
    // watched; saving over a file changed on disk asks first, monitoring or not.
    void project_file_monitoring_goes_on_after_a_reload_that_did_not_happen()
    {
        const QString path = save_monitored_cornell_box("monitored_cancelled.lanterrow");
        QVERIFY(!path.isEmpty());
        // Unsaved changes are what brings up the question before a reload; without them the file
        // would simply be read again.
        m_window->slot_project_modified();

        // Cancelled twice: each change asks, the project keeps its changes, and the log
        // says that it was not reloaded.
        for (const char* value : { "0.05", "0.06" })
        {
            // Cleared in each round, or the box of the first change would satisfy the wait for the
            // second.
            m_dialogs->m_message_boxes.clear();
            m_dialogs->m_button_answers = { QMessageBox::Cancel };
            change_on_disk(path, value);
            QVERIFY2(wait_for_message_box("Save Changes?"), value);
            // Leaves time for a reload that should not happen, so that the focal length is not
            // checked too early. It has to be 0.035 still, the value of the project in memory.
            QTest::qWait(200);
            QCOMPARE(focal_length(), std::string("0.035"));
            QVERIFY(m_window->get_project_manager()->is_project_dirty());
            QVERIFY(action("action_file_monitor_project")->isChecked());
        }
        QCOMPARE(
            log_text().count(
                "project file changed on disk; the reload was cancelled: the project keeps its unsaved changes "
                "and the file is not read."),
            2);
        QVERIFY(!log_text().contains("reloading it."));

        // Save asks before it replaces the change; Cancel keeps the file as it is.
        m_dialogs->m_message_boxes.clear();
        // The file now holds 0.06 and the project 0.035. Cancel has to leave both as they are:
        // 0.06 on disk and the change mark in the title.
        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        action("action_file_save_project")->trigger();
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Project File Changed"));
        QCOMPARE(
            m_dialogs->m_message_boxes[0].m_text,
            "The project file " + path + " was changed on disk since it was opened or saved.");
        QCOMPARE(m_dialogs->m_message_boxes[0].m_buttons, QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(focal_length_on_disk(path), QString("0.06"));
        QVERIFY(m_window->windowTitle().startsWith("* "));

        // Save overwrites it; the next save asks nothing.
        m_dialogs->m_message_boxes.clear();
        m_dialogs->m_button_answers = { QMessageBox::Save };
        action("action_file_save_project")->trigger();
        // The project in memory was not reloaded, so its own 0.035 replaces the 0.06 of the other
        // program.
        QCOMPARE(focal_length_on_disk(path), QString("0.035"));
        QCOMPARE(m_window->windowTitle(), QString("monitored_cancelled.lanterrow - lanterrow.studio"));
        // The studio has just written the file itself, so this save finds no foreign change. The
        // list of titles still has the one entry of the save before.
        action("action_file_save_project")->trigger();
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Project File Changed"));

        // A change that does not load is reported; the file stays watched.
        QTest::qWait(200);
        m_dialogs->m_message_boxes.clear();
        // An empty value makes the helper write text that is not a project, so the reload starts
        // and fails.
        change_on_disk(path, QString());
        QVERIFY(wait_for_message_box("Loading Error"));
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        QTest::qWait(200);
        // A valid file follows the broken one. That it is loaded without any action by the user
        // shows that the failed load did not end the watching.
        change_on_disk(path, "0.07");
        QVERIFY(wait_for_focal_length("0.07"));
        m_window->grab().save(output_path("main_window_monitoring_after_cancelled_reload.png"));

        // Without monitoring, a save over a change asks too.
        action("action_file_monitor_project")->trigger();
        QVERIFY(!action("action_file_monitor_project")->isChecked());
        // Monitoring is off now, so nothing reacts to the change itself; it has to be noticed when
        // the project is saved. Cancel then leaves 0.08 on disk.
        change_on_disk(path, "0.08");
        m_dialogs->m_message_boxes.clear();
        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        action("action_file_save_project")->trigger();
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Project File Changed"));
        QCOMPARE(focal_length_on_disk(path), QString("0.08"));
    }

    // At a first start (no window geometry saved) the window takes its form's 1280 x 1024
    // where the screen's available area has room for it, and that area where it has not;
    // a geometry saved on a larger screen is cut to the area too: its status bar stays on
    // screen.
    void window_fits_the_screen_data()
    {
        QTest::addColumn<QRect>("work_area");
        QTest::addColumn<QSize>("saved_size");
        QTest::addColumn<QString>("screenshot");

        // QRect() is empty and leaves the whole screen; QSize() is invalid and means that no
        // geometry is stored. The rows count on a screen of 1920 x 1200, as the first one expects
        // the full height of 1024.
        QTest::newRow("screen of 1920 x 1200") << QRect() << QSize() << "main_window_first_start_1920x1200.png";
        QTest::newRow("work area of 1600 x 1000") << QRect(0, 0, 1600, 1000) << QSize() << "main_window_first_start_1600x1000.png";
        QTest::newRow("1280 x 975 saved, work area of 1280 x 720")
            << QRect(0, 0, 1280, 720) << QSize(1280, 975) << "main_window_restored_1280x720.png";
    }

    void window_fits_the_screen()
    {
        QFETCH(QRect, work_area);
        QFETCH(QSize, saved_size);
        QFETCH(QString, screenshot);

        QByteArray saved_geometry;
        // The stored geometry is taken from a real window, since saveGeometry() gives a binary
        // form that also records the screen. It is made before the work area shrinks, as a larger
        // screen would have left it.
        if (saved_size.isValid())
        {
            m_window->resize(saved_size);
            QCoreApplication::processEvents();
            QCOMPARE(m_window->size(), saved_size);
            saved_geometry = m_window->saveGeometry();
        }

        // The old window goes before the settings are written, so that nothing it stores while
        // closing can replace them.
        m_window->close();
        m_window.reset();
        {
            QSettings settings(OrganizationName, ApplicationName);
            if (saved_geometry.isEmpty())
                settings.remove("main_window_geometry");
            else settings.setValue("main_window_geometry", saved_geometry);
            settings.remove("main_window_state");
        }

        // Lives until the end of the function, so the work area stays in force while the new
        // window is made and measured. The property is removed on an early return as well.
        const WorkArea area(work_area);
        QVERIFY(area.is_reported());
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();

        m_window.reset(new MainWindow());
        m_window->slot_open_cornellbox_builtin_project();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();

        // The width fits either way; the height, with a title bar, only on the screen.
        QCOMPARE(m_window->width(), 1280);
        if (work_area.isEmpty())
            QCOMPARE(m_window->height(), 1024);
        else QVERIFY(m_window->height() < available.height());
        // The frame is tested, not the inner area: the title bar and borders have to be on the
        // screen as well.
        QVERIFY2(
            available.contains(m_window->frameGeometry()),
            qPrintable(QString("%1 %2 %3 %4").arg(m_window->frameGeometry().x()).arg(m_window->frameGeometry().y())
                .arg(m_window->frameGeometry().width()).arg(m_window->frameGeometry().height())));

        const QStatusBar* status_bar = m_window->findChild<QStatusBar*>("main_statusbar");
        QVERIFY(status_bar->isVisible());
        QVERIFY(available.contains(QRect(status_bar->mapToGlobal(QPoint(0, 0)), status_bar->size())));

        // Window 0 is the whole screen, so the picture shows the window in its place, with its
        // frame.
        screen->grabWindow(0, available.x(), available.y(), available.width(), available.height()).save(output_path(screenshot));
    }

    // A window left on the whole 1920 x 1200 screen reopens on a work area of 1280 x 720
    // wholly inside it: one that fits the area but reaches beyond it is moved onto it with
    // its size kept, one inside it stays exactly where it was, and one larger than the
    // area is cut to it. Its bottom row (OK and Cancel, the status bar) stays on screen.
    void saved_windows_reopen_wholly_on_the_screen_data()
    {
        QTest::addColumn<QString>("action_name");       // empty: the main window
        QTest::addColumn<QRect>("saved_geometry");
        QTest::addColumn<QString>("placement");         // "moved", "kept" or "cut"
        QTest::addColumn<QString>("screenshot");

        const QString false_colors = "action_diagnostics_false_colors";
        // At (900, 560), 500 x 400 reaches to x = 1400 and y = 960, beyond 1280 x 720, but its
        // size would fit: it is moved. At (100, 80) it ends at 600 and 480 and stays where it was.
        QTest::newRow("False Colors 500 x 400 at (900, 560)")
            << false_colors << QRect(900, 560, 500, 400) << "moved" << "false_colors_moved_onto_1280x720";
        QTest::newRow("False Colors 500 x 400 at (100, 80)")
            << false_colors << QRect(100, 80, 500, 400) << "kept" << "false_colors_kept_on_1280x720";
        // 1100 fits into the width of 1280, while 1000 is more than the height of 720. So "cut"
        // means in these rows that the height shrinks and the width is kept.
        QTest::newRow("False Colors 1100 x 1000 at (700, 150)")
            << false_colors << QRect(700, 150, 1100, 1000) << "cut" << "false_colors_cut_to_1280x720";
        QTest::newRow("Rendering Settings 1100 x 1000 at (400, 100)")
            << "action_rendering_rendering_settings" << QRect(400, 100, 1100, 1000) << "cut" << "rendering_settings_cut_to_1280x720";
        QTest::newRow("Settings 1100 x 1000 at (400, 100)")
            << "action_tools_settings" << QRect(400, 100, 1100, 1000) << "cut" << "application_settings_cut_to_1280x720";
        QTest::newRow("main window 800 x 500 at (760, 460)")
            << QString() << QRect(760, 460, 800, 500) << "moved" << "main_window_moved_onto_1280x720";
        QTest::newRow("main window 800 x 500 at (100, 80)")
            << QString() << QRect(100, 80, 800, 500) << "kept" << "main_window_kept_on_1280x720";
        QTest::newRow("main window 1280 x 975 at (600, 200)")
            << QString() << QRect(600, 200, 1280, 975) << "cut" << "main_window_cut_to_1280x720";
    }

    void saved_windows_reopen_wholly_on_the_screen()
    {
        QFETCH(QString, action_name);
        QFETCH(QRect, saved_geometry);
        QFETCH(QString, placement);
        QFETCH(QString, screenshot);

        // Keeps the bytes alive for both uses of constData(); a pointer into a temporary would be
        // gone after the statement.
        const QByteArray action_id = action_name.toUtf8();
        const bool is_main_window = action_name.isEmpty();

        m_window->slot_open_cornellbox_builtin_project();
        QWidget* window = is_main_window ? m_window.get() : open_tool_window(action_id.constData());
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(saved_geometry.size());
        window->move(saved_geometry.topLeft());
        QCoreApplication::processEvents();

        // A window is never smaller than its layout allows (the main window no lower than
        // 511 pixels here).
        const QRect saved = window->geometry();
        // The later checks compare with the geometry the window really took, not with the one
        // asked for. For the main window, 800 x 500 becomes 800 x 511, because the layout needs
        // that height.
        QCOMPARE(saved.topLeft(), saved_geometry.topLeft());
        QCOMPARE(saved.size(), saved_geometry.size().expandedTo(window->minimumSizeHint()));

        // A tool window saves its geometry as it closes.
        const QByteArray main_window_geometry = m_window->saveGeometry();
        if (!is_main_window)
            window->close();
        m_window->close();
        m_window.reset();
        {
            QSettings settings(OrganizationName, ApplicationName);
            // For a tool window the main window's entry is removed, so that the main window opens
            // with its defaults and only the tool window is placed from a stored geometry.
            if (is_main_window)
                settings.setValue("main_window_geometry", main_window_geometry);
            else settings.remove("main_window_geometry");
            settings.remove("main_window_state");
        }

        // Set after the old windows are gone, so they were placed and saved on the full screen,
        // and before the new ones are made, so these meet the smaller area.
        const WorkArea area(QRect(0, 0, 1280, 720));
        QVERIFY(area.is_reported());
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();

        m_window.reset(new MainWindow());
        m_window->slot_open_cornellbox_builtin_project();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The old pointer is dead, as the first main window was destroyed with its tool windows,
        // so the window is looked up again in the new one.
        window = is_main_window ? m_window.get() : open_tool_window(action_id.constData());
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();

        window->grab().save(output_path(screenshot + ".png"));
        screen->grabWindow(0, available.x(), available.y(), available.width(), available.height())
            .save(output_path(screenshot + "_screen.png"));

        const QRect frame = window->frameGeometry();
        QVERIFY2(
            available.contains(frame),
            qPrintable(QString("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));

        // Each placement has its own check on top of the one for the frame: "kept" wants position
        // and size unchanged, "moved" the size alone, "cut" the same width and a smaller height.
        if (placement == "kept")
            QCOMPARE(window->geometry(), saved);
        else if (placement == "moved")
            QCOMPARE(window->size(), saved.size());
        else
        {
            QCOMPARE(window->width(), saved.width());
            QVERIFY(window->height() < saved.height());
        }

        // A window that is cut could still push its lowest widgets out of view. These are
        // therefore checked one by one, in screen coordinates.
        QVector<const QWidget*> bottom_row;
        if (is_main_window)
            bottom_row << m_window->findChild<QStatusBar*>("main_statusbar");
        else
        {
            const QDialogButtonBox* buttons = window->findChild<QDialogButtonBox*>("buttonbox");
            QVERIFY(buttons != nullptr);
            bottom_row << buttons->button(QDialogButtonBox::Ok) << buttons->button(QDialogButtonBox::Cancel);
        }
        for (const QWidget* widget : bottom_row)
        {
            // The null check comes first, since findChild() and button() return null for something
            // that does not exist.
            QVERIFY(widget != nullptr && widget->isVisible());
            QVERIFY(available.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())));
        }

        // The tool window is closed here; the main window is left to cleanup().
        if (!is_main_window)
            window->close();
    }

    void pause_resume_actions_mirror_each_other()
    {
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::InteractiveRendering);

        QAction* menu_pause = action("action_rendering_pause_resume_rendering");
        menu_pause->trigger();
        QVERIFY(m_window->get_rendering_manager()->is_rendering_paused());

        QAction* toolbar_pause = nullptr;
        for (QAction* a : m_window->findChildren<QAction*>())
        {
            // The toolbar's action has no object name to go by, so it is found by its text up to
            // the opening bracket; the menu's action is left out by its pointer.
            if (a != menu_pause && a->text().startsWith("Pause/Resume Rendering ("))
                toolbar_pause = a;
        }
        QVERIFY(toolbar_pause != nullptr);
        QVERIFY(toolbar_pause->isChecked());

        // Aborted while paused: the render has to end all the same, and both actions must lose
        // their check mark, or the next render would start with a button that says paused.
        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(!menu_pause->isChecked());
        QVERIFY(!toolbar_pause->isChecked());
    }
};

STUDIO_TEST_CLASS(TestMainWindow)

#include "test_mainwindow.moc"
