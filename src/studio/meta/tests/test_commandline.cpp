#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

#include "renderer/utility/paramarray.h"
#include "foundation/utility/log/logmessage.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <boost/filesystem/path.hpp>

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

    // The command line opens and renders the project; the finished frame is archived.
    // The harness ends the application by its process id.
    void command_line_opens_and_renders_a_project()
    {
        const QDir autosave_directory(root_path("images/autosave"));
        const int autosaved_before =
            autosave_directory.entryList(QStringList("autosave.*.exr"), QDir::Files).size();

        // Few samples, through the application's settings file, which the test program
        // restores at its end.
        renderer::ParamArray settings;
        settings.insert_path("uniform_pixel_renderer.samples", "4");
        QVERIFY(lanterrow::shared::Application::save_settings(
            "lanterrow.studio.xml", settings, renderer::global_logger(), foundation::LogMessage::Info));

        QProcess process;
        process.start(root_path("bin/lanterrow.studio"), QStringList({ "builtin:cornell_box", "--render", "final" }));
        QVERIFY(process.waitForStarted(30000));

        studiotestutils::wait_until(
                [&]()
                {
                    return
                        autosave_directory.entryList(QStringList("autosave.*.exr"), QDir::Files).size() > autosaved_before ||
                        process.state() == QProcess::NotRunning;
                },
                120000);

        const bool archived =
            autosave_directory.entryList(QStringList("autosave.*.exr"), QDir::Files).size() > autosaved_before;
        const bool still_running = process.state() == QProcess::Running;
        process.kill();
        process.waitForFinished(30000);

        QVERIFY2(still_running, qPrintable(QString::fromUtf8(process.readAllStandardError())));
        QVERIFY(archived);
    }
};

STUDIO_TEST_CLASS(TestCommandLine)

#include "test_commandline.moc"
