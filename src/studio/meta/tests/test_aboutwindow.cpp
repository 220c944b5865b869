/*
 * Tests the About window through a real main window: its list of libraries, its texts and fixed
 * size, and how it closes and reopens. Each test gets a new main window and a new dialog seam from
 * init(), and cleanup() closes them again in the reverse order. The tests that need the About
 * window open it by the Help action, as a user does, and find it as a child of the main window.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/help/about/aboutwindow.h"
#include "studio/mainwindow/mainwindow.h"

#include "foundation/core/lanterrow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

class TestAboutWindow
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window so that it is destroyed after it: the window may still ask for a
    // dialog while it goes.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    // Returns null when the action created no window, which callers must check. The main window
    // keeps ownership of the result.
    AboutWindow* open_about_window()
    {
        m_window->findChild<QAction*>("action_help_about")->trigger();
        AboutWindow* about = m_window->findChild<AboutWindow*>();
        // A window not shown yet is still checked; its screenshot may then be blank.
        if (about != nullptr && !QTest::qWaitForWindowExposed(about))
            qWarning("the About window was not exposed in time");
        return about;
    }

  private slots:
    void init()
    {
        // The seam is installed before the window is built, so that dialogs asked for from then on
        // are answered by the test and none blocks it.
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Closing may ask questions, and an empty queue would answer Cancel, which could keep the
        // window open. Assigning the list also drops answers that a test left unused.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    void libraries_in_use_are_listed_by_name_regardless_of_case()
    {
        const QVector<std::pair<QString, QString>> libraries = get_libraries_in_use();

        QStringList names;
        for (const std::pair<QString, QString>& library : libraries)
            names << library.first;

        // The expected order is made from the same names, so the test needs no edit when a library
        // is added.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
            [](const QString& lhs, const QString& rhs) { return lhs.compare(rhs, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);

        // Qt's version is the one running, not one written down; lower-case names sort
        // among the others.
        const int qt = names.indexOf("Qt");
        QVERIFY(qt >= 0);
        QCOMPARE(libraries[qt].second, QString(qVersion()));
        // Some name must follow Qt, and it must differ from it by more than case.
        QVERIFY(qt + 1 < names.size() && names[qt + 1].compare("Qt", Qt::CaseInsensitive) > 0);
        // A case-sensitive sort would put "LZ4" first, as capitals precede small letters; ignoring
        // case, "li" comes before "lz".
        QVERIFY(names.indexOf("libjpeg-turbo") < names.indexOf("LZ4"));
        QVERIFY(names.indexOf("Python") >= 0);
        QVERIFY(libraries[names.indexOf("Python")].second.startsWith("3.11"));
        // removeDuplicates() returns how many names it removed, so 0 means that each library is
        // listed once. It changes the list, which is why it comes last.
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void about_window_shows_version_features_and_libraries()
    {
        AboutWindow* about = open_about_window();
        QVERIFY(about != nullptr);
        QCOMPARE(about->windowTitle(), QString("About lanterrow.studio"));
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->width(), 850);

        const QString version = about->findChild<QLabel*>("label_version")->text();
        const QString expected_start =
            QString("<p>Using <b>%1 version %2</b>, %3 configuration</p>")
                .arg(foundation::Lanterrow::get_lib_name(), foundation::Lanterrow::get_lib_version(), foundation::Lanterrow::get_lib_configuration());
        // Only the start is compared, so the label may go on with further text. The text itself is
        // the message of a failure.
        QVERIFY2(version.startsWith(expected_start), qPrintable(version));

        const QString details = about->findChild<QLabel*>("label_details")->text();
        const int features = details.indexOf("This build of lanterrow has the following features:\n\n");
        const int libraries = details.indexOf("This build of lanterrow uses the following third party libraries:\n\n");
        // The features must open the text, at index 0, and the libraries follow; a heading that is
        // missing gives -1 and fails either check.
        QVERIFY(features == 0);
        QVERIFY(libraries > features);
        QVERIFY(details.contains("  GPU support: disabled\n"));
        QVERIFY(details.contains(QString("  Qt %1\n").arg(qVersion())));

        about->grab().save(output_path("about_window.png"));
    }

    void escape_closes_it_and_it_reopens_where_it_was()
    {
        // The QPointer turns null once the window is deleted, which is how the test tells closing
        // with deletion from mere hiding.
        QPointer<AboutWindow> about = open_about_window();
        QVERIFY(about != nullptr);
        // Moved from the screen's corner, not from where the last run left it, so that it
        // stays wholly on the screen, where it reopens unmoved.
        about->move(about->screen()->availableGeometry().topLeft() + QPoint(37, 23));
        // The position is read back after the move, so the later comparison uses what the window
        // reports.
        const QPoint moved = about->pos();

        // Window shortcuts answer in the active window only; a slow machine activates it late.
        QApplication::setActiveWindow(about.data());
        QVERIFY(QTest::qWaitForWindowActive(about.data()));
        QTest::keyClick(about.data(), Qt::Key_Escape);
        QVERIFY(wait_until([&]()
        {
            // processEvents(), which wait_until() calls, leaves deferred deletions alone, so they
            // are sent here; otherwise the pointer might stay set until the time runs out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return about.isNull();
        }, 5000));

        // The first window is gone by now, so the one found must be new, and its position must
        // have been remembered outside it.
        AboutWindow* again = open_about_window();
        QVERIFY(again != nullptr);
        QCOMPARE(again->pos(), moved);
        again->close();
    }
};

STUDIO_TEST_CLASS(TestAboutWindow)

#include "test_aboutwindow.moc"
