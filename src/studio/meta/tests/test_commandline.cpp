#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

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
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <boost/filesystem/path.hpp>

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

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANTERROW_STUDIO_TEST_CLASS", "TestQuitDuringScriptRender");
        environment.insert("LANTERROW_SCRIPT_RENDERS", project);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(120000));

        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains("script render aborted\n"), qPrintable(output));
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

STUDIO_TEST_CLASS(TestCommandLine)
STUDIO_TEST_CLASS_ON_REQUEST(TestQuitDuringScriptRender)

#include "test_commandline.moc"
