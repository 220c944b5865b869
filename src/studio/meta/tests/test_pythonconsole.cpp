/*
 * Tests the studio's Python console through a real main window, which Qt Test has built by init
 * and torn down by cleanup around each test and each data row. Scripts reach the interpreter
 * either straight through the console's execute, mostly by way of run, or through type_and_run,
 * which goes by the editor and the toolbar button as a user would. Results are read back from the
 * output pane, the project and rendering managers, the widget tree and saved files. Names that one
 * script defines stay defined for the next, and several tests prepare variables in one run and use
 * them in another. Message boxes and file dialogs are answered from lists in the dialogs object,
 * so a test sets its answers before the step that asks.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/project/searchpathswindow.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"
#include "studio/mainwindow/pythonconsole/pythoneditor.h"
#include "studio/mainwindow/pythonconsole/pythonsyntaxhighlighter.h"
#include "studio/mainwindow/pythonconsole/zoomableplaintextedit.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/statusbar.h"
#include "studio/python/pythoninterpreter.h"

#include "shared/application/application.h"

#include "renderer/modeling/project/project.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>
#include <QtTest>

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

// Qt Test runs the private slots as tests, apart from init, cleanup and those ending in _data,
// which supply the rows for the slot of the same name. The helpers stand in the plain private
// section so that they are not run as tests.
class TestPythonConsole
  : public QObject
{
    Q_OBJECT

  private:
    // Has to exist before the window and outlive it, since closing the window can raise message
    // boxes. Declared first, it is also destroyed last if cleanup has not released both.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;
    // Not owned: a child of the main window, looked up again in init and dangling once cleanup has
    // destroyed that window.
    PythonConsoleWidget*            m_console;

    QString output() const
    {
        return m_console->get_output()->toPlainText();
    }

    // Runs text and gives what it printed.
    QString run(const QString& text)
    {
        // Without clearing first, text of earlier runs would stay in front and the exact
        // comparisons of the callers would fail.
        m_console->slot_clear_output();
        // The success flag is dropped here; a failing script shows up as traceback text in the
        // returned string. Tests that need the flag call execute themselves.
        m_console->execute(text);
        // Handles events the script left pending, so that their effects are in place before the
        // pane is read.
        QCoreApplication::processEvents();
        return output();
    }

    // Types the line into the editor in place of its text and clicks Execute All Code.
    void type_and_run(const QString& line)
    {
        // The line must be a single line: a typed Return would start the editor's automatic
        // indentation and change the script.
        m_console->slot_clear_output();
        PythonEditor* editor = m_console->get_editor();
        editor->clear();
        editor->setFocus();
        QTest::keyClicks(editor, line);

        QToolBar* toolbar = m_console->findChild<QToolBar*>("python_console_toolbar");
        QAction* execute_all = nullptr;
        for (QAction* action : toolbar->actions())
        {
            // Matched by the start of the text, so the button is found wherever it stands in the
            // toolbar and whatever follows those words.
            if (action->text().startsWith("Execute All Code"))
                execute_all = action;
        }
        // QVERIFY returns only from this helper. On failure the test is marked as failed, but the
        // caller carries on with its next statement.
        QVERIFY(execute_all != nullptr);
        QTest::mouseClick(toolbar->widgetForAction(execute_all), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Starts an interactive render of the Cornell box and waits until its workers trace.
    void start_interactive_render_of_the_cornell_box()
    {
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::InteractiveRendering);
        RenderingManager* manager = m_window->get_rendering_manager();
        // Being in the rendering state is not enough, because it already holds while the scene is
        // still being prepared; both conditions together mean that preparation is over.
        QVERIFY(wait_until([manager]() { return manager->is_rendering() && !manager->is_preparing_scene(); }));
        QTest::qWait(200);
        // Guards the callers' premise: had the render ended by itself during the delay, a later
        // check that it was stopped would prove nothing.
        QVERIFY(manager->is_rendering());
    }

    // The foreground colour at a position of a block, as the highlighter left it.
    static QColor colour_at(const QTextDocument& document, const int block_number, const int position)
    {
        const QTextBlock block = document.findBlockByNumber(block_number);
        // Stays an invalid QColor when no range covers the position, which is why callers compare
        // with QColor() to say that a character is uncoloured.
        QColor colour;
        // A syntax highlighter puts its colours in the block's layout and not in the document's
        // own character formats, so they have to be read from here.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
        {
            // The end is exclusive: a range with start 4 and length 4 covers 4 to 7. The loop does
            // not stop at a hit, so the last covering range decides.
            if (position >= range.start && position < range.start + range.length)
                colour = range.format.foreground().color();
        }
        return colour;
    }

    // Takes the expected colour from the highlighter's own style table, so the tests hold whatever
    // colours the styles are given.
    static QColor style_colour(const PythonSyntaxHighlighter& highlighter, const char* name)
    {
        return highlighter.get_style(name).foreground().color();
    }

    // Reads without the Text flag, so line ends are compared exactly as they lie on disk. A file
    // that cannot be opened gives an empty array, which fails the callers' comparisons.
    static QByteArray file_bytes(const QString& path)
    {
        QFile file(path);
        file.open(QFile::ReadOnly);
        return file.readAll();
    }

    // Replaces earlier contents and, without the Text flag, writes each line feed as one byte on
    // any platform. The file is closed on return, so the console or Python can read it at once.
    static void write_file(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        file.open(QFile::WriteOnly | QFile::Truncate);
        file.write(bytes);
    }

  private slots:
    void init()
    {
        // Comes before the window, so that a dialog raised while the window is built or shown
        // already finds the object in place.
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 1000);
        m_window->show();
        // The tests send key and mouse events, check visibility and grab pictures, which need a
        // window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // findChild needs both the object name and the type to match; renaming the widget makes it
        // return null and fails the next check.
        m_console = m_window->findChild<PythonConsoleWidget*>("textedit_python_console");
        QVERIFY(m_console != nullptr);
    }

    void cleanup()
    {
        // Replaces whatever answers the test left over. A test may end with a modified project, a
        // running render or neither, and closing must not wait for a user in any of these cases.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        // The window goes before the dialogs object, so that anything it asks while being
        // destroyed is still answered.
        m_window.reset();
        m_dialogs.reset();
    }

    void start_up_imports_the_packages_and_extends_the_search_path()
    {
        // The expected directories are derived from the root path and made canonical, which
        // resolves links and "..", since the entries of sys.path are compared as text.
        const std::string root = lanterrow::shared::Application::get_root_path();
        const QString lib_python =
            QDir(QString::fromUtf8((boost::filesystem::path(root) / "lib" / "python").string().c_str())).canonicalPath();

        // The two directories stand at the very end of the search path, site-packages first, so a
        // module found in an earlier entry takes precedence over one in them.
        QCOMPARE(
            run("import sys\nprint(sys.path[-2])\nprint(sys.path[-1])\n"),
            lib_python + "/site-packages\n" + lib_python + "\n");
        // Tests identity, not equality: the short names must be the very module objects, so that a
        // change made through one name is seen through the other.
        QCOMPARE(
            run("print(lwr is lanterrow, studio is lanterrow.studio, lwr.LANTERROW_VERSION_STRING)\n"),
            QString("True True 2.1.0-beta\n"));
        // Being listed here means that the module is built into the interpreter and is not loaded
        // from a file on the search path.
        QCOMPARE(run("import sys\nprint('_lanterrowpythonbuiltin' in sys.builtin_module_names)\n"), QString("True\n"));
        // Uses sys without importing it, relying on the import of the run before. The flush call
        // prints nothing; if the replaced stream lacked it, a traceback would follow the expected
        // line.
        QCOMPARE(run("print(hasattr(sys.stdout, 'flush'), hasattr(sys.stderr, 'write'))\nsys.stdout.flush()\n"), QString("True True\n"));
    }

    // The script is typed; a backslash escape stays an escape, and the highlighted
    // script with its output is kept as a screenshot.
    void typed_script_runs_as_typed_and_prints_to_the_output_pane()
    {
        m_console->slot_clear_output();
        PythonEditor* editor = m_console->get_editor();
        editor->setFocus();
        QTest::keyClicks(editor, "# Tabs and sums");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "def area(self, w=2):");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "return w * 21");
        QTest::keyClick(editor, Qt::Key_Return);
        // Return after the def line indented by four spaces, and Return after the return line kept
        // them. Each Backspace takes one space away, so that print starts in the first column,
        // outside the function.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        // The C++ literal types a backslash and a t, which Python turns into a tab when it reads
        // the string. area(None) passes None as self and leaves w at 2, so the result is 2 * 21 =
        // 42.
        QTest::keyClicks(editor, "print(\"a\\tb\", area(None))");

        QCOMPARE(editor->toPlainText(), QString("# Tabs and sums\ndef area(self, w=2):\n    return w * 21\nprint(\"a\\tb\", area(None))"));

        QToolBar* toolbar = m_console->findChild<QToolBar*>("python_console_toolbar");
        // Depends on the toolbar's order, where separators count as actions too. An action
        // inserted before this one shifts the index, which the next check catches before the wrong
        // button is clicked.
        QAction* execute_all = toolbar->actions()[6];
        QVERIFY(execute_all->text().startsWith("Execute All Code"));
        QTest::mouseClick(toolbar->widgetForAction(execute_all), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(output(), QString("a\tb 42\n"));

        m_console->grab().save(output_path("python_console.png"));
    }

    void raising_script_shows_its_traceback_and_the_console_stays_usable()
    {
        // execute returns false when the script raises. It is called directly because run would
        // drop that result.
        QVERIFY(!m_console->execute("def f():\n    raise ValueError('broken on purpose')\nf()\n"));
        const QString text = output();
        QVERIFY2(text.contains("Traceback (most recent call last):"), qPrintable(text));
        QVERIFY2(text.contains("ValueError: broken on purpose"), qPrintable(text));
        QVERIFY(m_window->isVisible());

        QCOMPARE(run("print(6 * 7)\n"), QString("42\n"));
        // A syntax error is found when the text is compiled, before any of it runs, and is
        // reported the same way as an exception raised at run time. The pane still holds the 42 of
        // the run before, hence the search with contains.
        QVERIFY(!m_console->execute("this is = not python\n"));
        QVERIFY(output().contains("SyntaxError"));
    }

    void output_of_other_threads_reaches_the_pane_on_the_gui_thread()
    {
        // The script joins the thread while the GUI thread is inside execute. A print that waited
        // for the GUI thread to show its text would therefore never return, and neither would the
        // join.
        run("import threading\n"
            "t = threading.Thread(target=lambda: print('from a thread'))\n"
            "t.start()\n"
            "t.join()\n");
        // The text may arrive after run has returned, so the pane is polled for up to ten seconds
        // and the value returned by run is ignored.
        QVERIFY(wait_until([this]() { return output() == "from a thread\n"; }, 10000));
    }

    void studio_module_creates_saves_and_closes_projects()
    {
        const QString path = QDir(output_path("python_console_project.lanterrow")).absolutePath();
        // Removes the file of an earlier run, so that finding it later proves that this run wrote
        // it.
        QFile::remove(path);

        // With no project open, the functions report None or False and do not raise, even when a
        // path is given.
        QCOMPARE(run("print(studio.current_project(), studio.save_project(), studio.save_project_as(project_path='x'))\n"),
                 QString("None False False\n"));

        QCOMPARE(run("studio.new_project()\nprint(studio.current_project().get_name(), studio.is_project_dirty())\n"),
                 QString("default False\n"));
        QVERIFY(m_window->get_project_manager()->is_project_open());

        // A new project has no path: saving it writes nothing.
        QCOMPARE(run("studio.set_project_dirty()\nprint(studio.is_project_dirty(), studio.save_project())\n"),
                 QString("True False\n"));

        // The path goes to the script as a value.
        m_console->execute("target = " + QString::fromUtf8("'") + QString(path).replace("'", "\\'") + "'\n");
        // Saving under a path also gives the project that path, so the plain save after it now
        // succeeds where it returned False before.
        QCOMPARE(run("print(studio.save_project_as(target), studio.save_project())\n"), QString("True True\n"));
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        // p keeps a Python reference to a project that the next statement destroys; it is used
        // once more below.
        QCOMPARE(run("p = studio.current_project()\nstudio.close_project()\nprint(studio.current_project(), studio.is_project_dirty())\n"),
                 QString("None False\n"));
        QVERIFY(!m_window->get_project_manager()->is_project_open());

        // The old reference is not followed into the destroyed project.
        QVERIFY(!m_console->execute("p.get_name()\n"));
        QVERIFY(output().contains("Error"));

        QCOMPARE(run("print(studio.open_project(target), studio.current_project() is not None)\n"), QString("True True\n"));
        // A failed open returns False without raising and leaves the project that was open in
        // place, as the next check shows.
        QCOMPARE(run("print(studio.open_project('no such file.lanterrow'))\n"), QString("False\n"));
        QVERIFY(m_window->get_project_manager()->is_project_open());
    }

    // Closing or replacing the project from the console while an interactive render runs
    // stops the render first: its workers and the display read the project and the view.
    void replacing_the_project_during_a_render_stops_the_render_first_data()
    {
        QTest::addColumn<QString>("line");
        // The state expected after the line has run. The test uses it for three things: whether a
        // project is open, whether a render tab exists, and whether the open project is the new
        // one named "default".
        QTest::addColumn<bool>("project_open");

        QTest::newRow("close_project") << "studio.close_project()" << false;
        QTest::newRow("new_project") << "studio.new_project()" << true;
    }

    void replacing_the_project_during_a_render_stops_the_render_first()
    {
        QFETCH(QString, line);
        QFETCH(bool, project_open);

        start_interactive_render_of_the_cornell_box();
        type_and_run(line);

        QVERIFY2(!output().contains("Error"), qPrintable(output()));
        // Checked without waiting: the render must already be over when the console line has
        // finished, not merely have been asked to stop.
        QVERIFY(!m_window->get_rendering_manager()->is_rendering());
        QCOMPARE(m_window->get_project_manager()->is_project_open(), project_open);
        QCOMPARE(m_window->get_render_tab() != nullptr, project_open);
        // For close_project the first operand is false, so get_project is not called when there is
        // no project. For new_project the name tells the new project from the Cornell box, which
        // would also count as open.
        QCOMPARE(
            m_window->get_project_manager()->is_project_open() &&
                QString(m_window->get_project_manager()->get_project()->get_name()) == "default",
            project_open);

        m_window->grab().save(output_path(QString("python_console_%1_during_render.png").arg(QTest::currentDataTag())));
    }

    // While the studio renders (F5), the console's edits of what the render reads are
    // refused as those of a script's own render are, naming the project: the render goes
    // on and ends, and the project is as it was.
    void edits_of_what_the_studio_renders_are_refused_data()
    {
        QTest::addColumn<QString>("line");
        // The middle part of the expected message, the words that say what may change only between
        // renders.
        QTest::addColumn<QString>("refused");

        const QString scene = "its scene, frame and display";
        // The lines use m and g, which the test defines before the render starts. This one assigns
        // through the object that get_triangle returns, so the refusal has to cover elements
        // reached through the mesh and not just the mesh's own methods.
        QTest::newRow("triangle index") << "t = m.get_triangle(0); t.m_v0 = 10**8" << scene;
        QTest::newRow("push_vertex") << "m.push_vertex(lwr.Vector3f(0, 0, 0))" << scene;
        QTest::newRow("shader group clear") << "g.clear()" << scene;
        QTest::newRow("rename") << "m.set_name('renamed')" << scene;
        // Changes the project and not its scene, so the refusal names a different group of things.
        QTest::newRow("search paths") << "studio.current_project().set_search_paths(['elsewhere'])"
                                      << "its search paths, its path and its files";
    }

    void edits_of_what_the_studio_renders_are_refused()
    {
        QFETCH(QString, line);
        QFETCH(QString, refused);

        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->slot_open_cornellbox_builtin_project();
        // Has to run before the render, because inserting the shader group is itself an edit that
        // would be refused. g is fetched again after the insertion so that it stands for the group
        // the assembly holds, and before records the values compared after the render.
        QVERIFY(m_console->execute(
            "a = studio.current_project().get_scene().assemblies()['assembly']\n"
            "g = lwr.ShaderGroup('group')\n"
            "g.add_source_shader('surface', 'matte', 'layer', 'surface matte() { Ci = diffuse(N); }', {})\n"
            "a.shader_groups().insert(g)\n"
            "g = a.shader_groups().get_by_name('group')\n"
            "m = a.objects()[0]\n"
            "before = (m.get_vertex_count(), m.get_triangle(0).m_v0, studio.current_project().get_search_paths())\n"));

        // Found by object name; comparing the shortcut ties the triggered action to the F5 key
        // without sending a key press.
        QAction* start = m_window->findChild<QAction*>("action_rendering_start_interactive_rendering");
        QCOMPARE(start->shortcut(), QKeySequence(Qt::Key_F5));
        start->trigger();
        RenderingManager* manager = m_window->get_rendering_manager();
        QVERIFY(wait_until([manager]() { return manager->is_rendering() && !manager->is_preparing_scene(); }));

        type_and_run(line);
        // The full sentence is compared, with the project's name, so that an unrelated
        // RuntimeError cannot pass as the refusal.
        const QString refusal =
            "RuntimeError: Project \"cornell_box\" is being rendered: " + refused + " change only between renders.";
        QVERIFY2(output().contains(refusal), qPrintable(output()));
        QVERIFY(manager->is_rendering());

        // The render goes on: its frame shows the box.
        QTest::qWait(500);
        QVERIFY(manager->is_rendering());
        // Tags such as "triangle index" contain a space, which becomes an underscore in the file
        // name.
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '_');
        m_window->grab().save(output_path(QString("python_console_refused_%1_during_render.png").arg(tag)));

        m_window->findChild<QAction*>("action_rendering_stop_rendering")->trigger();
        // Triggering the stop action only asks for the end, so the test waits for it before using
        // the status bar or the project.
        QVERIFY(wait_until([manager]() { return !manager->is_rendering(); }));
        QVERIFY(m_window->findChild<StatusBar*>()->text().startsWith("Rendering stopped after "));
        // The tuple is compared inside Python against the values recorded before the render:
        // vertex count, first index of the first triangle, and search paths.
        QCOMPARE(
            run("print(before == (m.get_vertex_count(), m.get_triangle(0).m_v0, studio.current_project().get_search_paths()))\n"),
            QString("True\n"));

        // Between renders, the same edit is made.
        QVERIFY2(m_console->execute(line + "\n"), qPrintable(output()));
    }

    // The project belongs to the load's thread until the load completes: a script that
    // closes the project during a load waits for it, and the close is what remains.
    void closing_the_project_during_a_load_waits_for_the_load()
    {
        // The load waits in the pool behind a task that the timer releases.
        QThreadPool* pool = QThreadPool::globalInstance();
        // The global pool is shared by the whole process, so its limit is remembered and put back
        // for later tests.
        const int thread_count = pool->maxThreadCount();
        // With a single worker, the blocking task fills the pool and the load has to queue behind
        // it, which makes the overlap certain and not a matter of timing.
        pool->setMaxThreadCount(1);
        QSemaphore blocker;
        // The semaphore starts with nothing available, so the task holds the worker until release
        // is called. It refers to a local variable, which must therefore outlive the task.
        pool->start([&blocker]() { blocker.acquire(); });

        m_window->open_project_async("builtin:cornell_box");
        QVERIFY(m_window->get_project_manager()->is_project_loading());
        // Set before the line is typed, because closing is expected to wait. The timer fires on
        // this same thread, so the wait has to keep handling events; one that blocked the thread
        // would never see the release.
        QTimer::singleShot(200, [&blocker]() { blocker.release(); });
        type_and_run("studio.close_project()");

        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        // Makes sure that no task still refers to the local semaphore before the limit is restored
        // and the function returns.
        pool->waitForDone();
        pool->setMaxThreadCount(thread_count);

        QVERIFY2(!output().contains("Error"), qPrintable(output()));
        // Had the close been handled before the load, the project delivered later would be open
        // here.
        QVERIFY(!m_window->get_project_manager()->is_project_open());
        QVERIFY(m_window->get_render_tab() == nullptr);
    }

    // The non-modal windows opened from the tree work on the project through its items:
    // closing or replacing the project from the console closes them too, so that none
    // writes into the freed project afterwards.
    void windows_opened_from_the_tree_go_with_their_project_data()
    {
        QTest::addColumn<QString>("line");

        QTest::newRow("close_project") << "studio.close_project()";
        QTest::newRow("new_project") << "studio.new_project()";
    }

    void windows_opened_from_the_tree_go_with_their_project()
    {
        QFETCH(QString, line);

        m_window->slot_open_cornellbox_builtin_project();
        QTreeWidget* tree = m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        // The caller owns the menu it gets, hence the unique_ptr. The static_cast is valid only as
        // long as the first top-level item of this tree is an ItemBase.
        std::unique_ptr<QMenu> menu(static_cast<ItemBase*>(tree->topLevelItem(0))->get_single_item_context_menu());
        for (QAction* action : menu->actions())
        {
            if (action->text() == "Edit Search Paths...")
                action->trigger();
        }
        // The window is created as a child of the tree, so it can be found there by type alone.
        SearchPathsWindow* window = tree->findChild<SearchPathsWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->grab().save(output_path(QString("python_console_search_paths_before_%1.png").arg(QTest::currentDataTag())));

        type_and_run(line);
        QVERIFY2(!output().contains("Error"), qPrintable(output()));
        // findChild also finds hidden children, so the window must have been destroyed and not
        // just closed from view. The pointer above must not be used from here on.
        QVERIFY(tree->findChild<SearchPathsWindow*>() == nullptr);
    }

    // A line that changes nothing in the project leaves the render, the tree and the
    // modified state as they were; a line that changes the scene marks the project
    // modified, so that closing asks, and saving keeps the change.
    void console_lines_mark_the_project_modified_exactly_when_they_change_it()
    {
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::FinalRendering);
        // The picture is captured only after the render, so that it stands still and can be
        // compared pixel by pixel.
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        QTreeWidget* tree = m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        tree->expandAll();
        // Items and the explorer are kept as plain pointers and compared by address later: a tree
        // or explorer rebuilt after the line would show up as a different object.
        QTreeWidgetItem* green = tree->findItems("green", Qt::MatchExactly | Qt::MatchRecursive).first();
        tree->setCurrentItem(green);
        const ProjectExplorer* explorer = m_window->get_project_explorer();
        const QImage rendered = m_window->get_render_tab()->get_render_widget()->capture();

        // Reads through several objects and changes none, which must leave the title without its
        // star, the selection, the expanded items and the rendered image untouched.
        type_and_run("print(studio.current_project().get_scene().assemblies()['assembly'].colors().get_by_name('green').get_name())");
        QCOMPARE(output(), QString("green\n"));
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());
        QCOMPARE(m_window->windowTitle(), QString("cornell_box - lanterrow.studio"));
        QVERIFY(m_window->get_project_explorer() == explorer);
        QVERIFY(tree->currentItem() == green && green->isSelected());
        QVERIFY(tree->findItems("Colors", Qt::MatchExactly | Qt::MatchRecursive).last()->isExpanded());
        QVERIFY(m_window->get_render_tab()->get_render_widget()->capture() == rendered);
        m_window->grab().save(output_path("python_console_line_changing_nothing.png"));

        // The adjacent literals join into one line, as type_and_run requires.
        type_and_run(
            "studio.current_project().get_scene().assemblies()['assembly'].edfs().get_by_name('light_material_edf')"
            ".set_parameters({'radiance': 'light_radiance', 'radiance_multiplier': '2.5'})");
        QVERIFY2(!output().contains("Error"), qPrintable(output()));
        QVERIFY(m_window->get_project_manager()->is_project_dirty());
        QCOMPARE(m_window->windowTitle(), QString("* cornell_box - lanterrow.studio"));
        m_window->grab().save(output_path("python_console_line_changing_the_scene.png"));

        const QString path = QDir(output_path("python_console_edited.lanterrow")).absolutePath();
        QFile::remove(path);
        // Closing asks two things in turn: whether to save, and then, as the built-in project has
        // no file yet, where to. Both answers must be ready before slot_close_project is called.
        m_dialogs->m_button_answers = { QMessageBox::Save };
        m_dialogs->m_file_answers = { QStringList(path) };
        m_window->slot_close_project();
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        QVERIFY(!m_window->get_project_manager()->is_project_open());
        // Looks at the bytes on disk, which shows that the value set by the script was saved and
        // not just held in memory.
        QVERIFY(file_bytes(path).contains("<parameter name=\"radiance_multiplier\" value=\"2.5\" />"));
    }

    void studio_module_hands_out_checked_addresses_and_refuses_wrong_arguments()
    {
        // The module hands out addresses as integers, which Python prints in decimal; the pointer
        // is therefore formatted as a decimal number too.
        const QString address = QString::number(reinterpret_cast<std::uintptr_t>(m_window.get()));
        QCOMPARE(run("print(studio.main_window(), studio.main_window())\n"), address + " " + address + "\n");

        const QString dock_address = run("print(studio.create_dock_widget(dock_name='Script Dock'))\n").trimmed();
        // The object name is derived from the title, with lower case and an underscore: "Script
        // Dock" becomes "script_dock".
        QDockWidget* dock = m_window->findChild<QDockWidget*>("script_dock");
        QVERIFY(dock != nullptr);
        QCOMPARE(dock->windowTitle(), QString("Script Dock"));
        QCOMPARE(dock_address, QString::number(reinterpret_cast<std::uintptr_t>(dock)));

        // samefile compares the directories themselves, so a different spelling of the same path
        // still passes.
        QCOMPARE(run("import os\nprint(os.path.samefile(studio.get_root_path(), " + QString("'") +
                     QString::fromUtf8(lanterrow::shared::Application::get_root_path()) + "'))\n"),
                 QString("True\n"));

        QVERIFY(!m_console->execute("studio.open_project(42)\n"));
        QVERIFY(output().contains("TypeError"));
        QVERIFY(!m_console->execute("studio.create_dock_widget()\n"));
        QVERIFY(output().contains("ArgumentError") || output().contains("TypeError"));
        // The main window's address is neither null nor stale, but it belongs to no project. A
        // check for null alone would let it through and treat a window as a project.
        QVERIFY(!m_console->execute("lwr.Project._wrap_cpp_project_pointer(studio.main_window())\n"));
        QVERIFY(output().contains("Not the address of a live lanterrow.Project"));

        // Without a main window, the functions raise instead of following a null pointer.
        PythonInterpreter::instance().set_main_window(nullptr);
        // The result is kept and checked only after the window has been set again. A QVERIFY that
        // failed at this point would return at once and leave the interpreter without its main
        // window.
        const bool ran = m_console->execute("studio.main_window()\n");
        PythonInterpreter::instance().set_main_window(m_window.get());
        QVERIFY(!ran);
        QVERIFY(output().contains("RuntimeError: The application's main window does not exist."));
    }

    // The GUI thread does not hold the interpreter lock between runs: a log target
    // attached during a render is called from the rendering threads and the render ends.
    void python_log_target_attached_during_a_render_receives_messages()
    {
        // Takes 16 samples where the tests above take 4: the render has to last until the script
        // has attached its target.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "16");
        m_window->slot_open_cornellbox_builtin_project();
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));

        // The derived class calls the base's __init__ itself, as replacing __init__ skips it
        // otherwise. The name collector keeps the object alive between the two runs, and each
        // message is stored with whether it came on the main thread.
        QVERIFY(m_console->execute(
            "import threading\n"
            "class Collector(lwr.ILogTarget):\n"
            "    def __init__(self):\n"
            "        lwr.ILogTarget.__init__(self)\n"
            "        self.messages = []\n"
            "    def write(self, category, file, line, header, message):\n"
            "        self.messages.append((threading.current_thread() is threading.main_thread(), message))\n"
            "collector = Collector()\n"
            "lwr.global_logger().add_target(collector)\n"));

        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        // The target is removed first, so the list no longer grows while it is read. The first
        // True needs at least one message from another thread, the second the message that ends
        // the render.
        const QString result = run(
            "lwr.global_logger().remove_target(collector)\n"
            "print(any(not on_main for on_main, m in collector.messages))\n"
            "print(any('rendering finished in' in m for on_main, m in collector.messages))\n");
        QCOMPARE(result, QString("True\nTrue\n"));
    }

    // A script renders as the README shows, with no resource search paths: the module
    // finds the standard headers that a shader's source compiles with in the shaders
    // folder of the studio's installation.
    void a_script_renders_a_shader_given_as_source_without_search_paths()
    {
        // An 8 by 8 frame in a single tile with one sample keeps the render short. The empty list
        // passed to MasterRenderer gives no search paths, and p stays the script's own project: it
        // is not made the studio's current one.
        const QString result = run(
            "p = lwr.Project.create_cornell_box()\n"
            "p.set_frame(lwr.Frame('beauty', {'camera': 'camera', 'resolution': '8 8', 'tile_size': '8 8'}))\n"
            "g = lwr.ShaderGroup('group')\n"
            "g.add_source_shader('surface', 'matte', 'layer', 'surface matte() { Ci = diffuse(N); }', {})\n"
            "p.get_scene().assemblies()['assembly'].shader_groups().insert(g)\n"
            "params = p.configurations()['final'].get_inherited_parameters()\n"
            "params['uniform_pixel_renderer'] = {'samples': 1}\n"
            "print(lwr.MasterRenderer(p, params, []).render(lwr.DefaultRendererController()))\n");
        QCOMPARE(result, QString("True\n"));
    }

    void system_exit_goes_through_the_normal_close()
    {
        m_window->new_project();
        // An unmodified project would close without a question, leaving nothing to cancel.
        m_window->get_project_manager()->set_project_dirty_flag();

        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        // SystemExit counts as a failed run, so execute returns false whether or not the window
        // then closes.
        QVERIFY(!m_console->execute("raise SystemExit(3)\n"));
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        QVERIFY(m_window->isVisible());

        // The console goes on working once the close was refused.
        QCOMPARE(run("print('still here')\n"), QString("still here\n"));

        m_dialogs->m_button_answers = { QMessageBox::Discard };
        QVERIFY(!m_console->execute("import sys\nsys.exit()\n"));
        // The window is closed but not destroyed: m_window still owns it, and cleanup closes it
        // once more.
        QVERIFY(!m_window->isVisible());
    }

    // Every package of the plug-in directory is imported and registered; a broken one
    // shows its traceback and the others still load.
    void plugins_load_from_their_directory()
    {
        // The directory's name contains a space, so the loader is also tried with such a path.
        const QString plugins = QDir(output_path("python plugins")).absolutePath();
        QDir(plugins).removeRecursively();
        QDir().mkpath(plugins + "/a_broken");
        QDir().mkpath(plugins + "/b_hello");
        // In alphabetical order the broken package comes first, so output from b_hello shows that
        // loading went on past the failure.
        write_file(plugins + "/a_broken/__init__.py", "raise RuntimeError('plug-in broken on purpose')\n");
        // The text is printed by register and not by the import, so it appears only if the loader
        // calls that function.
        write_file(plugins + "/b_hello/__init__.py", "def register():\n    print('hello registered')\n");

        // The raw string keeps backslashes in a Windows path as they are. The variable is left for
        // the next run, which passes it to the loader.
        QVERIFY(m_console->execute("plugins_path = r\"" + plugins + "\"\n"));
        const QString text = run("import lanterrow.studio.plugins\nlanterrow.studio.plugins.load_plugins(plugins_path)\n");
        QVERIFY2(text.contains("RuntimeError: plug-in broken on purpose"), qPrintable(text));
        QVERIFY2(text.contains("hello registered"), qPrintable(text));

        // The installation's own directory holds no plug-in.
        m_console->slot_clear_output();
        PythonInterpreter::instance().load_plugins();
        QVERIFY2(!output().contains("Traceback"), qPrintable(output()));
    }

    void run_refreshes_the_window_for_its_project()
    {
        QVERIFY(m_window->get_render_tab() == nullptr);
        QVERIFY(m_console->execute("studio.new_project()\n"));
        // The window gained its render tab within execute: the refresh belongs to the run itself
        // and needs no further events.
        QVERIFY(m_window->get_render_tab() != nullptr);
        // Empty text counts as a successful run.
        QVERIFY(m_console->execute(""));
    }

    void execute_selection_runs_the_selected_lines()
    {
        QAction* execute_selection = nullptr;
        for (QAction* action : m_console->actions())
        {
            if (action->text().startsWith("Execute Selected Code"))
                execute_selection = action;
        }
        QVERIFY(execute_selection != nullptr);
        // Nothing is selected in the new editor, so the action has to start out disabled; it is
        // enabled further down once the cursor has a selection.
        QVERIFY(!execute_selection->isEnabled());

        PythonEditor* editor = m_console->get_editor();
        editor->setPlainText("print('one')\nprint('two')\nprint('three')");
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(0);
        // KeepAnchor leaves the anchor at 0 while the cursor moves down a line and then to its
        // end. The selection holds the first two lines, without the line feed after the second.
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QVERIFY(execute_selection->isEnabled());

        m_console->slot_clear_output();
        execute_selection->trigger();
        QCOMPARE(output(), QString("one\ntwo\n"));

        m_console->slot_clear_output();
        // The text mixes characters of two and three bytes in UTF-8, so it comes out whole only if
        // both the way into Python and the way back keep the encoding.
        m_console->execute("print('\u00e9t\u00e9 \u2192 \u4e2d')\n");
        QCOMPARE(output(), QString::fromUtf8("\u00e9t\u00e9 \u2192 \u4e2d\n"));
    }

    void script_files_save_with_the_py_extension_and_round_trip()
    {
        // Pairs the name handed to save_file with the name of the file that must result.
        struct Row { const char* m_given; const char* m_written; };
        // The extension is added unless the name already ends in exactly ".py". Another extension
        // is kept in front of it, and the comparison minds case, so "script_d.PY" becomes
        // "script_d.PY.py".
        const Row rows[] =
        {
            { "script_a", "script_a.py" },
            { "script_b.txt", "script_b.txt.py" },
            { "script_c.py", "script_c.py" },
            { "script_d.PY", "script_d.PY.py" },
        };

        PythonEditor* editor = m_console->get_editor();
        editor->setPlainText("x = 1\n");

        for (const Row& row : rows)
        {
            const QString written = output_path(row.m_written);
            QFile::remove(written);
            m_console->save_file(output_path(row.m_given).toStdString());
            QVERIFY2(QFileInfo(written).isFile(), row.m_written);
            // The console remembers the name it wrote, extension included, so a later plain save
            // goes to the same file.
            QCOMPARE(QString::fromStdString(m_console->get_file_path()), written);
        }

        // Three lines and a final line feed: four paragraphs, and the same bytes again.
        const QString path = output_path("script_three_lines.py");
        write_file(path, "a = 1\nb = 2\nc = 3\n");
        m_console->open_file(path.toStdString());
        // The final line feed opens a fourth, empty block. Dropping it on loading or adding
        // another on saving would change the bytes compared below.
        QCOMPARE(editor->blockCount(), 4);
        QVERIFY(!m_console->is_modified());
        // With the file gone, the save has to write it again, and to the path that open_file
        // recorded, as no file dialog answer is prepared.
        QFile::remove(path);
        m_console->slot_save_file();
        QCOMPARE(file_bytes(path), QByteArray("a = 1\nb = 2\nc = 3\n"));

        // A file that cannot be opened changes nothing.
        m_console->open_file("no such directory/script.py");
        QCOMPARE(QString::fromStdString(m_console->get_file_path()), path);
        QCOMPARE(editor->toPlainText(), QString("a = 1\nb = 2\nc = 3\n"));
    }

    void new_script_with_changes_asks_before_discarding()
    {
        PythonEditor* editor = m_console->get_editor();
        QTest::keyClicks(editor, "x = 1");
        QVERIFY(m_console->is_modified());

        // Cancel must keep both the text and its modified state, since the next step relies on
        // being asked again.
        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        m_console->slot_new_file();
        QCOMPARE(editor->toPlainText(), QString("x = 1"));

        // Save whose file dialog is cancelled still goes on to the new script.
        m_dialogs->m_button_answers = { QMessageBox::Save };
        m_console->slot_new_file();
        // The records of shown dialogs grow over the whole test: one question from the cancelled
        // attempt and one from this one.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList({ "Save Changes?", "Save Changes?" }));
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 1);
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(!m_console->is_modified());

        // Unchanged: no question.
        m_console->slot_new_file();
        // Still two, so the third call raised no message box.
        QCOMPARE(m_dialogs->m_message_boxes.size(), 2);
    }

    void editor_indents_and_never_types_tabs()
    {
        PythonEditor* editor = m_console->get_editor();
        editor->clear();
        QTest::keyClicks(editor, "if x:  ");
        // The spaces after the colon do not hide it: the new line is indented by four.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "y = 1");
        // Shift with Return starts an indented line just as Return alone does. Tab then adds four
        // spaces, giving eight for the next statement.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClicks(editor, "if z:  # no block yet");
        // This line ends in a comment and not in a colon, so the new line keeps the eight spaces
        // and gains none.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), QString("if x:  \n    y = 1\n        if z:  # no block yet\n        "));
        QVERIFY(!editor->toPlainText().contains('\t'));
        QCOMPARE(editor->extraSelections().size(), 1);
    }

    void editor_zooms_and_its_gutter_follows()
    {
        PythonEditor* editor = m_console->get_editor();
        const int default_size = QFont().pointSize();
        // change_font_size takes a difference, not a size. Adding the gap to the default first
        // makes the sums below hold whatever size the editor started with.
        editor->change_font_size(default_size - editor->font().pointSize());

        QTest::keyClick(editor, Qt::Key_Plus, Qt::ControlModifier);
        // Plus and Equal both zoom in, each by one point, which gives the default size plus two.
        QTest::keyClick(editor, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(editor->font().pointSize(), default_size + 2);
        QCOMPARE(editor->get_line_number_area()->font().pointSize(), default_size + 2);
        QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(editor->font().pointSize(), default_size);

        editor->setPlainText("x\n");
        const int narrow = editor->get_line_number_area()->width();
        // 120 line feeds make 121 blocks, so the line numbers need three digits where the two
        // blocks before needed one, and the gutter has to widen.
        editor->setPlainText(QString("x\n").repeated(120));
        QVERIFY(editor->get_line_number_area()->width() > narrow);

        // The output pane keeps no history and refuses typing, but takes appended text.
        PythonOutput* output_pane = m_console->get_output();
        output_pane->clear();
        QTest::keyClicks(output_pane, "typed");
        QCOMPARE(output_pane->toPlainText(), QString());
        QVERIFY(!output_pane->document()->isUndoRedoEnabled());
        // Typing was refused, but text that the console itself adds must still get through.
        run("print('appended')\n");
        QCOMPARE(output_pane->toPlainText(), QString("appended\n"));
    }

    void highlighter_colours_by_its_rules_in_order()
    {
        QTextDocument document;
        // Declared after the document so that it is destroyed first; the document would otherwise
        // go away while the highlighter still works on it.
        PythonSyntaxHighlighter highlighter(&document);
        document.setPlainText(
            "def area(self): return 0x1F + 2.5e-3 + x1\n"       // 0
            "print(\"if\")  # it's 'quoted' and None\n"         // 1
            "printer = True\n"                                   // 2
            "s = '''open\n"                                      // 3
            "inside if 1\n"                                      // 4
            "closed''' + 1 + '''again\n"                         // 5
            "still\"\"\" x\n");                                  // 6
        // A highlighter may leave its first pass to the event loop, which does not run here, so
        // the pass is made directly.
        highlighter.rehighlight();

        const QColor keyword = style_colour(highlighter, "keyword");
        const QColor defclass = style_colour(highlighter, "defclass");
        const QColor self = style_colour(highlighter, "self");
        const QColor numbers = style_colour(highlighter, "numbers");
        const QColor string = style_colour(highlighter, "string");
        const QColor string2 = style_colour(highlighter, "string2");
        const QColor comment = style_colour(highlighter, "comment");

        // In block 0, def takes 0 to 2, area 4 to 7, self 9 to 12, 0x1F 23 to 26, 2.5e-3 30 to 35
        // and x1 39 to 40. A change to the text moves these positions.
        QCOMPARE(colour_at(document, 0, 0), keyword);
        QCOMPARE(colour_at(document, 0, 4), defclass);
        // The space between def and the name stays uncoloured: the colour goes to the name alone,
        // not to the whole stretch from def on.
        QCOMPARE(colour_at(document, 0, 3), QColor());
        QCOMPARE(colour_at(document, 0, 9), self);
        QCOMPARE(colour_at(document, 0, 23), numbers);      // 0x1F
        QCOMPARE(colour_at(document, 0, 30), numbers);      // 2.5e-3
        QCOMPARE(colour_at(document, 0, 40), QColor());     // the 1 of x1

        QCOMPARE(colour_at(document, 1, 0), QColor());      // print is a function in Python 3
        QCOMPARE(colour_at(document, 1, 7), string);        // if inside a string
        QCOMPARE(colour_at(document, 1, 16), comment);      // the quoted word of a comment
        // The comment starts at 13 and runs to the end of the line, so None at 33 takes its colour
        // and not that of a keyword.
        QCOMPARE(colour_at(document, 1, 33), comment);

        QCOMPARE(colour_at(document, 2, 0), QColor());
        QCOMPARE(colour_at(document, 2, 10), keyword);

        // State 1 marks a block that ends inside an open ''' string. The highlighter passes the
        // state on to the next block, which is how block 4 is known to be text although it holds
        // no quotes.
        QCOMPARE(document.findBlockByNumber(3).userState(), 1);
        QCOMPARE(colour_at(document, 3, 4), string2);
        QCOMPARE(colour_at(document, 4, 7), string2);       // a keyword inside the string
        QCOMPARE(document.findBlockByNumber(4).userState(), 1);
        QCOMPARE(colour_at(document, 5, 8), string2);       // the closing delimiter
        // Taken one by one, the quotes at 6 and 7 pair up and the one at 8 pairs with 16, which
        // puts the space at 9 inside an ordinary string.
        QCOMPARE(colour_at(document, 5, 9), string);        // after it, the rules' colours hold
        QCOMPARE(colour_at(document, 5, 18), string2);      // opened again
        QCOMPARE(document.findBlockByNumber(5).userState(), 1);
        QCOMPARE(document.findBlockByNumber(6).userState(), 1);   // """ inside ''' is not examined
    }
};

STUDIO_TEST_CLASS(TestPythonConsole)

#include "test_pythonconsole.moc"
