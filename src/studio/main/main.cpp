// lanterrow.studio: the desktop application.

#include "studio/main/commandlinehandler.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/python/pythoninterpreter.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/windowbase.h"

#include "shared/application/application.h"
#include "shared/application/superlogger.h"

#include "foundation/core/lanterrow.h"
#include "foundation/utility/memorytracking.h"
#include "foundation/utility/preprocessor.h"

#include <boost/filesystem/path.hpp>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QString>
#include <QStyleFactory>
#include <QSurfaceFormat>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace lanterrow::studio;
using lanterrow::shared::Application;

namespace
{
    // Null until main() stores what qInstallMessageHandler() returned; a message arriving in
    // between takes the stderr route in message_handler().
    QtMessageHandler g_previous_message_handler = nullptr;

    // Drops one warning, passes everything else to the handler that was active before, and writes
    // to stderr itself only when there is none.
    void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
    {
        // A known spurious warning of the macOS tablet support.
        if (type == QtWarningMsg &&
            msg == "QCocoaView handleTabletEvent: This tablet device is unknown (received no proximity event for it). Discarding event.")
            return;

        if (g_previous_message_handler != nullptr)
        {
            g_previous_message_handler(type, context, msg);
            return;
        }

        // A named copy keeps the UTF-8 bytes alive for the constData() pointers below.
        const QByteArray text = msg.toUtf8();

        switch (type)
        {
          case QtDebugMsg:
            std::fprintf(stderr, "Debug: %s\n", text.constData());
            break;

          case QtWarningMsg:
            std::fprintf(stderr, "Warning: %s\n", text.constData());
            break;

          case QtCriticalMsg:
            std::fprintf(stderr, "Critical: %s\n", text.constData());
            break;

          case QtFatalMsg:
            std::fprintf(stderr, "Fatal: %s\n", text.constData());
            std::abort();

          default:
            break;
        }
    }

    void show_startup_box(
        const QMessageBox::Icon icon,
        const QString&          title,
        const QString&          text,
        const QString&          detailed_text = QString())
    {
        MessageBoxRequest request;
        request.m_icon = icon;
        request.m_title = title;
        request.m_text = text;
        request.m_detailed_text = detailed_text;
        dialogs().message_box(request);
    }

    // Ends the process with code 1 when either check fails. It must run after QApplication exists,
    // since a message box needs one, and before installed files such as the style sheet are read.
    // std::exit() does not run the destructors of main()'s locals.
    void check_installation()
    {
        const char* missing_feature = nullptr;
        if (!Application::is_compatible_with_host(&missing_feature))
        {
            show_startup_box(
                QMessageBox::Critical,
                "System Incompatibility",
                QString("This executable requires a CPU with %1 support.").arg(missing_feature));
            std::exit(1);
        }

        if (!Application::is_correctly_installed())
        {
            show_startup_box(
                QMessageBox::Critical,
                "Application Incorrectly Installed",
                "The application failed to start because it is not properly installed. "
                "Please reinstall the application.");
            std::exit(1);
        }
    }

    // The default style sheet, preprocessed for this platform (no "__APPLE__"), over
    // Qt's Fusion style; Qt's default style when it cannot be loaded or processed.
    void set_default_stylesheet(QApplication& application)
    {
        const std::string stylesheet_path =
            (boost::filesystem::path(Application::get_root_path()) / "stylesheets" / "default.qss").string();
        const QString stylesheet_qpath = QString::fromUtf8(stylesheet_path.c_str());

        QFile file(stylesheet_qpath);
        if (!file.open(QFile::ReadOnly))
        {
            show_startup_box(
                QMessageBox::Warning,
                "Failed to Load Default Stylesheet",
                QString("The stylesheet %1 could not be loaded.\n\nThe application will use the default style.")
                    .arg(stylesheet_qpath));
            return;
        }

        const QByteArray content = file.readAll();

        foundation::Preprocessor preprocessor;
        preprocessor.process(content.constData());

        // Both failure paths return before the style is touched, which is what leaves Qt's default
        // style in place.
        if (preprocessor.failed())
        {
            show_startup_box(
                QMessageBox::Warning,
                "Failed to Process Default Stylesheet",
                QString("An error occurred while processing the stylesheet %1.\n\nThe application will use the default style.")
                    .arg(stylesheet_qpath),
                QString("Line %1: %3.")
                    .arg(preprocessor.get_error_location())
                    .arg(QString::fromUtf8(preprocessor.get_error_message())));
            return;
        }

        // The application takes ownership of the style object.
        application.setStyle(QStyleFactory::create("Fusion"));
        application.setStyleSheet(QString::fromUtf8(preprocessor.get_processed_text().c_str()));
    }
}

int main(int argc, char* argv[])
{
    start_memory_tracking();

    // Parsed before the application object exists, so that "--help" needs no display.
    std::unique_ptr<CommandLineHandler> cl(new CommandLineHandler());
    // With "--help" the process ends inside this call. Otherwise cl has to live on, because the
    // file name and configuration are read after the main window is created.
    cl->parse(argc, argv);

    // Set before QApplication is constructed, which Qt requires on some platforms when a core
    // profile is requested.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);

    // Installed before QApplication so that messages from its construction pass through the filter
    // too.
    g_previous_message_handler = qInstallMessageHandler(message_handler);

    // QApplication removes the Qt options it recognises from argc and argv and keeps referring to
    // both, so they must outlive it.
    std::unique_ptr<QApplication> application(new QApplication(argc, argv));
    QApplication::setOrganizationName(OrganizationName);
    QApplication::setOrganizationDomain(OrganizationDomain);
    QApplication::setApplicationName(ApplicationName);
    QApplication::setApplicationVersion(foundation::Lanterrow::get_lib_version());
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QLocale::setDefault(QLocale::C);

    check_installation();

    QApplication::setWindowIcon(QIcon(make_app_path("icons/lanterrow.png")));

    set_default_stylesheet(*application);

    std::unique_ptr<MainWindow> window(new MainWindow());

    // On Unix, the QApplication constructor switches the C library to the user's locale, so this
    // must come after it. With a decimal comma in force, strtod() would read "0.5" as 0.
    std::setlocale(LC_ALL, "C");

    // Plugins are loaded once the main window is constructed and before a project from the command
    // line is opened.
    PythonInterpreter::instance().load_plugins();

    // "--render" counts only together with a file: a file with "--render final" is opened and
    // rendered, a file alone is opened asynchronously, and "--render final" alone opens nothing.
    if (!cl->m_filename.values().empty())
    {
        const QString filename = QString::fromUtf8(cl->m_filename.values().front().c_str());

        if (!cl->m_render.values().empty())
        {
            const QString configuration = QString::fromUtf8(cl->m_render.values().front().c_str());
            window->open_and_render_project(filename, configuration);
        }
        else window->open_project_async(filename);
    }

    window->show();

    const int result = application->exec();

    // Widgets must be destroyed while QApplication still exists, so the window goes first and the
    // application last.
    window.reset();
    cl.reset();
    application.reset();

    return result;
}
