// The studio's test program: every test class runs under one QApplication, with the
// tests root as working directory and the Qt settings kept below the test outputs.

#include "studio/meta/tests/studiotests.h"
#include "studio/utility/windowbase.h"

#include "shared/application/application.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <boost/filesystem/path.hpp>

#include <clocale>
#include <cstdio>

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
    return failed_classes == 0 ? 0 : 1;
}
