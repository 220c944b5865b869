#pragma once

#include "studio/utility/windowbase.h"

#include "foundation/utility/test/testsuiterepository.h"

#include <QObject>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace lanterrow { namespace studio { class TestOutputWidgetDecorator; } }
namespace lanterrow { namespace studio { class TestResultWidgetDecorator; } }
namespace lanterrow { namespace studio { class TestRunnerThread; } }

namespace lanterrow {
namespace studio {

// A repository that owns the suites registered in it (not their case factories, which
// stay the library's).
class AutoDeleteTestSuiteRepository
  : public foundation::TestSuiteRepository
{
  public:
    ~AutoDeleteTestSuiteRepository() override;

    void delete_suites();
};

//
// The Tests window: the library's registered suites and cases as a tree of check boxes
// with a filter, and a Run that runs exactly the checked cases on a thread of its own,
// showing the results as they come. Closing it hides it; destroying it waits for a run
// in progress. GUI thread only.
//

class TestWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    explicit TestWindow(QWidget* parent = nullptr);
    ~TestWindow() override;

    bool is_running() const;

  public slots:
    void slot_on_test_item_check_state_changed(QTreeWidgetItem* item, int column);
    void slot_filter_text_changed(const QString& pattern);
    void slot_clear_filter_text();
    void slot_check_all_tests();
    void slot_check_visible_tests();
    void slot_uncheck_all_tests();
    void slot_run_tests();
    void slot_on_tests_execution_complete(const int passed_count, const int failed_count);
    void slot_clear_output_treeview();
    void slot_filter_output_treeview();
    void slot_on_cannot_run(const QString& reason);

  private:
    QLineEdit*                                  m_lineedit_filter;
    QPushButton*                                m_pushbutton_clear_filter;
    QTreeWidget*                                m_treewidget_tests;
    QLabel*                                     m_label_checked_tests;
    QPushButton*                                m_pushbutton_check_all;
    QPushButton*                                m_pushbutton_check_only_visible;
    QPushButton*                                m_pushbutton_uncheck_all;
    QTreeWidget*                                m_treewidget_output;
    QLabel*                                     m_label_tests_results;
    QPushButton*                                m_pushbutton_run;
    QPushButton*                                m_pushbutton_clear;
    QCheckBox*                                  m_checkbox_show_all;

    std::unique_ptr<TestOutputWidgetDecorator>  m_test_output_widget;
    std::unique_ptr<TestResultWidgetDecorator>  m_test_result_widget;
    AutoDeleteTestSuiteRepository               m_test_suite_repository;
    std::unique_ptr<TestRunnerThread>           m_test_runner_thread;
    bool                                        m_run_refused;     // the current run could not start

    void build_form();
    void build_connections();
    void populate_tests_treeview();
    void create_test_runner_thread();
    void update_checked_tests_label();
    void enable_widgets(const bool enabled);
};

}   // namespace studio
}   // namespace lanterrow
