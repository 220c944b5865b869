#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/utility/log/logmessage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QPair>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QtTest>

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <memory>

// Runs the application itself as a child process.
class TestCommandLine
  : public QObject
{
    Q_OBJECT

  private:
    static QString root_path(const char* relative)
    {
        return QString::fromUtf8(
            (boost::filesystem::path(lanterrow::shared::Application::get_root_path()) / relative).string().c_str());
    }

    // Runs the class of this program that quits a studio, with the variables added to the
    // environment, in a child process, which must exit with status 0 and print the text.
    static void run_quitting_studio(
        const char*                                 test_class,
        const QVector<QPair<QString, QString>>&     variables,
        const QString&                              printed)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANTERROW_STUDIO_TEST_CLASS", test_class);
        for (const auto& variable : variables)
            environment.insert(variable.first, variable.second);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(120000));

        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(printed), qPrintable(output));
    }

  private slots:
    void help_prints_the_usage_and_exits_before_any_window()
    {
        QProcess process;
        process.start(root_path("bin/lanterrow.studio"), QStringList("-h"));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        const QString usage = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(
            usage.split('\n', Qt::SkipEmptyParts),
            QStringList({
                "usage: lanterrow.studio [project.lanterrow]",
                "options:",
                "  --help, -h  print program usage and exit",
                "  --render    start rendering using the specified configuration" }));
    }

    // The finished images of the folder: named as the studio names them (the writer's
    // temporary files carry ".tmp." before the extension) and read as images.
    static QStringList finished_autosaves(const QDir& directory)
    {
        const QRegularExpression pattern("^autosave\\.\\d{8}\\.\\d{6}\\.\\d{3}\\.exr$");
        QStringList finished;
        for (const QString& name : directory.entryList(QDir::Files))
        {
            if (!pattern.match(name).hasMatch())
                continue;
            try
            {
                const std::unique_ptr<foundation::Image> image(
                    foundation::GenericImageFileReader().read(directory.filePath(name).toUtf8().constData()));
                if (image->properties().m_canvas_width > 0 && image->properties().m_canvas_height > 0)
                    finished << name;
            }
            catch (const foundation::Exception&)
            {
            }
        }
        return finished;
    }

    // The command line opens and renders the project; the finished frame is archived
    // into the installation's autosave folder, from which the test removes it. The
    // harness ends the application by its process id.
    void command_line_opens_and_renders_a_project()
    {
        const QDir autosave_directory(root_path("images/autosave"));
        const QStringList autosaved_before = finished_autosaves(autosave_directory);

        // Few samples, through the application's settings file, which the test program
        // restores at its end.
        renderer::ParamArray settings;
        settings.insert_path("uniform_pixel_renderer.samples", "4");
        QVERIFY(lanterrow::shared::Application::save_settings(
            "lanterrow.studio.xml", settings, renderer::global_logger(), foundation::LogMessage::Info));

        QProcess process;
        process.start(root_path("bin/lanterrow.studio"), QStringList({ "builtin:cornell_box", "--render", "final" }));
        QVERIFY(process.waitForStarted(30000));

        QStringList archived;
        studiotestutils::wait_until(
                [&]()
                {
                    archived = finished_autosaves(autosave_directory);
                    for (const QString& name : autosaved_before)
                        archived.removeAll(name);
                    return !archived.isEmpty() || process.state() == QProcess::NotRunning;
                },
                120000);

        const bool still_running = process.state() == QProcess::Running;
        process.kill();
        process.waitForFinished(30000);

        for (const QString& name : archived)
            QFile::remove(autosave_directory.filePath(name));

        QVERIFY2(still_running, qPrintable(QString::fromUtf8(process.readAllStandardError())));
        QCOMPARE(archived.size(), 1);
    }

    void quitting_stops_the_renders_of_scripts_data()
    {
        QTest::addColumn<QString>("project");

        QTest::newRow("the studio's project") << "studio";
        QTest::newRow("a project of the script") << "script";
    }

    // The studio quits while a thread of a console script renders with a controller
    // written in Python: the render is aborted, and the studio exits with its status.
    void quitting_stops_the_renders_of_scripts()
    {
        QFETCH(QString, project);

        run_quitting_studio("TestQuitDuringScriptRender", { { "LANTERROW_SCRIPT_RENDERS", project } }, "script render aborted\n");
    }

    void quitting_waits_for_the_writes_of_scripts_data()
    {
        QTest::addColumn<QString>("quit");

        QTest::newRow("Ctrl+Q") << "key";
        QTest::newRow("the window's close") << "close";
        QTest::newRow("File > Exit") << "menu";
    }

    // The studio quits while a thread of a console script writes the studio's project of
    // 3,000 meshes: the write ends, whole, and the studio exits with its status.
    void quitting_waits_for_the_writes_of_scripts()
    {
        QFETCH(QString, quit);

        QDir folder(QDir(studiotestutils::output_path("")).absoluteFilePath("written_while_quitting"));
        QVERIFY(folder.removeRecursively() && QDir().mkpath(folder.path()));
        const QString written = folder.filePath("written.lanterrow");

        run_quitting_studio(
            "TestQuitDuringScriptWrite",
            {
                { "LANTERROW_SCRIPT_CALL",
                  QString("lwr.ProjectFileWriter().write(studio.current_project(), %1)").arg(studiotestutils::python_text(written)) },
                { "LANTERROW_QUIT", quit }
            },
            "quitting while the script writes\n");

        // Every mesh reads back from the files that the script wrote, and nothing else is left.
        lanterrow::studio::ProjectManager reader;
        QVERIFY(reader.load_project(written.toStdString()));
        QCOMPARE(reader.get_project()->get_scene()->assemblies().get_by_name("assembly")->objects().size(), std::size_t(3008));
        QCOMPARE(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(folder.entryList(QStringList("*.tmp*"), QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void quitting_waits_for_the_calls_of_scripts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("call");

        // Each call goes on until the studio ends its interpreter.
        const QString again = "    while True:\n        %1\n        in_flight.set()";
        QTest::newRow("a mesh of the studio's project written")
            << studiotestutils::adding_grid_mesh_script(300)
            << again.arg("lwr.MeshObjectWriter.write(grid, 'grid', os.path.join(folder, 'written.obj'))");
        QTest::newRow("a curve of the studio's project written")
            << "a.objects().insert(lwr.CurveObjectReader.read([], 'hair', {'filepath': 'builtin:hairball', 'curves': 200000}))\n"
               "hair = a.objects().get_by_name('hair')\n"
            << again.arg("lwr.CurveObjectWriter.write(hair, os.path.join(folder, 'written.binarycurve'))");
        QTest::newRow("the studio's frame written")
            << ""
            << again.arg("studio.current_project().get_frame().write_main_image(os.path.join(folder, 'written.exr'))");
        QTest::newRow("another project read")
            << "lwr.ProjectFileWriter().write(studio.current_project(), os.path.join(folder, 'other.lanterrow'))\n"
            << again.arg(
                   "lwr.ProjectFileReader().read(os.path.join(folder, 'other.lanterrow'), None, "
                   "lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)");
        // The target holds the logger's lock for good, which the studio's own messages wait for.
        QTest::newRow("a log target that blocks")
            << "lwr.ProjectFileWriter().write(studio.current_project(), os.path.join(folder, 'other.lanterrow'))\n"
               "class Blocking(lwr.ILogTarget):\n"
               "    def __init__(self):\n"
               "        lwr.ILogTarget.__init__(self)\n"
               "    def write(self, category, file, line, header, message):\n"
               "        if threading.current_thread() is not threading.main_thread():\n"
               "            in_flight.set()\n"
               "            threading.Event().wait()\n"
               "blocking = Blocking()\n"
               "lwr.global_logger().add_target(blocking)\n"
            << "    lwr.ProjectFileReader().read(os.path.join(folder, 'other.lanterrow'), None, "
               "lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)";
    }

    // The studio quits (Ctrl+Q) while a thread of a console script is in a call of the
    // library: the exit waits for the call a few seconds at most, and the studio exits with
    // its status, without freeing the project under a call that reads it.
    void quitting_waits_for_the_calls_of_scripts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, call);

        QDir folder(QDir(studiotestutils::output_path("")).absoluteFilePath("called_while_quitting"));
        QVERIFY(folder.removeRecursively() && QDir().mkpath(folder.path()));

        run_quitting_studio(
            "TestQuitDuringScriptWrite",
            {
                { "LANTERROW_SCRIPT_FOLDER", folder.absolutePath() },
                { "LANTERROW_SCRIPT_SETUP", setup },
                { "LANTERROW_SCRIPT_CALL", call.trimmed() },
                { "LANTERROW_QUIT", "key" }
            },
            "quitting while the script writes\n");
    }
};

//
// The studio that TestCommandLine quits: a thread of a console script renders the
// project that the environment names, then Ctrl+Q ends the studio's event loop.
//

class TestQuitDuringScriptRender
  : public QObject
{
    Q_OBJECT

  private slots:
    void quit_while_a_script_renders()
    {
        using namespace lanterrow::studio;

        studiotestutils::TestDialogs dialogs;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.open_project("builtin:cornell_box"));

        const bool studio_project = qEnvironmentVariable("LANTERROW_SCRIPT_RENDERS") == "studio";
        PythonConsoleWidget* console = window.findChild<PythonConsoleWidget*>("textedit_python_console");
        QVERIFY(console != nullptr);
        QVERIFY(console->execute(
            QString(
                "import os, threading\n"
                "class Controller(lwr.IRendererController):\n"
                "    def __init__(self):\n"
                "        lwr.IRendererController.__init__(self)\n"
                "        self.began = threading.Event()\n"
                "    def on_rendering_begin(self): self.began.set()\n"
                "    def on_rendering_success(self): pass\n"
                "    def on_rendering_abort(self): os.write(1, b'script render aborted\\n')\n"
                "    def on_frame_begin(self): pass\n"
                "    def on_frame_end(self): pass\n"
                "    def on_progress(self): pass\n"
                "    def get_status(self): return lwr.IRenderControllerStatus.ContinueRendering\n"
                "controller = Controller()\n"
                "p = %1\n"
                "params = p.configurations()['interactive'].get_inherited_parameters()\n"
                "renderer = lwr.MasterRenderer(p, params, [])\n"
                "threading.Thread(target=lambda: renderer.render(controller), daemon=True).start()\n"
                "controller.began.wait(60)\n")
            .arg(studio_project ? "studio.current_project()" : "lwr.Project.create_cornell_box()")));

        QAction* exit = window.findChild<QAction*>("action_file_exit");
        QCOMPARE(exit->shortcut(), QKeySequence(QKeySequence::Quit));
        QTimer::singleShot(0, exit, &QAction::trigger);
        QApplication::exec();

        QVERIFY(!window.isVisible());
        QVERIFY(dialogs.m_message_boxes.isEmpty());
    }
};

//
// The studio that TestCommandLine quits while a thread of a console script, which adds
// 3,000 meshes to the studio's project, runs the call that the environment names, after
// its setup, with the folder that it names as "folder" and the project's assembly as "a":
// the project is modified, its changes discarded, and the studio quits as the environment
// says once the call writes the project or sets in_flight.
//

class TestQuitDuringScriptWrite
  : public QObject
{
    Q_OBJECT

  private slots:
    void quit_while_a_script_writes()
    {
        using namespace lanterrow::studio;

        studiotestutils::TestDialogs dialogs;
        dialogs.m_button_answers = { QMessageBox::Discard };
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.open_project("builtin:cornell_box"));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        PythonConsoleWidget* console = window.findChild<PythonConsoleWidget*>("textedit_python_console");
        QVERIFY(console != nullptr);
        // The call runs on a thread of the script; in_flight is set once it runs.
        const QString call = qEnvironmentVariable("LANTERROW_SCRIPT_CALL");
        QVERIFY(console->execute(
            studiotestutils::adding_meshes_script(3000) +
            QString(
                "import os, threading\n"
                "folder = %1\n"
                "in_flight = threading.Event()\n"
                "%2\n"
                "def call():\n"
                "    %3\n"
                "threading.Thread(target=call, daemon=True).start()\n")
            .arg(
                studiotestutils::python_text(qEnvironmentVariable("LANTERROW_SCRIPT_FOLDER")),
                qEnvironmentVariable("LANTERROW_SCRIPT_SETUP"),
                call)));
        if (call.startsWith("lwr.ProjectFileWriter().write(studio.current_project()"))
        {
            QVERIFY(studiotestutils::wait_until(
                [&window]() { return window.get_project_manager()->get_project()->is_being_written(); }, 20000));
        }
        else QVERIFY(console->execute("assert in_flight.wait(60)\n"));
        std::printf("quitting while the script writes\n");
        std::fflush(stdout);

        const QString quit = qEnvironmentVariable("LANTERROW_QUIT");
        QAction* exit = window.findChild<QAction*>("action_file_exit");
        QCOMPARE(exit->shortcut(), QKeySequence(QKeySequence::Quit));
        if (quit == "key")
            QTimer::singleShot(0, &window, [&window]() { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
        else if (quit == "close")
            QTimer::singleShot(0, &window, &QWidget::close);
        else QTimer::singleShot(0, &window, [&window]() { studiotestutils::trigger(window.findChild<QMenu*>("menu_file"), { "&Exit" }); });
        QApplication::exec();

        QVERIFY(!window.isVisible());
        QCOMPARE(dialogs.message_box_titles(), QStringList("Save Changes?"));
    }
};

STUDIO_TEST_CLASS(TestCommandLine)
STUDIO_TEST_CLASS_ON_REQUEST(TestQuitDuringScriptRender)
STUDIO_TEST_CLASS_ON_REQUEST(TestQuitDuringScriptWrite)

#include "test_commandline.moc"
