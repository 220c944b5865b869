/*
 * Runs test suites on a worker thread and shows their outcome on the GUI thread, as rows in a tree
 * and a line of counts. TestRunnerThread::run creates a QtTestListener, which builds one suite row
 * at a time with its case and message rows below it. Signals carry finished suite rows and the
 * running counts to the two decorators, which do the work on the widgets. A row belongs to the
 * listener until its suite ends; after that signal only the GUI side may use it.
 */
#include "testresultdisplay.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test/testresult.h"
#include "foundation/utility/test/testsuite.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <QBrush>
#include <QColor>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <exception>
#include <string>

using namespace foundation;

namespace lanterrow {
namespace studio {

//
// TestOutputItem.
//

void TestOutputItem::set(const char* name, const bool passed, const double seconds)
{
    setText(0, QString::fromUtf8(name));
    setText(1, passed ? "Passed" : "Failed");
    setText(2, QString::fromStdString(pretty_time(seconds, 1)));
    // The texts above are for display; the raw values stored here are what hiding and sorting by
    // time read back.
    set_passed(passed);
    set_time(seconds);

    if (passed)
        setForeground(1, QBrush(QColor("green")));
    else
    {
        for (int column = 0; column < 3; ++column)
            setForeground(column, QBrush(QColor("red")));
    }
}

void TestOutputItem::set_passed(const bool passed)
{
    // Kept under Qt::UserRole, apart from the displayed text. A row on which it was never set
    // reads back as not passed, since an invalid QVariant converts to false.
    setData(1, Qt::UserRole, passed);
}

bool TestOutputItem::get_passed() const
{
    return data(1, Qt::UserRole).toBool();
}

void TestOutputItem::set_time(const double seconds)
{
    setData(2, Qt::UserRole, seconds);
}

double TestOutputItem::get_time() const
{
    return data(2, Qt::UserRole).toDouble();
}

// QTreeWidget calls this while it sorts. A row that is in no tree is compared by name.
bool TestOutputItem::operator<(const QTreeWidgetItem& rhs) const
{
    const QTreeWidget* tree = treeWidget();
    const int column = tree != nullptr ? tree->sortColumn() : 0;

    // As text, "10" would come before "9", so durations are compared by their stored seconds.
    if (column == 2)
        return data(2, Qt::UserRole).toDouble() < rhs.data(2, Qt::UserRole).toDouble();

    return text(column) < rhs.text(column);
}

//
// TestOutputWidgetDecorator.
//

TestOutputWidgetDecorator::TestOutputWidgetDecorator(QTreeWidget* tree)
  : m_tree(tree)
  , m_show_passed(false)
{
}

QTreeWidget* TestOutputWidgetDecorator::get_widget() const
{
    return m_tree;
}

// Affects rows added from now on; those already in the tree change when
// TestWindow::slot_filter_output_treeview goes through them.
void TestOutputWidgetDecorator::set_show_passed(const bool show_passed)
{
    m_show_passed = show_passed;
}

void TestOutputWidgetDecorator::slot_add_top_level_item(TestOutputItem* item)
{
    // An item is hidden only once it is in the tree.
    m_tree->addTopLevelItem(item);
    item->setHidden(item->get_passed() && !m_show_passed);
}

//
// TestResultWidgetDecorator.
//

TestResultWidgetDecorator::TestResultWidgetDecorator(QLabel* label)
  : m_label(label)
{
}

void TestResultWidgetDecorator::set_all_passed()
{
    m_label->setText("<font color=\"green\"><b>All tests PASSED</b></font>");
}

void TestResultWidgetDecorator::slot_update(const int passed_count, const int failed_count)
{
    // The plural starts at two: 5 passed and 0 failed read "5 tests passed, 0 test failed", in
    // green.
    m_label->setText(
        QString("<font color=\"%1\"><b>%2</b> test%3 passed, <b>%4</b> test%5 failed</font>")
            .arg(failed_count > 0 ? "red" : "green")
            .arg(passed_count)
            .arg(passed_count > 1 ? "s" : "")
            .arg(failed_count)
            .arg(failed_count > 1 ? "s" : ""));
}

//
// QtTestListener.
//

struct QtTestListener::Impl
{
    typedef Stopwatch<DefaultWallclockTimer> StopwatchType;

    // Rows still being built, owned here and null while no suite or case is open. There is room
    // for one of each, so suites cannot nest.
    TestOutputItem*     m_suite_item = nullptr;
    TestOutputItem*     m_case_item = nullptr;
    StopwatchType       m_suite_stopwatch;
    StopwatchType       m_case_stopwatch;
};

QtTestListener::QtTestListener(TestOutputWidgetDecorator* output_widget, TestResultWidgetDecorator* result_widget)
  : impl(new Impl())
{
    // The listener emits on the runner thread while the decorators live on the GUI thread, so Qt's
    // automatic connections queue these calls.
    connect(this, &QtTestListener::signal_add_top_level_item, output_widget, &TestOutputWidgetDecorator::slot_add_top_level_item);
    connect(this, &QtTestListener::signal_update, result_widget, &TestResultWidgetDecorator::slot_update);
}

QtTestListener::~QtTestListener()
{
    // Rows of a run that stopped inside a suite or a case were never handed over.
    if (impl->m_case_item != nullptr && impl->m_case_item->parent() == nullptr)
        delete impl->m_case_item;
    // This also deletes the case rows already added to the suite row, which is why the check above
    // leaves out a case row that has a parent.
    delete impl->m_suite_item;
}

void QtTestListener::release()
{
    // The listener has to come from new and must not be used after this call.
    delete this;
}

void QtTestListener::begin_suite(const TestSuite& test_suite)
{
    impl->m_suite_item = new TestOutputItem();
    impl->m_suite_stopwatch.start();
}

void QtTestListener::end_suite(
    const TestSuite&    test_suite,
    const TestResult&   test_suite_result,
    const TestResult&   cumulated_result)
{
    impl->m_suite_stopwatch.measure();
    impl->m_suite_item->set(
        test_suite.get_name(),
        test_suite_result.get_suite_failure_count() == 0,
        impl->m_suite_stopwatch.get_seconds());

    // The field is cleared before the signal goes out, so the destructor cannot delete a row that
    // now belongs to the GUI side.
    TestOutputItem* item = impl->m_suite_item;
    impl->m_suite_item = nullptr;
    emit signal_add_top_level_item(item);
}

void QtTestListener::begin_case(const TestSuite& test_suite, const char* test_case_name)
{
    impl->m_case_item = new TestOutputItem();
    impl->m_case_stopwatch.start();
}

void QtTestListener::end_case(
    const TestSuite&    test_suite,
    const char*         test_case_name,
    const TestResult&   test_suite_result,
    const TestResult&   test_case_result,
    const TestResult&   cumulated_result)
{
    impl->m_case_stopwatch.measure();
    impl->m_case_item->set(
        test_case_name,
        test_case_result.get_case_failure_count() == 0,
        impl->m_case_stopwatch.get_seconds());

    // Needs an open suite row, so begin_suite must have come first. From here the suite row owns
    // the case row.
    impl->m_suite_item->addChild(impl->m_case_item);
    impl->m_case_item = nullptr;

    // The counts cover the run so far: 10 cases executed with 2 failures are sent as 8 passed and
    // 2 failed.
    const int failed = static_cast<int>(cumulated_result.get_case_failure_count());
    const int passed = static_cast<int>(cumulated_result.get_case_execution_count()) - failed;
    emit signal_update(passed, failed);
}

void QtTestListener::write(
    const TestSuite&        test_suite,
    const char*             test_case_name,
    const char*             file,
    const std::uint64_t     line,
    const TestMessage::Type message_type,
    const char*             message)
{
    // The whole report goes into one cell. A two-line message gives four lines: the type, the two
    // message lines indented by two spaces, and the location.
    std::string text = std::string(TestMessage::name(message_type)) + ":\n";
    for (const QString& message_line : QString::fromUtf8(message).split('\n'))
        text += "  " + message_line.toStdString() + "\n";
    text += std::string(file) + ", line " + to_string(line);

    TestOutputItem* item = new TestOutputItem();
    // Message rows are marked failed whatever their type, so the filter on passed rows does not
    // pick them out.
    item->set(text.c_str(), false, 0.0);
    // Valid only between begin_case and end_case, while a case row is open.
    impl->m_case_item->addChild(item);
}

//
// TestRunnerThread.
//

TestRunnerThread::TestRunnerThread(
    const TestSuiteRepository&  repository,
    TestOutputWidgetDecorator*  output_widget,
    TestResultWidgetDecorator*  result_widget)
  : m_repository(repository)
  , m_output_widget(output_widget)
  , m_result_widget(result_widget)
{
}

namespace
{
    // Keeps the suites' messages away from the logger's targets (the main window's log
    // among them) and puts the logger and the current directory back however the run
    // ends. Suites that capture the global logger switch it on for their own target:
    // switching it off alone would not do.
    class RunEnvironment
    {
      public:
        RunEnvironment()
          : m_saved_logger(renderer::global_logger())
        {
            const foundation::Logger detached;
            renderer::global_logger().initialize_from(detached);
            renderer::global_logger().set_enabled(false);

            // The current directory belongs to the whole process, so other threads see this change
            // too while the run lasts.
            m_previous_directory = shared::Application::change_current_directory_to_tests_root_path();
            shared::Application::create_unit_tests_output_directories();
        }

        ~RunEnvironment()
        {
            // An exception leaving a destructor would end the program; with the error_code
            // overload, a failure to go back is ignored instead.
            boost::system::error_code error;
            boost::filesystem::current_path(m_previous_directory, error);
        }

      private:
        // Declared first so that it is built before the constructor body alters the logger.
        const foundation::SaveLogFormatterConfig    m_saved_logger;
        boost::filesystem::path                     m_previous_directory;
    };
}

void TestRunnerThread::run()
{
    set_current_thread_name("tests");

    if (shared::Application::get_tests_root_path() == nullptr)
    {
        // The reason goes out before signal_finished, which follows even when nothing ran because
        // the window waits for it to enable its controls.
        emit signal_cannot_run("The tests root directory does not exist: no test was run.");
        emit signal_finished(0, 0);
        return;
    }

    QtTestListener* listener = new QtTestListener(m_output_widget, m_result_widget);
    TestResult result;

    try
    {
        // This object is destroyed before the catch block runs and before signal_finished is
        // emitted.
        RunEnvironment environment;
        m_repository.run(*listener, result);
    }
    catch (const std::exception& e)
    {
        emit signal_cannot_run(QString("The tests could not be run: %1").arg(QString::fromUtf8(e.what())));
    }

    // After an exception this also frees a half-built row. Rows already sent are unaffected, as
    // their queued calls no longer need the sender.
    listener->release();

    const int failed = static_cast<int>(result.get_case_failure_count());
    emit signal_finished(static_cast<int>(result.get_case_execution_count()) - failed, failed);
}

}   // namespace studio
}   // namespace lanterrow
