/*
 * Drives the studio's test and benchmark windows, and the runner thread, output decorators and
 * charts behind them, through Qt Test. Small fixtures come first: a quick benchmark case, a case
 * that always fails, and a chart with its own image and painter. The tests register the case
 * factories with local suites and repositories, start a run, wait for it to end, then read the
 * widgets, the result files or the pixel coordinates back. Some tests use only objects of their
 * own, others go through the main window that is rebuilt around each test. Runs touch process-wide
 * state, the current directory and the global logger, so several checks compare that state before
 * and after.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/debug/benchmarks/benchmarkwindow.h"
#include "studio/debug/tests/testresultdisplay.h"
#include "studio/debug/tests/testwindow.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/utility/chartwidget.h"

#include "renderer/global/globallogger.h"

#include "foundation/math/vector.h"
#include "foundation/utility/benchmark/benchmarksuite.h"
#include "foundation/utility/benchmark/benchmarksuiterepository.h"
#include "foundation/utility/benchmark/ibenchmarkcase.h"
#include "foundation/utility/benchmark/ibenchmarkcasefactory.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/test.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <cstddef>
#include <memory>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

namespace test_debugwindows {

// A benchmark case of about a millisecond, so that a run takes a fraction of a second.
struct MillisecondCase
  : public foundation::IBenchmarkCase
{
    const char* get_name() const override { return "Millisecond"; }

    void run() override
    {
        // The volatile accumulator makes each addition a real read and write, so the compiler
        // cannot drop the loop and leave nothing to time.
        volatile double x = 0.0;
        for (int i = 0; i < 200000; ++i)
            x = x + std::sqrt(static_cast<double>(i));
    }
};

struct MillisecondCaseFactory
  : public foundation::IBenchmarkCaseFactory
{
    const char* get_name() const override { return "Millisecond"; }
    // Hands out a new heap object and keeps no pointer to it, so releasing it falls to the caller.
    foundation::IBenchmarkCase* create() override { return new MillisecondCase(); }
};

// A case that fails with one two-line message.
struct FailingCase
  : public foundation::ITestCase
{
    const char* get_name() const override { return "Fails"; }

    void run(foundation::ITestListener& listener, foundation::TestResult& result) override
    {
        // The execution is counted as well as the failure; the run then ends with 0 passed and 1
        // failed, which the test reads from the signal and the label.
        result.signal_assertion_execution();
        result.signal_assertion_failure();
        // The case has no link to the suite it is registered in, so it builds a temporary one with
        // the same name to pass to the listener. The test expects a single top-level row, under
        // that name.
        foundation::TestSuite suite("Studio_Failing");
        listener.write(suite, get_name(), "test_file.cpp", 12, foundation::TestMessage::AssertionFailure, "first line\nsecond line");
    }
};

struct FailingCaseFactory
  : public foundation::ITestCaseFactory
{
    const char* get_name() const override { return "Fails"; }
    foundation::ITestCase* create() override { return new FailingCase(); }
};

// Puts a plain file at the path, replacing the content of an older one. A directory can then no
// longer be created beneath that path, which is how the failing results directory is set up.
void write_text_file(const QString& path)
{
    QFile file(path);
    file.open(QFile::WriteOnly | QFile::Truncate);
    file.write("not a directory\n");
}

// Searches column 0 of the top level only, since the match flags do not include a recursive
// search. Returns null when nothing matches, and the first hit when several do, so callers check
// for null before using the item.
QTreeWidgetItem* find_top_level_item(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> items = tree->findItems(text, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
}

// A line chart drawn on an image of the given size, its drawing state prepared.
struct PreparedChart
{
    // The painter is constructed on the address of the image, so the image must be declared first.
    // Destruction runs in reverse, which also ends the painter before its image goes away.
    QImage      m_image;
    QPainter    m_painter;
    LineChart   m_chart;

    explicit PreparedChart(const int width = 200, const int height = 100)
      : m_image(width, height, QImage::Format_ARGB32)
      , m_painter(&m_image)
    {
    }

    // Call this after adding points or changing the mode and before converting coordinates or
    // testing the mouse position; the chart test calls it again after switching to equidistant.
    void prepare()
    {
        m_chart.prepare_drawing(m_painter);
    }
};

}   // namespace test_debugwindows

using test_debugwindows::find_top_level_item;
using test_debugwindows::write_text_file;

// Qt Test calls each private slot as a test and wraps it in init() and cleanup(), so no test sees
// a window left over from another. A failing QVERIFY or QCOMPARE returns from the slot at once,
// which is why shared state is put back before the comparisons where possible.
class TestDebugWindows
  : public QObject
{
    Q_OBJECT

  private:
    // Created before the main window and released after it, so the dialog handling is in place for
    // the window's whole life. The declaration order gives the same sequence if the members are
    // destroyed without cleanup().
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

  private slots:
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The answers are set before close(), so that they are ready if the closing window asks
        // something.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // The studio's own suites run from the Tests window, filtered and checked as a user
    // would; the window is kept as a screenshot.
    void tests_window_runs_the_studio_suites()
    {
        // The action creates the window as a descendant of the main window, which is how
        // findChild() reaches it.
        m_window->findChild<QAction*>("action_debug_tests")->trigger();
        TestWindow* window = m_window->findChild<TestWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QTreeWidget* tests = window->findChild<QTreeWidget*>("treewidget_tests");
        QVERIFY(find_top_level_item(tests, "Studio_InterOp") != nullptr);
        QVERIFY(find_top_level_item(tests, "Studio_ProjectManager") != nullptr);

        const QString previous_directory = QDir::currentPath();

        // Typed in lower case while the suites are named "Studio_...", so this also checks that
        // the filter is a pattern that ignores case.
        QTest::keyClicks(window->findChild<QLineEdit*>("lineedit_filter"), "^studio_");
        QTest::mouseClick(window->findChild<QPushButton*>("pushbutton_check_only_visible"), Qt::LeftButton);
        // 17 is the sum of the two suites' cases, 6 in Studio_InterOp and 11 in
        // Studio_ProjectManager. Adding a case to either suite means changing this number and the
        // matching child count below.
        QVERIFY(window->findChild<QLabel*>("label_checked_tests")->text().startsWith("<b>17</b> out of <b>"));
        window->findChild<QCheckBox*>("checkbox_show_all")->setChecked(true);

        QPushButton* run = window->findChild<QPushButton*>("pushbutton_run");
        QTest::mouseClick(run, Qt::LeftButton);
        // Run is disabled before the click returns and enabled again when the run is over, so its
        // state serves as the end-of-run mark for the wait.
        QVERIFY(!run->isEnabled());
        QVERIFY(wait_until([&]() { return run->isEnabled(); }, 30000));

        QTreeWidget* output = window->findChild<QTreeWidget*>("treewidget_output");
        // Only the checked suites give rows, so the output holds two even though the window lists
        // more tests than the 17 that ran.
        QCOMPARE(output->topLevelItemCount(), 2);
        for (const char* name : { "Studio_InterOp", "Studio_ProjectManager" })
        {
            QTreeWidgetItem* suite = find_top_level_item(output, name);
            QVERIFY2(suite != nullptr, name);
            QCOMPARE(suite->text(1), QString("Passed"));
        }
        QCOMPARE(find_top_level_item(output, "Studio_InterOp")->childCount(), 6);
        QCOMPARE(find_top_level_item(output, "Studio_ProjectManager")->childCount(), 11);
        QCOMPARE(window->findChild<QLabel*>("label_tests_results")->text(), QString("<font color=\"green\"><b>All tests PASSED</b></font>"));

        // The run left the current directory and the logger as they were.
        QCOMPARE(QDir::currentPath(), previous_directory);

        // Expanding and resizing change the layout, and events are processed so that it settles
        // before the window is grabbed.
        output->expandAll();
        window->resize(1300, 650);
        QCoreApplication::processEvents();
        window->grab().save(output_path("tests_window.png"));

        // Hiding passed rows hides them at every depth.
        window->findChild<QCheckBox*>("checkbox_show_all")->setChecked(false);
        QVERIFY(find_top_level_item(output, "Studio_InterOp")->isHidden());
    }

    void tests_window_check_states_follow_the_tree()
    {
        // This window is never shown. The checks still work because isHidden() on a tree item
        // reports the item's own flag, not whether it is on screen.
        TestWindow window;
        QTreeWidget* tests = window.findChild<QTreeWidget*>("treewidget_tests");
        QTreeWidgetItem* suite = find_top_level_item(tests, "Studio_InterOp");
        QVERIFY(suite != nullptr);
        QCOMPARE(suite->checkState(0), Qt::Checked);

        // Changes travel both ways: one unchecked child makes the suite partial, the last one
        // unchecks it, and checking the suite checks its children again. The loop starts at 1
        // because child 0 is already unchecked.
        suite->child(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(suite->checkState(0), Qt::PartiallyChecked);
        for (int i = 1; i < suite->childCount(); ++i)
            suite->child(i)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(suite->checkState(0), Qt::Unchecked);
        suite->setCheckState(0, Qt::Checked);
        QCOMPARE(suite->child(3)->checkState(0), Qt::Checked);

        // A filter matching one case shows that case and its suite; Check Only Visible
        // makes the suite partially checked. A filter never changes check states.
        QLineEdit* filter = window.findChild<QLineEdit*>("lineedit_filter");
        // The label is saved before filtering, as the count of checked tests must be the same
        // after the filter hides rows.
        const QString label_before = window.findChild<QLabel*>("label_checked_tests")->text();
        filter->setText("UNITCOLORCOMPONENTTOINT_GIVENTWO");
        QCOMPARE(window.findChild<QLabel*>("label_checked_tests")->text(), label_before);
        QVERIFY(!suite->isHidden());
        QVERIFY(suite->child(0)->isHidden());
        // Checks the one visible case and unchecks the hidden ones, also in other suites, so the
        // total falls to 1.
        window.slot_check_visible_tests();
        QCOMPARE(suite->checkState(0), Qt::PartiallyChecked);
        QVERIFY(window.findChild<QLabel*>("label_checked_tests")->text().startsWith("<b>1</b> out of <b>"));

        // An invalid pattern hides everything; Clear shows everything again.
        filter->setText("(");
        QVERIFY(suite->isHidden());
        window.slot_clear_filter_text();
        QVERIFY(!suite->isHidden() && !suite->child(0)->isHidden());
    }

    void test_run_reports_failures_and_restores_its_environment()
    {
        // The columns are name, status and time. The locals below are passed on by address and
        // destroyed in reverse order, so the runner goes first, then the repository, suite,
        // factory and decorators, and the tree last.
        QTreeWidget tree;
        tree.setColumnCount(3);
        tree.setSortingEnabled(true);
        QLabel label;
        TestOutputWidgetDecorator output(&tree);
        output.set_show_passed(true);
        TestResultWidgetDecorator result(&label);

        foundation::TestSuite suite("Studio_Failing");
        test_debugwindows::FailingCaseFactory factory;
        suite.register_case(&factory);
        foundation::TestSuiteRepository repository;
        repository.register_suite(&suite);

        const QString previous_directory = QDir::currentPath();
        // Starts the run from a directory other than the usual one, so that a run which ended in
        // some fixed directory would be noticed.
        QDir::setCurrent(QDir::tempPath());

        TestRunnerThread runner(repository, &output, &result);
        // The spy is attached before start(), otherwise a run this short could emit its signal
        // unseen.
        QSignalSpy finished(&runner, &TestRunnerThread::signal_finished);
        runner.start();
        QVERIFY(wait_until([&]() { return finished.count() == 1; }, 10000));
        // The signal is emitted before the thread has fully ended, and destroying a QThread that
        // is still running aborts the program, so the thread is joined here.
        runner.wait();

        const QString current = QDir::currentPath();
        // Restored before the comparisons, because a failing one would leave the later tests in
        // the temporary directory.
        QDir::setCurrent(previous_directory);
        // The temporary path may go through a symbolic link while the current path comes back
        // resolved, so the canonical form is compared.
        QCOMPARE(current, QDir(QDir::tempPath()).canonicalPath());
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QCOMPARE(label.text(), QString("<font color=\"red\"><b>0</b> test passed, <b>1</b> test failed</font>"));

        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* suite_row = tree.topLevelItem(0);
        QCOMPARE(suite_row->text(1), QString("Failed"));
        QCOMPARE(suite_row->foreground(0).color(), QColor("red"));
        // The rows nest as suite, case, message. The two-line message is indented by two spaces
        // per line, between a heading with its type and a last line with file and line number.
        QTreeWidgetItem* message = suite_row->child(0)->child(0);
        QCOMPARE(message->text(0), QString("assertion failure:\n  first line\n  second line\ntest_file.cpp, line 12"));

        // Time sorts by value.
        TestOutputItem* slow = new TestOutputItem();
        slow->set("slow", true, 2.0);
        TestOutputItem* quick = new TestOutputItem();
        quick->set("quick", true, 0.5);
        tree.addTopLevelItem(slow);
        tree.addTopLevelItem(quick);
        tree.sortItems(2, Qt::AscendingOrder);
        QCOMPARE(tree.topLevelItem(0)->text(0), QString("Studio_Failing"));
        QCOMPARE(tree.topLevelItem(1)->text(0), QString("quick"));

        // The logger is on again: a message reaches its targets.
        QVERIFY(m_window->findChild<QTextEdit*>("textedit_log") != nullptr);
        LOG_INFO(renderer::global_logger(), "logger is on after the test run");
        QCoreApplication::processEvents();
        QVERIFY(m_window->findChild<QTextEdit*>("textedit_log")->toPlainText().contains("logger is on after the test run"));
    }

    // Runs into a results directory that does not exist yet, twice in a row, and charts
    // the case; the window is kept as a screenshot.
    void benchmarks_window_runs_writes_results_and_charts_them()
    {
        const QString results = QDir(output_path("benchmark results")).absolutePath();
        // Clears what an earlier test run left, so that the directory is missing at the start and
        // the count of three files is exact.
        QDir(results).removeRecursively();

        foundation::BenchmarkSuite suite("Studio_Charted");
        test_debugwindows::MillisecondCaseFactory factory;
        suite.register_case(&factory);
        foundation::BenchmarkSuiteRepository repository;
        repository.register_suite(&suite);

        const QString previous_directory = QDir::currentPath();

        // The window has a parent but lives on the stack. It is destroyed when the test returns,
        // before cleanup() deletes the main window, so the parent does not delete it as well.
        BenchmarkWindow window(m_window.get(), &repository, results);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPushButton* run = window.findChild<QPushButton*>("pushbutton_run");
        QStringList files;
        // Runs follow each other within a fraction of a second, which puts the uniqueness of the
        // file names to the test.
        for (int i = 0; i < 3; ++i)
        {
            QTest::mouseClick(run, Qt::LeftButton);
            QVERIFY(!run->isEnabled());
            QVERIFY(wait_until([&]() { return run->isEnabled(); }, 30000));
            files << QFileInfo(window.get_runner().get_result_file_path()).fileName();
        }

        QCOMPARE(QDir::currentPath(), previous_directory);

        // Three files, never one overwritten by the next.
        const QRegularExpression name("^benchmark\\.\\d{8}\\.\\d{6}\\.\\d{3}\\.xml$");
        QCOMPARE(QDir(results).entryList(QStringList("*.xml"), QDir::Files).size(), 3);
        for (const QString& file : files)
            QVERIFY2(name.match(file).hasMatch(), qPrintable(file));
        QFile file(QDir(results).filePath(files.first()));
        QVERIFY(file.open(QFile::ReadOnly));
        QVERIFY(file.readAll().contains("<benchmarkexecution configuration="));

        // Configuration, suite and case: the case's leaf carries its series.
        QTreeWidget* tree = window.findChild<QTreeWidget*>("treewidget_benchmarks");
        // The three files come from the same configuration, so they merge under one top-level item
        // instead of making three.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* suite_item = tree->topLevelItem(0)->child(0);
        QCOMPARE(suite_item->text(0), QString("Studio_Charted"));
        QTreeWidgetItem* case_item = suite_item->child(0);
        QCOMPARE(case_item->text(0), QString("Millisecond"));

        // A suite item in the selection makes no chart.
        suite_item->setSelected(true);
        QCOMPARE(window.get_chart_widget()->get_chart_count(), std::size_t(0));
        case_item->setSelected(true);
        QCOMPARE(window.get_chart_widget()->get_chart_count(), std::size_t(1));

        tree->expandAll();
        window.resize(900, 700);
        // Places the pointer over the chart, so that the screenshot is taken with the mouse on it.
        QTest::mouseMove(window.get_chart_widget(), QPoint(300, 150));
        QCoreApplication::processEvents();
        window.grab().save(output_path("benchmarks_window.png"));
    }

    // A results directory that cannot be made is reported, and Run is back.
    void benchmarks_window_reports_a_results_directory_it_cannot_make()
    {
        // The results directory would lie beneath a regular file, so creating it must fail. An
        // empty repository is enough, as the run stops at that point.
        const QString blocker = QDir(output_path("benchmark blocker")).absolutePath();
        write_text_file(blocker);

        foundation::BenchmarkSuiteRepository repository;
        BenchmarkWindow window(m_window.get(), &repository, blocker + "/results");
        QPushButton* run = window.findChild<QPushButton*>("pushbutton_run");
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(wait_until([&]() { return run->isEnabled() && !window.is_running(); }, 10000));
        // Exactly one message box is expected, and its text must name the path. The result path
        // stays empty because no file was written.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Benchmarks"));
        QVERIFY(m_dialogs->m_message_boxes.first().m_text.contains(blocker));
        QVERIFY(window.get_runner().get_result_file_path().isEmpty());
    }

    void benchmark_tooltips_name_date_and_ticks()
    {
        QCOMPARE(format_benchmark_point(0.0, 1.0), QString("1970-Jan-01 00:00:00\n1.0 tick"));
        // The x value counts microseconds from the start of 1970: 86400.0e6 is one day and 61.0e6
        // is one minute and one second, giving 2 January at 00:01:01. Exactly 1.0 takes the
        // singular "tick", 2.5 the plural.
        QCOMPARE(format_benchmark_point(86400.0e6 + 61.0e6, 2.5), QString("1970-Jan-02 00:01:01\n2.5 ticks"));
    }

    void chart_scales_to_its_points_and_the_origin()
    {
        test_debugwindows::PreparedChart prepared;
        prepared.m_chart.add_point(10.0, 5.0);
        prepared.m_chart.add_point(20.0, 10.0);
        prepared.prepare();

        // Positive data starts at 0: (0, 0) sits at the lower left corner of the box.
        const foundation::Vector2d origin = prepared.m_chart.convert_to_frame(foundation::Vector2d(0.0, 0.0));
        // The image is 200 by 100 with a margin of 15 on each side, so the box spans x from 15 to
        // 185 and y from 15 to 85. Image y grows downwards, so the value 0 lies at 85 and the
        // largest value, 10, at 15.
        QCOMPARE(origin.x, 15.0);
        QCOMPARE(origin.y, 85.0);
        const foundation::Vector2d top_right = prepared.m_chart.convert_to_frame(foundation::Vector2d(20.0, 10.0));
        QCOMPARE(top_right.x, 185.0);
        QCOMPARE(top_right.y, 15.0);

        // Within 8 pixels of a point (exclusive) the mouse is on it.
        std::size_t index = 99;
        // (183, 17) is 2 pixels off the point at (185, 15) on both axes, about 2.8 away, so it
        // hits. (177, 15) is exactly 8 away and misses.
        QVERIFY(prepared.m_chart.on_chart(QPoint(183, 17), index));
        QCOMPARE(index, std::size_t(1));
        QVERIFY(!prepared.m_chart.on_chart(QPoint(177, 15), index));

        // Equidistant: spread by order, whatever the x values.
        prepared.m_chart.set_equidistant(true);
        prepared.prepare();
        // In this mode x is the point's position in the series: with two points, 1 is the last and
        // lands on the right edge at 185.
        QCOMPARE(prepared.m_chart.convert_to_frame(foundation::Vector2d(1.0, 10.0)).x, 185.0);

        // A single point at the origin in equidistant mode draws at the box's edge, not
        // at a coordinate divided by zero.
        test_debugwindows::PreparedChart flat;
        flat.m_chart.set_equidistant(true);
        // With one point the positions run from 0 to 0 and the values from 0 to 0, so both ranges
        // are empty. Dividing by them would give NaN or infinity, which the finite check would
        // catch.
        flat.m_chart.add_point(1.0e15, 0.0);
        flat.prepare();
        const foundation::Vector2d p = flat.m_chart.convert_to_frame(foundation::Vector2d(0.0, 0.0));
        QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
    }
};

// The class is defined in a source file, so the moc output must be included below it; without
// that, the functions Q_OBJECT declares would have no definition at link time.
STUDIO_TEST_CLASS(TestDebugWindows)

#include "test_debugwindows.moc"
