// The studio's test program: every test class runs under one QApplication, with the
// tests root as working directory and the Qt settings kept below the test outputs.

#include "studio/meta/tests/studiotests.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/windowbase.h"

#include "shared/application/application.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <boost/filesystem/path.hpp>

#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    const char* tests_root = lanterrow::shared::Application::get_tests_root_path();
    if (tests_root == nullptr || !QDir::setCurrent(QString::fromUtf8(tests_root)))
    {
        std::fprintf(stderr, "lanterrow.studio.tests: cannot enter the tests root.\n");
        return 1;
    }

    QDir().mkpath("unit tests/outputs/studio");

    // The settings of the tests never touch the user's.
    qputenv("XDG_CONFIG_HOME", QDir("unit tests/outputs/studio/config").absolutePath().toUtf8());
    QDir().mkpath("unit tests/outputs/studio/config");

    // The windows save the application settings file of the installation when they
    // close; it is restored as it was.
    const boost::filesystem::path settings_path =
        boost::filesystem::path(lanterrow::shared::Application::get_root_path()) / "settings" / "lanterrow.studio.xml";
    QFile settings_file(QString::fromUtf8(settings_path.string().c_str()));
    const bool had_settings = settings_file.open(QFile::ReadOnly);
    const QByteArray settings = had_settings ? settings_file.readAll() : QByteArray();
    settings_file.close();

    QApplication application(argc, argv);
    QApplication::setOrganizationName(lanterrow::studio::OrganizationName);
    QApplication::setApplicationName(lanterrow::studio::ApplicationName);
    std::setlocale(LC_ALL, "C");

    // The renders of the tests autosave into a folder of the run, removed at its end,
    // which the run's own child processes share (a test may kill them); the
    // installation's autosave folder, where a studio that a test starts writes, is left
    // as it was found.
    const QDir installation_autosaves(QString::fromStdString(lanterrow::studio::get_autosave_directory()));
    const QStringList installation_autosaves_before = installation_autosaves.entryList(QDir::Files);
    std::unique_ptr<QTemporaryDir> autosaves;
    QByteArray autosave_path = qgetenv("LANTERROW_STUDIO_TESTS_AUTOSAVES");
    if (autosave_path.isEmpty())
    {
        autosaves.reset(new QTemporaryDir(QDir("unit tests/outputs/studio").absoluteFilePath("autosaves-XXXXXX")));
        if (!autosaves->isValid())
        {
            std::fprintf(stderr, "lanterrow.studio.tests: cannot make the folder of the autosaves.\n");
            return 1;
        }
        autosave_path = autosaves->path().toUtf8();
        qputenv("LANTERROW_STUDIO_TESTS_AUTOSAVES", autosave_path);
    }
    lanterrow::studio::set_autosave_directory(autosave_path.toStdString());

    const QByteArray requested = qgetenv("LANTERROW_STUDIO_TEST_CLASS");
    int run_classes = 0;
    int failed_classes = 0;
    for (const StudioTestClass& test_class : studio_test_classes())
    {
        if (requested.isEmpty() ? test_class.m_on_request : requested != test_class.m_name)
            continue;

        ++run_classes;
        if (test_class.m_run(argc, argv) != 0)
            ++failed_classes;
    }

    if (had_settings)
    {
        settings_file.open(QFile::WriteOnly | QFile::Truncate);
        settings_file.write(settings);
        settings_file.close();
    }
    else settings_file.remove();

    std::printf("%d test classes, %d failed\n", run_classes, failed_classes);

    int left_autosaves = 0;
    for (const QString& name : installation_autosaves.entryList(QDir::Files))
    {
        if (!installation_autosaves_before.contains(name))
        {
            std::printf("lanterrow.studio.tests: the run left %s\n", qPrintable(installation_autosaves.filePath(name)));
            ++left_autosaves;
        }
    }

    return failed_classes == 0 && left_autosaves == 0 ? 0 : 1;
}
