#pragma once

#include "studio/utility/windowbase.h"

#include "foundation/utility/benchmark/benchmarkaggregator.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <cstddef>
#include <cstdint>
#include <memory>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QWidget;
namespace foundation { class BenchmarkSuiteRepository; }
namespace lanterrow { namespace studio { class ChartBase; } }
namespace lanterrow { namespace studio { class ChartWidget; } }

namespace lanterrow {
namespace studio {

//
// Runs the suites of a benchmark repository on its own thread into a new result file,
// benchmark.<time stamp>.xml in the results directory, which it creates when missing. Two
// runs in the same second never share a file. The current directory is the tests root
// during the run and is restored afterwards. Every run ends with signal_finished(),
// after signal_cannot_create_benchmark_file() when no file could be made.
//

class BenchmarkRunnerThread
  : public QThread
{
    Q_OBJECT

  public:
    BenchmarkRunnerThread(const foundation::BenchmarkSuiteRepository& repository, const QString& results_directory);

    // The file the last run wrote, or empty.
    QString get_result_file_path() const;

  signals:
    void signal_cannot_create_benchmark_file(const QString& path);
    void signal_finished();

  protected:
    void run() override;

  private:
    const foundation::BenchmarkSuiteRepository& m_repository;
    const QString                               m_results_directory;
    QString                                     m_result_file_path;
};

//
// The Benchmarks window: runs the benchmarks and charts each selected case over the
// result files of the results directory, one point per run. Closing it hides it;
// destroying it waits for a run in progress. GUI thread only.
//

class BenchmarkWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    // Runs the library's suites unless another repository is given; results go to the
    // tests root's "unit benchmarks/results" unless another directory is given.
    explicit BenchmarkWindow(
        QWidget*                                    parent = nullptr,
        const foundation::BenchmarkSuiteRepository* repository = nullptr,
        const QString&                              results_directory = QString());
    ~BenchmarkWindow() override;

    bool is_running() const;
    const BenchmarkRunnerThread& get_runner() const;
    ChartWidget* get_chart_widget() const;

  public slots:
    void slot_run_benchmarks();
    void slot_on_benchmarks_execution_complete();
    void slot_rebuild_charts();
    void slot_on_equidistant_checkbox_state_changed(int state);
    void slot_on_cannot_create_benchmark_file(const QString& path);

  private:
    QTreeWidget*                            m_treewidget_benchmarks;
    QPushButton*                            m_pushbutton_run;
    QCheckBox*                              m_checkbox_equidistant;
    ChartWidget*                            m_chart_widget;
    const QString                           m_results_directory;
    std::unique_ptr<BenchmarkRunnerThread>  m_benchmark_runner_thread;
    foundation::BenchmarkAggregator         m_benchmark_aggregator;

    void build_form();
    void build_connections();
    void reload_benchmarks();
    void populate_benchmarks_treeview();
    std::unique_ptr<ChartBase> create_chart(const std::uint64_t case_uid, const std::size_t chart_index) const;
    void enable_widgets(const bool enabled);
};

// The tooltip of a benchmark point: its run's date and time, then its ticks.
QString format_benchmark_point(const double x, const double y);

}   // namespace studio
}   // namespace lanterrow
