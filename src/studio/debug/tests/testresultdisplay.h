#pragma once

#include "foundation/utility/test/itestlistener.h"
#include "foundation/utility/test/testmessage.h"
#include "foundation/utility/test/testsuiterepository.h"

#include <QMetaType>
#include <QObject>
#include <QThread>
#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>

class QLabel;
class QTreeWidget;
namespace foundation { class TestResult; }
namespace foundation { class TestSuite; }

namespace lanterrow {
namespace studio {

//
// A row of the Tests window's output tree: a suite, a case or a message, with its status
// and duration. A failed row is red in every column, a passed one shows "Passed" in green.
// The Time column sorts by value.
//

class TestOutputItem
  : public QTreeWidgetItem
{
  public:
    void set(const char* name, const bool passed, const double seconds);

    void set_passed(const bool passed);
    bool get_passed() const;

    void set_time(const double seconds);
    double get_time() const;

    bool operator<(const QTreeWidgetItem& rhs) const override;
};

// Adds finished suite rows to the output tree, hidden when they passed and passed rows
// are not shown. Lives on the GUI thread.
class TestOutputWidgetDecorator
  : public QObject
{
    Q_OBJECT

  public:
    explicit TestOutputWidgetDecorator(QTreeWidget* tree);

    QTreeWidget* get_widget() const;
    void set_show_passed(const bool show_passed);

  public slots:
    void slot_add_top_level_item(TestOutputItem* item);

  private:
    QTreeWidget*    m_tree;
    bool            m_show_passed;
};

// Writes the result line: running counts, then the all-passed text. GUI thread.
class TestResultWidgetDecorator
  : public QObject
{
    Q_OBJECT

  public:
    explicit TestResultWidgetDecorator(QLabel* label);

    void set_all_passed();

  public slots:
    void slot_update(const int passed_count, const int failed_count);

  private:
    QLabel* m_label;
};

//
// Turns the events of a test run into output rows, on the thread that runs the tests: a
// suite's row, complete with its case and message rows, is handed to the GUI thread when
// the suite ends, and never touched again; running counts follow every case.
//

class QtTestListener
  : public QObject
  , public foundation::ITestListener
{
    Q_OBJECT

  public:
    QtTestListener(TestOutputWidgetDecorator* output_widget, TestResultWidgetDecorator* result_widget);
    ~QtTestListener() override;

    void release() override;

    void begin_suite(const foundation::TestSuite& test_suite) override;

    void end_suite(
        const foundation::TestSuite&    test_suite,
        const foundation::TestResult&   test_suite_result,
        const foundation::TestResult&   cumulated_result) override;

    void begin_case(const foundation::TestSuite& test_suite, const char* test_case_name) override;

    void end_case(
        const foundation::TestSuite&    test_suite,
        const char*                     test_case_name,
        const foundation::TestResult&   test_suite_result,
        const foundation::TestResult&   test_case_result,
        const foundation::TestResult&   cumulated_result) override;

    void write(
        const foundation::TestSuite&        test_suite,
        const char*                         test_case_name,
        const char*                         file,
        const std::uint64_t                 line,
        const foundation::TestMessage::Type message_type,
        const char*                         message) override;

  signals:
    void signal_add_top_level_item(TestOutputItem* item);
    void signal_update(const int passed_count, const int failed_count);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

//
// Runs a repository of suites on its own thread, with the tests root as current directory
// and the global logger switched off; both are restored when the run ends, however it
// ends. A missing tests root runs nothing and is reported by signal_cannot_run().
//

class TestRunnerThread
  : public QThread
{
    Q_OBJECT

  public:
    TestRunnerThread(
        const foundation::TestSuiteRepository&  repository,
        TestOutputWidgetDecorator*              output_widget,
        TestResultWidgetDecorator*              result_widget);

  signals:
    void signal_cannot_run(const QString& reason);
    void signal_finished(const int passed_count, const int failed_count);

  protected:
    void run() override;

  private:
    const foundation::TestSuiteRepository&  m_repository;
    TestOutputWidgetDecorator*              m_output_widget;
    TestResultWidgetDecorator*              m_result_widget;
};

}   // namespace studio
}   // namespace lanterrow

// Rows cross from the runner thread to the GUI thread in queued calls.
Q_DECLARE_METATYPE(lanterrow::studio::TestOutputItem*)
