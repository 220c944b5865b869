/*
 * Lets the user pick unit test cases in a checkable tree, runs them on a worker thread and shows
 * the results in a second tree. The left tree mirrors the global TestSuiteRepository, its items
 * holding pointers to suites and case factories. Starting a run copies the checked cases into a
 * repository owned by the window; the thread reads that copy and not the widgets. Rows and counts
 * come back through two decorators as queued calls, and the thread's finished signal enables the
 * controls again.
 */
#include "testwindow.h"

#include "studio/debug/tests/testresultdisplay.h"
#include "studio/utility/miscellaneous.h"

#include "foundation/utility/test/itestcasefactory.h"
#include "foundation/utility/test/testsuite.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>
#include <QPushButton>
#include <QRegExp>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

using namespace foundation;

// These let QVariant hold the pointers that populate_tests_treeview stores in the items and
// slot_run_tests reads back. They must stand at global scope, ahead of their first use.
Q_DECLARE_METATYPE(foundation::TestSuite*);
Q_DECLARE_METATYPE(foundation::ITestCaseFactory*);

namespace lanterrow {
namespace studio {

AutoDeleteTestSuiteRepository::~AutoDeleteTestSuiteRepository()
{
    delete_suites();
}

// The suites must have been made with new, and no run may be using them.
void AutoDeleteTestSuiteRepository::delete_suites()
{
    for (std::size_t i = 0; i < get_suite_count(); ++i)
        delete get_suite(i);
    // Emptied so that the deleted suites are not deleted a second time and the next run can fill
    // the repository again.
    clear();
}

namespace
{
    // Copies one state to every level below parent, leaving parent itself alone. Setting a check
    // state makes the tree emit itemChanged, so the callers block the tree's signals first.
    void set_child_items_check_state(const QTreeWidgetItem* parent, const int column, const Qt::CheckState state)
    {
        for (int i = 0; i < parent->childCount(); ++i)
        {
            QTreeWidgetItem* child = parent->child(i);
            child->setCheckState(column, state);
            set_child_items_check_state(child, column, state);
        }
    }

    // Derives an item's state from its direct children, then does the same for each ancestor.
    // Checked and unchecked children together give partially checked, all checked gives checked,
    // and a single partially checked child is enough for partially checked. An item without
    // children comes out unchecked.
    void update_parent_items_check_state(QTreeWidgetItem* item, const int column)
    {
        // Reached above a top-level item, whose parent is null; this ends the recursion.
        if (item == nullptr)
            return;

        bool any_checked = false;
        bool any_unchecked = false;
        bool any_partially_checked = false;

        for (int i = 0; i < item->childCount(); ++i)
        {
            switch (item->child(i)->checkState(column))
            {
              case Qt::Checked: any_checked = true; break;
              case Qt::Unchecked: any_unchecked = true; break;
              case Qt::PartiallyChecked: any_partially_checked = true; break;
            }
        }

        if (any_checked)
            item->setCheckState(column, any_unchecked || any_partially_checked ? Qt::PartiallyChecked : Qt::Checked);
        else item->setCheckState(column, any_partially_checked ? Qt::PartiallyChecked : Qt::Unchecked);

        update_parent_items_check_state(item->parent(), column);
    }

    // Returns (any descendant checked, every descendant visible).
    std::pair<bool, bool> check_visible_child_items(QTreeWidgetItem* parent, const int column)
    {
        bool any_checked = false;
        bool all_checked = true;

        for (int i = 0; i < parent->childCount(); ++i)
        {
            QTreeWidgetItem* child = parent->child(i);

            if (child->isHidden())
            {
                // Hidden cases are unchecked and not just skipped, so a case checked before the
                // filter was typed does not stay in the selection.
                child->setCheckState(0, Qt::Unchecked);
                all_checked = false;
            }
            else
            {
                child->setCheckState(0, Qt::Checked);
                any_checked = true;
            }

            // A case has no children and returns (false, true), which leaves both flags as they
            // are.
            const std::pair<bool, bool> below = check_visible_child_items(child, column);
            any_checked = any_checked || below.first;
            all_checked = all_checked && below.second;
        }

        return std::make_pair(any_checked, all_checked);
    }

    // Works from the leaves up: an item is shown when its own name matches or something below it
    // is shown. A suite can thus be visible for one matching case, and a suite whose name matches
    // can be visible with its cases hidden.
    bool adjust_items_visibility(QTreeWidgetItem* item, const QRegExp& regexp)
    {
        bool any_child_visible = false;

        for (int i = 0; i < item->childCount(); ++i)
        {
            // There is no early exit, because each child needs its own visibility set even after
            // one has matched.
            if (adjust_items_visibility(item->child(i), regexp))
                any_child_visible = true;
        }

        // indexIn returns the position of the match or -1, so a match anywhere in the name is
        // enough.
        const bool visible = any_child_visible || regexp.indexIn(item->text(0)) >= 0;
        item->setHidden(!visible);
        return visible;
    }

    void make_all_items_visible(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            make_all_items_visible(item->child(i));
        item->setHidden(false);
    }

    // Applies the choice at each level on its own: without passed rows, a failed suite stays while
    // its passed cases disappear.
    void filter_output_item(QTreeWidgetItem* item, const bool show_passed)
    {
        // The cast holds because rows of the output tree come from QtTestListener, which creates
        // them as TestOutputItem.
        const TestOutputItem* output_item = static_cast<const TestOutputItem*>(item);
        item->setHidden(!show_passed && output_item->get_passed());

        for (int i = 0; i < item->childCount(); ++i)
            filter_output_item(item->child(i), show_passed);
    }

    QPushButton* make_button(QWidget* parent, const char* object_name, const char* text, const bool fixed)
    {
        QPushButton* button = new QPushButton(text, parent);
        button->setObjectName(object_name);
        if (fixed)
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return button;
    }

    // The frame comes with a horizontal layout, which callers fill through frame->layout().
    QFrame* make_button_frame(QWidget* parent, const char* object_name, const char* layout_name)
    {
        QFrame* frame = new QFrame(parent);
        frame->setObjectName(object_name);
        frame->setStyleSheet("QFrame\n{\n\tborder: 0px;\n}\n");
        QHBoxLayout* layout = new QHBoxLayout(frame);
        layout->setObjectName(layout_name);
        layout->setSpacing(6);
        layout->setContentsMargins(9, 9, 9, 9);
        return frame;
    }

    QTreeWidget* make_tree(QWidget* parent, const char* object_name)
    {
        QTreeWidget* tree = new QTreeWidget(parent);
        tree->setObjectName(object_name);
        // With sorting on, items are placed in order as they are added, so a position in the tree
        // says nothing about a position in the repository.
        tree->setSortingEnabled(true);
        tree->setAllColumnsShowFocus(true);
        return tree;
    }
}

TestWindow::TestWindow(QWidget* parent)
  : WindowBase(parent, "test_window")
  , m_run_refused(false)
{
    qRegisterMetaType<foundation::TestSuite*>("TestSuite*");
    qRegisterMetaType<foundation::ITestCaseFactory*>("ITestCaseFactory*");
    // Queued signals pass their arguments through Qt's meta-type system, which has to know the row
    // pointer that crosses from the runner thread.
    qRegisterMetaType<TestOutputItem*>("TestOutputItem*");

    // Must come first: the decorators and the connections below use the widgets it creates.
    build_form();

    // Makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Window);

    m_test_output_widget.reset(new TestOutputWidgetDecorator(m_treewidget_output));
    m_test_result_widget.reset(new TestResultWidgetDecorator(m_label_tests_results));

    build_connections();

    m_treewidget_tests->setHeaderLabels(QStringList("Test"));
    m_treewidget_tests->sortItems(0, Qt::AscendingOrder);
    populate_tests_treeview();
    // Items show a check box only once a check state has been set, so this call also makes the
    // boxes appear. It fills the selection label too.
    slot_check_all_tests();

    m_treewidget_output->setHeaderLabels(QStringList() << "Test" << "Status" << "Time");
    m_treewidget_output->header()->resizeSection(0, 500);
    m_treewidget_output->sortItems(0, Qt::AscendingOrder);

    load_settings();

    // Comes after the decorators, whose pointers the thread is given.
    create_test_runner_thread();
}

TestWindow::~TestWindow()
{
    // The thread reads the selection and posts to the decorators until it ends.
    if (m_test_runner_thread)
        m_test_runner_thread->wait();
}

bool TestWindow::is_running() const
{
    return m_test_runner_thread->isRunning();
}

void TestWindow::build_form()
{
    setObjectName("TestWindow");
    resize(800, 600);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(tr("Tests"));

    QGridLayout* window_layout = new QGridLayout(this);
    window_layout->setObjectName("gridLayout_2");
    window_layout->setSpacing(6);
    window_layout->setContentsMargins(9, 9, 9, 9);

    QGridLayout* contents = new QGridLayout();
    contents->setObjectName("test_window_contents");
    contents->setSpacing(6);
    window_layout->addLayout(contents, 0, 0);

    // Panes created with the splitter as parent join it in order of creation, which puts the tests
    // on the left and the results on the right.
    QSplitter* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    contents->addWidget(splitter, 0, 0);

    // Left pane: the tests.
    QWidget* tests_contents = new QWidget(splitter);
    tests_contents->setObjectName("tests_contents");
    QVBoxLayout* tests_layout = new QVBoxLayout(tests_contents);
    tests_layout->setObjectName("layout_tests_contents");
    tests_layout->setSpacing(6);
    tests_layout->setContentsMargins(0, 0, 0, 0);

    QLabel* label_tests = new QLabel(tr("Tests"), tests_contents);
    label_tests->setObjectName("label_tests");
    tests_layout->addWidget(label_tests);

    QHBoxLayout* filter_layout = new QHBoxLayout();
    filter_layout->setObjectName("layout_filter");
    filter_layout->setSpacing(6);
    QLabel* label_filter = new QLabel(tr("Filter:"), tests_contents);
    label_filter->setObjectName("label_filter");
    m_lineedit_filter = new QLineEdit(tests_contents);
    m_lineedit_filter->setObjectName("lineedit_filter");
    m_pushbutton_clear_filter = make_button(tests_contents, "pushbutton_clear_filter", "Clear", false);
    filter_layout->addWidget(label_filter);
    filter_layout->addWidget(m_lineedit_filter);
    filter_layout->addWidget(m_pushbutton_clear_filter);
    tests_layout->addLayout(filter_layout);

    m_treewidget_tests = make_tree(tests_contents, "treewidget_tests");
    tests_layout->addWidget(m_treewidget_tests);

    m_label_checked_tests = new QLabel(tests_contents);
    m_label_checked_tests->setObjectName("label_checked_tests");
    m_label_checked_tests->setMinimumWidth(400);
    // update_checked_tests_label writes bold markup into this label.
    m_label_checked_tests->setTextFormat(Qt::RichText);
    m_label_checked_tests->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    QFrame* frame_tests = make_button_frame(tests_contents, "frame_tests", "horizontalLayout_4");
    m_pushbutton_check_all = make_button(frame_tests, "pushbutton_check_all", "&Check All", true);
    m_pushbutton_check_only_visible = make_button(frame_tests, "pushbutton_check_only_visible", "Check Only &Visible", false);
    m_pushbutton_uncheck_all = make_button(frame_tests, "pushbutton_uncheck_all", "&Uncheck All", true);
    frame_tests->layout()->addWidget(m_pushbutton_check_all);
    frame_tests->layout()->addWidget(m_pushbutton_check_only_visible);
    frame_tests->layout()->addWidget(m_pushbutton_uncheck_all);
    // The expanding spacer takes the free width and keeps the buttons to the left.
    frame_tests->layout()->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tests_layout->addWidget(m_label_checked_tests);
    tests_layout->addWidget(frame_tests);

    // Right pane: the results.
    QWidget* output_contents = new QWidget(splitter);
    output_contents->setObjectName("output_contents");
    QVBoxLayout* output_layout = new QVBoxLayout(output_contents);
    output_layout->setObjectName("layout_output_contents");
    output_layout->setSpacing(6);
    output_layout->setContentsMargins(0, 0, 0, 0);

    QLabel* label_results = new QLabel(tr("Results"), output_contents);
    label_results->setObjectName("label_results");
    output_layout->addWidget(label_results);

    m_treewidget_output = make_tree(output_contents, "treewidget_output");
    // Name, status and time: the three columns that TestOutputItem::set fills.
    m_treewidget_output->setColumnCount(3);
    m_treewidget_output->header()->setDefaultSectionSize(100);
    m_treewidget_output->header()->setHighlightSections(false);
    m_treewidget_output->header()->setSortIndicatorShown(true);
    output_layout->addWidget(m_treewidget_output);

    m_label_tests_results = new QLabel(output_contents);
    m_label_tests_results->setObjectName("label_tests_results");
    m_label_tests_results->setMinimumWidth(320);
    m_label_tests_results->setTextFormat(Qt::RichText);
    m_label_tests_results->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    output_layout->addWidget(m_label_tests_results);

    QFrame* frame_output = make_button_frame(output_contents, "frame_output", "horizontalLayout_3");
    m_pushbutton_run = make_button(frame_output, "pushbutton_run", "&Run", true);
    m_pushbutton_clear = make_button(frame_output, "pushbutton_clear", "Clear &Output", true);
    m_checkbox_show_all = new QCheckBox(tr("Show &All"), frame_output);
    m_checkbox_show_all->setObjectName("checkbox_show_all");
    frame_output->layout()->addWidget(m_pushbutton_run);
    frame_output->layout()->addWidget(m_pushbutton_clear);
    frame_output->layout()->addWidget(m_checkbox_show_all);
    frame_output->layout()->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    output_layout->addWidget(frame_output);

    // The splitter treats these as relative weights and scales them to its own width, within the
    // minimum widths of the panes.
    splitter->setSizes(QList<int>() << 300 << 600);
    disable_osx_focus_rect(m_treewidget_tests);
    disable_osx_focus_rect(m_treewidget_output);

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonbox->setObjectName("buttonbox");
    contents->addWidget(buttonbox, 1, 0);
    connect(buttonbox->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QWidget::close);
}

void TestWindow::build_connections()
{
    connect(m_treewidget_tests, &QTreeWidget::itemChanged, this, &TestWindow::slot_on_test_item_check_state_changed);
    connect(m_lineedit_filter, &QLineEdit::textChanged, this, &TestWindow::slot_filter_text_changed);
    connect(m_pushbutton_clear_filter, &QPushButton::clicked, this, &TestWindow::slot_clear_filter_text);
    connect(m_pushbutton_check_all, &QPushButton::clicked, this, &TestWindow::slot_check_all_tests);
    connect(m_pushbutton_check_only_visible, &QPushButton::clicked, this, &TestWindow::slot_check_visible_tests);
    connect(m_pushbutton_uncheck_all, &QPushButton::clicked, this, &TestWindow::slot_uncheck_all_tests);
    connect(m_pushbutton_run, &QPushButton::clicked, this, &TestWindow::slot_run_tests);
    connect(m_pushbutton_clear, &QPushButton::clicked, this, &TestWindow::slot_clear_output_treeview);
    connect(m_checkbox_show_all, &QCheckBox::stateChanged, this, &TestWindow::slot_filter_output_treeview);
    connect(create_window_local_shortcut(this, Qt::Key_Escape), &QShortcut::activated, this, &QWidget::close);
}

void TestWindow::populate_tests_treeview()
{
    const TestSuiteRepository& repository = TestSuiteRepository::instance();

    for (std::size_t i = 0; i < repository.get_suite_count(); ++i)
    {
        TestSuite* suite = repository.get_suite(i);

        QTreeWidgetItem* suite_item = new QTreeWidgetItem(QStringList(QString::fromUtf8(suite->get_name())));
        // This pointer is what ties a row to its suite, since sorting loses the index. The tree
        // does not own what it points to.
        suite_item->setData(0, Qt::UserRole, QVariant::fromValue(suite));
        m_treewidget_tests->addTopLevelItem(suite_item);

        for (std::size_t j = 0; j < suite->get_case_count(); ++j)
        {
            ITestCaseFactory* factory = suite->get_case_factory(j);
            QTreeWidgetItem* case_item = new QTreeWidgetItem(QStringList(QString::fromUtf8(factory->get_name())));
            case_item->setData(0, Qt::UserRole, QVariant::fromValue(factory));
            suite_item->addChild(case_item);
        }
    }
}

void TestWindow::create_test_runner_thread()
{
    // One thread object serves all runs, as a QThread can be started again once it has finished.
    m_test_runner_thread.reset(
        new TestRunnerThread(m_test_suite_repository, m_test_output_widget.get(), m_test_result_widget.get()));

    // The thread object lives on the GUI thread but emits these from run(), so the slots are
    // called through the event loop in the order of emission. A refusal is therefore handled
    // before the completion that follows it.
    connect(m_test_runner_thread.get(), &TestRunnerThread::signal_cannot_run, this, &TestWindow::slot_on_cannot_run);
    connect(m_test_runner_thread.get(), &TestRunnerThread::signal_finished, this, &TestWindow::slot_on_tests_execution_complete);
}

void TestWindow::update_checked_tests_label()
{
    int total = 0;
    int selected = 0;

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem* suite_item = m_treewidget_tests->topLevelItem(i);
        // A partially checked suite counts as selected. slot_run_tests applies the same two
        // conditions, so the number shown is the number of cases it picks.
        const bool suite_selected = suite_item->checkState(0) != Qt::Unchecked;

        for (int j = 0; j < suite_item->childCount(); ++j)
        {
            // Only cases are counted: suites of 3 and 4 cases with one case unchecked read "6 out
            // of 7 tests selected".
            ++total;
            if (suite_selected && suite_item->child(j)->checkState(0) == Qt::Checked)
                ++selected;
        }
    }

    m_label_checked_tests->setText(
        QString("<b>%1</b> out of <b>%2</b> test%3 selected")
            .arg(selected)
            .arg(total)
            .arg(total > 1 ? "s" : ""));
}

void TestWindow::enable_widgets(const bool enabled)
{
    // The list type is spelled out because the widgets have different pointer types, from which
    // the compiler could not deduce a common one.
    for (QWidget* widget : std::initializer_list<QWidget*>{
            m_treewidget_tests, m_pushbutton_check_all, m_pushbutton_uncheck_all, m_pushbutton_run,
            m_pushbutton_clear, m_pushbutton_clear_filter, m_lineedit_filter })
        widget->setEnabled(enabled);
}

void TestWindow::slot_on_test_item_check_state_changed(QTreeWidgetItem* item, int column)
{
    // The calls below change check states, and each change would emit itemChanged and enter this
    // slot again. The display still updates, as the view follows the signals of its model, which
    // are not blocked.
    const QSignalBlocker blocker(m_treewidget_tests);

    // Down first, then up, because the ancestors are worked out from the final states of their
    // children. For a suite the parent is null and the second step does nothing.
    set_child_items_check_state(item, column, item->checkState(column));
    update_parent_items_check_state(item->parent(), column);

    update_checked_tests_label();
}

void TestWindow::slot_filter_text_changed(const QString& pattern)
{
    // The pattern may match anywhere and ignores case: "vec.*add" shows a case named "Vector_Add".
    const QRegExp regexp(pattern, Qt::CaseInsensitive, QRegExp::RegExp2);

    // A pattern that is not a valid expression matches nothing.
    const QRegExp nothing("$^");
    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
        adjust_items_visibility(m_treewidget_tests->topLevelItem(i), regexp.isValid() ? regexp : nothing);
}

void TestWindow::slot_clear_filter_text()
{
    // When there was text, this emits textChanged and already runs the filter with an empty
    // pattern. The loop below does not depend on that signal.
    m_lineedit_filter->clear();

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
        make_all_items_visible(m_treewidget_tests->topLevelItem(i));
}

// Does not look at the filter, so hidden tests are checked as well.
void TestWindow::slot_check_all_tests()
{
    // With the signals blocked, the slot for a single change does not run for each item, and the
    // label is updated once at the end.
    const QSignalBlocker blocker(m_treewidget_tests);

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* item = m_treewidget_tests->topLevelItem(i);
        item->setCheckState(0, Qt::Checked);
        set_child_items_check_state(item, 0, Qt::Checked);
    }

    update_checked_tests_label();
}

void TestWindow::slot_check_visible_tests()
{
    const QSignalBlocker blocker(m_treewidget_tests);

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* suite_item = m_treewidget_tests->topLevelItem(i);

        if (suite_item->isHidden())
        {
            suite_item->setCheckState(0, Qt::Unchecked);
            // adjust_items_visibility hides a suite only when none of its cases is shown, so this
            // pass finds hidden cases and unchecks them.
            check_visible_child_items(suite_item, 0);
            continue;
        }

        // For a suite with three cases of which one is visible, this gives (true, false) and the
        // suite becomes partially checked.
        const std::pair<bool, bool> checked = check_visible_child_items(suite_item, 0);

        if (checked.first)
            suite_item->setCheckState(0, checked.second ? Qt::Checked : Qt::PartiallyChecked);
        else
        {
            // Shown for its own name: all its cases.
            suite_item->setCheckState(0, Qt::Checked);
            // The pass above has just unchecked these hidden cases, so they have to be checked
            // again.
            set_child_items_check_state(suite_item, 0, Qt::Checked);
        }

        // Works the state out again from the cases. A suite that has cases keeps the state set
        // above; one without cases ends up unchecked.
        update_parent_items_check_state(suite_item, 0);
    }

    update_checked_tests_label();
}

// Like slot_check_all_tests, this reaches hidden tests too.
void TestWindow::slot_uncheck_all_tests()
{
    const QSignalBlocker blocker(m_treewidget_tests);

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* item = m_treewidget_tests->topLevelItem(i);
        item->setCheckState(0, Qt::Unchecked);
        set_child_items_check_state(item, 0, Qt::Unchecked);
    }

    update_checked_tests_label();
}

void TestWindow::slot_run_tests()
{
    // A running thread is still reading the suites that are deleted below.
    if (m_test_runner_thread->isRunning())
        return;

    enable_widgets(false);
    m_run_refused = false;

    // The suites of the previous run are kept until this point.
    m_test_suite_repository.delete_suites();

    for (int i = 0; i < m_treewidget_tests->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem* suite_item = m_treewidget_tests->topLevelItem(i);
        if (suite_item->checkState(0) == Qt::Unchecked)
            continue;

        const TestSuite* library_suite = suite_item->data(0, Qt::UserRole).value<TestSuite*>();
        // A new suite of the same name is needed because the library's suite holds all its cases.
        // With case A checked and case B not, the new one gets only A, through the library's own
        // factory.
        TestSuite* suite = new TestSuite(library_suite->get_name());
        // From here the repository owns the suite and frees it in delete_suites.
        m_test_suite_repository.register_suite(suite);

        for (int j = 0; j < suite_item->childCount(); ++j)
        {
            const QTreeWidgetItem* case_item = suite_item->child(j);
            if (case_item->checkState(0) == Qt::Checked)
                suite->register_case(case_item->data(0, Qt::UserRole).value<ITestCaseFactory*>());
        }
    }

    // Comes last, because the thread reads the repository from now on and it must not change until
    // the run has ended.
    m_test_runner_thread->start();
}

void TestWindow::slot_on_tests_execution_complete(const int passed_count, const int failed_count)
{
    // A refused run can also report zero failures; without the flag, the all-passed text would
    // replace the reason in the label.
    if (failed_count == 0 && !m_run_refused)
        m_test_result_widget->set_all_passed();

    // Reached after a refused run as well, since the thread emits its finished signal in that case
    // too.
    enable_widgets(true);
}

void TestWindow::slot_on_cannot_run(const QString& reason)
{
    // Remembered for slot_on_tests_execution_complete, which runs next, and cleared when another
    // run starts.
    m_run_refused = true;
    // The label shows rich text, so a reason containing a character such as < must be escaped to
    // appear as written.
    m_label_tests_results->setText(QString("<font color=\"red\"><b>%1</b></font>").arg(reason.toHtmlEscaped()));
}

void TestWindow::slot_clear_output_treeview()
{
    // The tree owns its rows, so clearing it deletes them.
    m_treewidget_output->clear();
    m_label_tests_results->clear();
}

void TestWindow::slot_filter_output_treeview()
{
    const bool show_passed = m_checkbox_show_all->isChecked();
    // This covers rows that arrive later, while the loop covers those already in the tree.
    m_test_output_widget->set_show_passed(show_passed);

    for (int i = 0; i < m_treewidget_output->topLevelItemCount(); ++i)
        filter_output_item(m_treewidget_output->topLevelItem(i), show_passed);
}

}   // namespace studio
}   // namespace lanterrow
