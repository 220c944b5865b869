/*
 * Shows stored benchmark results as charts and runs the benchmarks on a worker thread. A run
 * writes one XML file into the results directory and ends with a signal, upon which the window
 * scans the directory again and rebuilds its tree. Leaves of the tree carry the identifier of a
 * benchmark case, and selecting them draws one curve per case. The worker never touches widgets:
 * it reaches the window through signals only, and the Run button stays disabled until its final
 * signal has been handled.
 */
#include "benchmarkwindow.h"

#include "studio/utility/chartwidget.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/miscellaneous.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

#include "foundation/platform/thread.h"
#include "foundation/utility/benchmark/benchmarkdatapoint.h"
#include "foundation/utility/benchmark/benchmarkresult.h"
#include "foundation/utility/benchmark/benchmarkseries.h"
#include "foundation/utility/benchmark/benchmarksuiterepository.h"
#include "foundation/utility/benchmark/xmlfilebenchmarklistener.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"
#include "foundation/utility/timestamp.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QVariant>

#include <string>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

namespace lanterrow {
namespace studio {

QString format_benchmark_point(const double x, const double y)
{
    // The x value is the one create_chart() stores: microseconds since 1970. A double holds such
    // whole numbers exactly up to 2^53, some 285 years' worth, so the date survives the round
    // trip.
    const boost::posix_time::ptime date =
        BenchmarkDataPoint::microseconds_to_ptime(static_cast<std::uint64_t>(x));

    // The plural needs more than one tick: 1.0 gives "1.0 tick" and 2.5 gives "2.5 ticks".
    return QString("%1\n%2 tick%3")
        .arg(QString::fromStdString(boost::posix_time::to_simple_string(date)))
        .arg(QString::fromStdString(pretty_scalar(y, 1)))
        .arg(y > 1.0 ? "s" : "");
}

namespace
{
    // create_chart() takes its index modulo 8, a number that must follow the length of this table.
    // The ninth curve, index 8, gets the first color again.
    const QColor CurveColors[] =
    {
        QColor(190, 140, 50),
        QColor(160, 30, 30),
        QColor(30, 160, 30),
        QColor(30, 30, 160),
        QColor(160, 160, 30),
        QColor(160, 30, 160),
        QColor(30, 160, 160),
        QColor(160, 160, 160)
    };

    // Links the chart's tooltips to format_benchmark_point(), which stays a free function so that
    // it can be called without a chart.
    class ToolTipFormatter
      : public IToolTipFormatter
    {
      public:
        QString format(const Vector2d& point) const override
        {
            return format_benchmark_point(point.x, point.y);
        }
    };

    // A template because the parent is the tree widget at the top level and a tree item below it.
    // Either one takes ownership of the items created under it. The recursion follows the nesting
    // of the dictionaries and ends where one has no dictionaries inside.
    template <typename Parent>
    void add_benchmarks(const Dictionary& benchmarks, Parent* parent)
    {
        for (const auto& entry : benchmarks.dictionaries())
        {
            QTreeWidgetItem* item = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(entry.key())));
            add_benchmarks(entry.value(), item);
        }

        for (const auto& entry : benchmarks.strings())
        {
            QTreeWidgetItem* item = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(entry.key())));
            // Only leaves get this data. Group items keep a null value, by which
            // slot_rebuild_charts() tells them apart.
            item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(from_string<std::uint64_t>(entry.value())));
        }
    }

    QString default_results_directory()
    {
        const char* tests_root = shared::Application::get_tests_root_path();
        // Without a tests root the result is an empty string: reload_benchmarks() then scans
        // nothing, and a run stops with the signal that the file cannot be created.
        if (tests_root == nullptr)
            return QString();
        return QString::fromStdString((bf::path(tests_root) / "unit benchmarks" / "results").string());
    }

    // Puts the current directory back however the run ends.
    class CurrentDirectoryGuard
    {
      public:
        // Changes the directory and keeps the former one, which the call returns. The current
        // directory belongs to the whole process, so other threads see the change too while the
        // guard exists.
        CurrentDirectoryGuard()
          : m_previous(shared::Application::change_current_directory_to_tests_root_path())
        {
        }

        ~CurrentDirectoryGuard()
        {
            // The overload with an error code does not throw. An exception leaving this destructor
            // would end the program, for instance while another one is already on its way from a
            // benchmark.
            boost::system::error_code error;
            bf::current_path(m_previous, error);
        }

      private:
        const bf::path m_previous;
    };
}

//
// BenchmarkRunnerThread.
//

BenchmarkRunnerThread::BenchmarkRunnerThread(const BenchmarkSuiteRepository& repository, const QString& results_directory)
  : m_repository(repository)
  , m_results_directory(results_directory)
{
}

// Empty until a run has completed its file, and emptied again when the next run starts. The worker
// writes it without a lock, so read it after signal_finished, not during a run.
QString BenchmarkRunnerThread::get_result_file_path() const
{
    return m_result_file_path;
}

// Runs on the worker thread. Both early returns and the normal end emit signal_finished, without
// which the window would never enable its Run button again.
void BenchmarkRunnerThread::run()
{
    set_current_thread_name("benchmarks");

    m_result_file_path.clear();

    // mkpath() creates missing parent directories as well and also succeeds when the directory
    // already exists.
    if (m_results_directory.isEmpty() || !QDir().mkpath(m_results_directory))
    {
        emit signal_cannot_create_benchmark_file(m_results_directory);
        emit signal_finished();
        return;
    }

    // The stamp has whole seconds: a second run in the same second waits for the next
    // one rather than replace the first run's file.
    QString path;
    while (true)
    {
        path = QDir(m_results_directory).filePath(
            QString::fromStdString("benchmark." + get_time_stamp_string() + ".xml"));
        if (!QFileInfo::exists(path))
            break;
        msleep(50);
    }

    // Not held by a smart pointer, so each path from here on has to release it.
    XMLFileBenchmarkListener* listener = create_xmlfile_benchmark_listener();

    if (!listener->open(path.toUtf8().constData()))
    {
        listener->release();
        emit signal_cannot_create_benchmark_file(path);
        emit signal_finished();
        return;
    }

    // An exception must not leave run(), as Qt does not let it pass through the thread and the
    // program would end. After an error the file is still completed and its path published.
    try
    {
        BenchmarkResult result;
        // The result is destroyed at the end of this block, before the listener is released below,
        // so it never refers to a listener that is gone.
        result.add_listener(listener);

        // Comes after the file was opened, so a relative results directory is resolved against the
        // former current directory, the same one the window uses when it scans.
        const CurrentDirectoryGuard guard;
        m_repository.run(result);
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(renderer::global_logger(), "benchmarks could not be run: %s", e.what());
    }

    // Releasing completes and closes the file before the window reads it.
    listener->release();
    // Set only once the file is closed, and before the signal that tells others to look at it.
    m_result_file_path = path;

    emit signal_finished();
}

//
// BenchmarkWindow.
//

BenchmarkWindow::BenchmarkWindow(
    QWidget*                        parent,
    const BenchmarkSuiteRepository* repository,
    const QString&                  results_directory)
  : WindowBase(parent, "benchmark_window")
  , m_results_directory(results_directory.isEmpty() ? default_results_directory() : results_directory)
  , m_benchmark_runner_thread(
        new BenchmarkRunnerThread(
            repository != nullptr ? *repository : BenchmarkSuiteRepository::instance(),
            m_results_directory))
{
    // Creates the widgets, so it must come before the connections and everything below that uses
    // them.
    build_form();

    setWindowFlags(Qt::Window);

    build_connections();

    m_chart_widget->setProperty("hasFrame", true);

    m_treewidget_benchmarks->setHeaderLabels(QStringList("Benchmark"));
    m_treewidget_benchmarks->sortItems(0, Qt::AscendingOrder);

    reload_benchmarks();

    // The signals are emitted on the worker thread while the window lives in another, so Qt queues
    // them and runs the slots in the window's thread, where widgets may be changed.
    connect(m_benchmark_runner_thread.get(), &BenchmarkRunnerThread::signal_cannot_create_benchmark_file,
            this, &BenchmarkWindow::slot_on_cannot_create_benchmark_file);
    connect(m_benchmark_runner_thread.get(), &BenchmarkRunnerThread::signal_finished,
            this, &BenchmarkWindow::slot_on_benchmarks_execution_complete);

    load_settings();
}

BenchmarkWindow::~BenchmarkWindow()
{
    // Destroying a QThread that still runs ends the program. The wait has no time limit, so
    // destroying the window during a run blocks until the benchmarks are done.
    m_benchmark_runner_thread->wait();
}

// May still be true for a moment when signal_finished arrives, because that signal is emitted from
// within run().
bool BenchmarkWindow::is_running() const
{
    return m_benchmark_runner_thread->isRunning();
}

const BenchmarkRunnerThread& BenchmarkWindow::get_runner() const
{
    return *m_benchmark_runner_thread;
}

ChartWidget* BenchmarkWindow::get_chart_widget() const
{
    return m_chart_widget;
}

// Widgets are created with a parent, so Qt deletes them with the window and the members are plain
// pointers that own nothing.
void BenchmarkWindow::build_form()
{
    setObjectName("BenchmarkWindow");
    resize(800, 600);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(tr("Benchmarks"));

    QGridLayout* layout = new QGridLayout(this);
    layout->setObjectName("gridLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);

    QSplitter* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    layout->addWidget(splitter, 0, 0);

    QWidget* graphs_contents = new QWidget(splitter);
    graphs_contents->setObjectName("graphs_contents");
    QVBoxLayout* graphs_layout = new QVBoxLayout(graphs_contents);
    graphs_layout->setObjectName("layout_graphs_contents");
    graphs_layout->setSpacing(6);
    graphs_layout->setContentsMargins(0, 0, 0, 0);
    m_chart_widget = new ChartWidget(graphs_contents);
    m_chart_widget->setObjectName("chart_widget");
    graphs_layout->addWidget(m_chart_widget);

    QWidget* benchmarks_contents = new QWidget(splitter);
    benchmarks_contents->setObjectName("benchmarks_contents");
    QVBoxLayout* benchmarks_layout = new QVBoxLayout(benchmarks_contents);
    benchmarks_layout->setObjectName("layout_benchmarks_contents");
    benchmarks_layout->setSpacing(6);
    benchmarks_layout->setContentsMargins(0, 0, 0, 0);

    m_treewidget_benchmarks = new QTreeWidget(benchmarks_contents);
    m_treewidget_benchmarks->setObjectName("treewidget_benchmarks");
    // Lets several benchmarks be selected together, to compare their curves in one chart.
    m_treewidget_benchmarks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treewidget_benchmarks->setSortingEnabled(false);
    benchmarks_layout->addWidget(m_treewidget_benchmarks);

    QHBoxLayout* buttons_layout = new QHBoxLayout();
    buttons_layout->setObjectName("horizontalLayout");
    buttons_layout->setSpacing(6);
    m_pushbutton_run = new QPushButton(tr("&Run"), benchmarks_contents);
    m_pushbutton_run->setObjectName("pushbutton_run");
    m_checkbox_equidistant = new QCheckBox(tr("&Equidistant"), benchmarks_contents);
    m_checkbox_equidistant->setObjectName("checkbox_equidistant");
    // Set before build_connections() runs, so it does not trigger a rebuild of the charts.
    m_checkbox_equidistant->setChecked(true);
    buttons_layout->addWidget(m_pushbutton_run);
    buttons_layout->addWidget(m_checkbox_equidistant);
    // Takes up the spare width and so keeps the button and the checkbox at the left.
    buttons_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    benchmarks_layout->addLayout(buttons_layout);

    // The splitter scales these to the height it has, so they act as a ratio: two thirds for the
    // charts, one third for the list.
    splitter->setSizes(QList<int>() << 600 << 300);

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox, 1, 0);
    connect(buttonbox->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QWidget::close);
}

void BenchmarkWindow::build_connections()
{
    connect(m_pushbutton_run, &QPushButton::clicked, this, &BenchmarkWindow::slot_run_benchmarks);
    connect(m_treewidget_benchmarks, &QTreeWidget::itemSelectionChanged, this, &BenchmarkWindow::slot_rebuild_charts);
    connect(m_checkbox_equidistant, &QCheckBox::stateChanged, this, &BenchmarkWindow::slot_on_equidistant_checkbox_state_changed);
    connect(create_window_local_shortcut(this, Qt::Key_Escape), &QShortcut::activated, this, &QWidget::close);
}

// The aggregator is emptied first, so that the scan starts from nothing. Sorting has to follow the
// scan, since create_chart() adds its points in the order of the series. If there is no results
// directory, the tree ends up empty.
void BenchmarkWindow::reload_benchmarks()
{
    m_benchmark_aggregator.clear();
    if (!m_results_directory.isEmpty())
        m_benchmark_aggregator.scan_directory(m_results_directory.toUtf8().constData());
    m_benchmark_aggregator.sort_series();

    populate_benchmarks_treeview();
}

void BenchmarkWindow::populate_benchmarks_treeview()
{
    // Deletes the old items, so pointers to tree items must not be kept across a reload.
    m_treewidget_benchmarks->clear();
    add_benchmarks(m_benchmark_aggregator.get_benchmarks(), m_treewidget_benchmarks);
}

// The index is the item's position in the selection and serves only to pick a color. The checkbox
// is read at this point, so an existing chart does not follow a later change of it.
std::unique_ptr<ChartBase> BenchmarkWindow::create_chart(const std::uint64_t case_uid, const std::size_t chart_index) const
{
    std::unique_ptr<LineChart> chart(new LineChart());

    chart->set_equidistant(m_checkbox_equidistant->isChecked());
    chart->set_grid_brush(QBrush(QColor(60, 60, 60, 255)));
    chart->set_curve_brush(QBrush(CurveColors[chart_index % 8]));
    chart->set_tooltip_formatter(std::unique_ptr<IToolTipFormatter>(new ToolTipFormatter()));

    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    const BenchmarkSeries& series = m_benchmark_aggregator.get_series(case_uid);
    for (std::size_t i = 0; i < series.size(); ++i)
    {
        // Microseconds since 1970, the unit that format_benchmark_point() turns back into a date:
        // one second after the epoch is stored as 1000000 and shown as 1970-Jan-01 00:00:01.
        const double date = static_cast<double>((series[i].get_date() - epoch).total_microseconds());
        chart->add_point(date, series[i].get_ticks());
    }

    return chart;
}

void BenchmarkWindow::enable_widgets(const bool enabled)
{
    m_pushbutton_run->setEnabled(enabled);
}

void BenchmarkWindow::slot_run_benchmarks()
{
    // A call during a run is ignored, so there is never more than one run at a time.
    if (m_benchmark_runner_thread->isRunning())
        return;

    enable_widgets(false);
    m_benchmark_runner_thread->start();
}

// Also reached when the run failed, since the worker then emits the same signal. The tree is
// brought up to date before another run can be started.
void BenchmarkWindow::slot_on_benchmarks_execution_complete()
{
    reload_benchmarks();
    enable_widgets(true);
}

void BenchmarkWindow::slot_rebuild_charts()
{
    m_chart_widget->clear();

    const QList<QTreeWidgetItem*> items = m_treewidget_benchmarks->selectedItems();

    // The index counts all selected items, groups included: with a group selected first and a
    // benchmark second, the benchmark has index 1 and gets the second color.
    for (int i = 0; i < items.size(); ++i)
    {
        const QVariant data = items[i]->data(0, Qt::UserRole);
        // A group item has no series to draw.
        if (data.isNull())
            continue;

        m_chart_widget->add_chart(create_chart(data.toULongLong(), static_cast<std::size_t>(i)));
    }

    // Needed for an empty selection as well, so that the removed curves disappear from the screen.
    m_chart_widget->update();
}

void BenchmarkWindow::slot_on_equidistant_checkbox_state_changed(int state)
{
    // Spacing is fixed when a chart is created, so all charts are built anew. The state passed in
    // is not needed, as create_chart() asks the checkbox itself.
    slot_rebuild_charts();
}

// The path is the results directory if that could not be created, or the full name of the file if
// opening it failed.
void BenchmarkWindow::slot_on_cannot_create_benchmark_file(const QString& path)
{
    show_message_box(
        this, QMessageBox::Critical, "Benchmarks",
        QString("The benchmark result file could not be created in %1.").arg(path));
}

}   // namespace studio
}   // namespace lanterrow
