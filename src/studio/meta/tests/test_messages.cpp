/*
 * Drives a main window against the installation's own settings file and compares what its log
 * widget holds before and after a step. init() prepares only the scripted dialogs; each test opens
 * the window itself, because the settings file or directory has to be arranged before the window
 * starts. cleanup() closes a window that a test left open and releases the dialogs after it. Log
 * lines are picked by their padded level column, so "error   |" finds error lines and not messages
 * that merely mention an error.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/debug/tests/testwindow.h"
#include "studio/mainwindow/mainwindow.h"

#include "shared/application/application.h"

#include "foundation/utility/test/testsuite.h"
#include "foundation/utility/test/testsuiterepository.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QtTest>

#include <cstddef>
#include <cstring>
#include <memory>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::wait_until;

namespace test_messages {

inline QString installation_path(const char* path)
{
    return QDir(QString::fromUtf8(lanterrow::shared::Application::get_root_path())).absoluteFilePath(path);
}

// Moves the installation's settings directory aside while it lives, as if the
// installation could not take a settings file.
class SettingsDirectoryAway
{
  public:
    // m_moved is built from m_directory, so the order in which the two members are declared
    // matters. A leftover ".away" directory is removed first, since a rename onto a directory that
    // still has content can fail.
    SettingsDirectoryAway()
      : m_directory(installation_path("settings"))
      , m_moved(m_directory + ".away")
    {
        QDir(m_moved).removeRecursively();
        QDir().rename(m_directory, m_moved);
    }

    ~SettingsDirectoryAway()
    {
        // A directory made under the settings name in the meantime would stand in the way of the
        // rename, so it goes first.
        QDir(m_directory).removeRecursively();
        QDir().rename(m_moved, m_directory);
    }

  private:
    const QString m_directory;
    const QString m_moved;
};

// The lines of a log that hold the text.
inline QStringList lines_with(const QString& log, const QString& text)
{
    return log.split('\n').filter(text);
}

}   // namespace test_messages

using test_messages::installation_path;
using test_messages::lines_with;

class TestMessages
  : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    // A QVERIFY that fails here returns from this helper only: the failure is recorded, and the
    // calling test goes on with the window as it is.
    void open_window()
    {
        m_window.reset(new MainWindow());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QString log_text() const
    {
        QCoreApplication::processEvents();
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

  private slots:
    void init()
    {
        m_dialogs.reset(new TestDialogs());
    }

    void cleanup()
    {
        if (m_window)
        {
            // Answers for the boxes that the close may raise. A test that closed its window has
            // also reset m_window, and skips this block.
            m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
            m_window->close();
            m_window.reset();
        }
        m_dialogs.reset();
    }

    // The first start finds no settings file: said at info level, no error.
    void first_start_without_settings_file_logs_no_error()
    {
        const QString settings_file = installation_path("settings/lanterrow.studio.xml");
        QFile::remove(settings_file);

        open_window();
        const QString log = log_text();
        QVERIFY2(!log.contains("error   |"), qPrintable(log));
        const QStringList said = lines_with(log, settings_file);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains("info    | no settings file at " + settings_file), qPrintable(said[0]));

        // A settings file that exists and cannot be read stays an error.
        m_window->close();
        m_window.reset();
        QFile file(settings_file);
        QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
        // The XML breaks off inside an attribute, so the file opens but cannot be parsed.
        file.write("<settings><parameter name=");
        file.close();
        open_window();
        QVERIFY(log_text().contains("error   | failed to load settings from " + settings_file + "."));
        QFile::remove(settings_file);
    }

    // Saving into an installation that takes no settings file fails with one message
    // naming the file and why.
    void unwritable_settings_directory_fails_with_one_message()
    {
        const test_messages::SettingsDirectoryAway away;
        open_window();

        const QString settings_file = installation_path("settings/lanterrow.studio.xml");
        const int before = lines_with(log_text(), "error   |").size();
        m_window->findChild<QAction*>("action_tools_save_settings")->trigger();
        // Errors logged while the window opened are skipped by their count: with 2 before the save
        // and 3 after it, mid(2) leaves the one that the save added.
        const QStringList errors = lines_with(log_text(), "error   |").mid(before);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors[0].contains(
                "failed to save settings to " + settings_file + ": the directory " +
                installation_path("settings") + " does not exist."),
            qPrintable(errors[0]));

        // Closed here and not in cleanup(), which runs only after the destructor of "away" has put
        // the settings directory back.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
    }

    // Gives 0 for a name that no suite bears, in which case the label compared below would have to
    // begin with "<b>0</b> out of <b>".
    static std::size_t case_count(const char* suite_name)
    {
        const foundation::TestSuiteRepository& repository = foundation::TestSuiteRepository::instance();
        for (std::size_t i = 0; i < repository.get_suite_count(); ++i)
        {
            if (std::strcmp(repository.get_suite(i)->get_name(), suite_name) == 0)
                return repository.get_suite(i)->get_case_count();
        }
        return 0;
    }

    // A suite run from the Tests window writes its messages to no one but the window.
    void tests_window_keeps_its_suites_output_out_of_the_log()
    {
        open_window();
        m_window->findChild<QAction*>("action_debug_tests")->trigger();
        TestWindow* window = m_window->findChild<TestWindow*>();
        QVERIFY(window != nullptr);

        // The anchors keep out suites whose names only contain this one, so the checked count can
        // be compared with the cases of a single suite.
        QTest::keyClicks(window->findChild<QLineEdit*>("lineedit_filter"), "^Renderer_Utility_SettingsParsing$");
        QTest::mouseClick(window->findChild<QPushButton*>("pushbutton_check_only_visible"), Qt::LeftButton);
        QVERIFY(window->findChild<QLabel*>("label_checked_tests")->text().startsWith(
            QString("<b>%1</b> out of <b>").arg(case_count("Renderer_Utility_SettingsParsing"))));

        const QString log_before = log_text();
        QPushButton* run = window->findChild<QPushButton*>("pushbutton_run");
        QTest::mouseClick(run, Qt::LeftButton);
        // The Run button is enabled again once the run is over, which makes it the sign to wait
        // for.
        QVERIFY(wait_until([&]() { return run->isEnabled(); }, 30000));
        QCOMPARE(
            window->findChild<QLabel*>("label_tests_results")->text(),
            QString("<font color=\"green\"><b>All tests PASSED</b></font>"));

        // The suite's checks log invalid values of "rendering_threads", among others.
        const QString log_after = log_text();
        // The log only grows, so mid() from its former length is what the run added: an empty text
        // means that not one line reached the log.
        QCOMPARE(log_after.mid(log_before.size()), QString());
        QVERIFY(!log_after.contains("rendering_threads"));
        window->close();
    }
};

STUDIO_TEST_CLASS(TestMessages)

#include "test_messages.moc"
