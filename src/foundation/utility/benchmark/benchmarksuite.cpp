/*
 * Runs the registered cases of a suite in order and times those that the filter accepts, reporting
 * to the given BenchmarkResult. For such a case, run() has the factory create an object, announces
 * it, hands it to time_case() and announces its end, whether the timing succeeded or threw.
 * time_case() estimates the duration of one call, derives a measurement count from it, times an
 * empty case and the real one with that count, and reports the difference of the two minima. It
 * then samples the case again for a plot.
 */
#include "foundation/utility/benchmark/benchmarksuite.h"

#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/benchmark/benchmarkresult.h"
#include "foundation/utility/benchmark/ibenchmarkcase.h"
#include "foundation/utility/benchmark/ibenchmarkcasefactory.h"
#include "foundation/utility/benchmark/timingresult.h"
#include "foundation/utility/filter/ifilter.h"
#include "foundation/math/vector.h"
#include "foundation/utility/filter/passthroughfilter.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    typedef Stopwatch<X86Timer> BenchmarkStopwatch;

    // Source lines under which the framework reports, fixed so that every report
    // of the same kind reads the same.
    const std::size_t TimingResultLine = 272;
    // Used for a std::exception with a message; the next two are for one with an empty message and
    // for a thrown object of another type.
    const std::size_t ExceptionLine = 309;
    const std::size_t EmptyExceptionLine = 319;
    const std::size_t UnknownExceptionLine = 331;

    // Its calls cost the call alone; their time is removed from every case's.
    class EmptyBenchmarkCase
      : public IBenchmarkCase
    {
      public:
        const char* get_name() const override
        {
            return "Empty";
        }

        void run() override
        {
        }
    };

    // The smallest tick count of the given number of single-call measurements.
    double measure_min_ticks(
        IBenchmarkCase&             benchmark_case,
        BenchmarkStopwatch&         stopwatch,
        const std::uint64_t         measurement_count)
    {
        // Interruptions and cold caches lengthen a reading, so the smallest one is closest to the
        // work itself. The count must be at least 1, or this starting value is returned.
        double min_ticks = std::numeric_limits<double>::max();

        for (std::uint64_t i = 0; i < measurement_count; ++i)
        {
            stopwatch.start();
            benchmark_case.run();
            stopwatch.measure();

            min_ticks = std::min(min_ticks, static_cast<double>(stopwatch.get_ticks()));
        }

        return min_ticks;
    }

    double remove_overhead(const double ticks, const double overhead)
    {
        // The two minima are measured separately, so a tiny case can come out below the empty one.
        // With an overhead of 20, 50 ticks give 30, while 18 give 0 rather than -2.
        return overhead < ticks ? ticks - overhead : 0.0;
    }

    // All phases call run() on the same object, so its state carries over between them. A case of
    // one second per call is run 10 times for the estimate, once for the result and 100 times for
    // the plot, 111 in total.
    void time_case(
        const BenchmarkSuite&       benchmark_suite,
        IBenchmarkCase&             benchmark_case,
        BenchmarkResult&            result)
    {
        BenchmarkStopwatch stopwatch(100000);
        // In ticks per second: dividing ticks by it gives seconds.
        const double frequency = static_cast<double>(stopwatch.get_timer().frequency());

        // Estimate the duration of one call.
        const double min_seconds = measure_min_ticks(benchmark_case, stopwatch, 10) / frequency;

        // Up to one million measurements, or as many as fill 0.1 second.
        const std::uint64_t measurement_count =
            min_seconds > 0.0
                ? static_cast<std::uint64_t>(std::ceil(std::min(min_seconds * 1000000.0, 0.1) / min_seconds))
                : 1000000;

        // The cost of calling a case that does nothing.
        double overhead;
        {
            EmptyBenchmarkCase empty_case;
            // Goes through the same loop and virtual call as the real case, with the same count,
            // so that the two minima are comparable.
            overhead = measure_min_ticks(empty_case, stopwatch, measurement_count);
        }

        const double min_ticks = measure_min_ticks(benchmark_case, stopwatch, measurement_count);

        TimingResult timing_result;
        timing_result.m_iteration_count = 1;
        // A call of 1 microsecond gives 0.1 / 0.000001, about 100,000 measurements; one of 10
        // nanoseconds gives 0.01 / 0.00000001, about a million; one of 1 second gives 0.1, rounded
        // up to 1.
        timing_result.m_measurement_count = measurement_count;
        timing_result.m_frequency = frequency;
        timing_result.m_ticks = remove_overhead(min_ticks, overhead);

        result.write(benchmark_suite, benchmark_case, __FILE__, TimingResultLine, timing_result);

        // 100 samples, each the fastest of an equal share of the measurements.
        const std::uint64_t sample_measurement_count = std::max<std::uint64_t>(measurement_count / 100, 1);
        std::vector<Vector2d> points;
        points.reserve(100);

        for (std::size_t i = 0; i < 100; ++i)
        {
            // One million measurements make 10,000 per sample; fewer than 100 would make 0, hence
            // the minimum of 1 above.
            const double ticks = measure_min_ticks(benchmark_case, stopwatch, sample_measurement_count);
            points.emplace_back(static_cast<double>(i), remove_overhead(ticks, overhead));
        }

        // A plot that cannot be written is skipped.
        GnuplotFile plotfile;
        plotfile.new_plot().set_points(points);
        plotfile.write(
            format("unit benchmarks/plots/{0}_{1}.gnuplot",
                benchmark_suite.get_name(), benchmark_case.get_name()));
    }
}

struct BenchmarkSuite::Impl
{
    std::string                         m_name;
    // In registration order, which is also the order of execution. The factories must outlive the
    // last run.
    std::vector<IBenchmarkCaseFactory*> m_factories;
};

BenchmarkSuite::BenchmarkSuite(const char* name)
  : impl(new Impl())
{
    // Copied, so the caller's string may go away; it must not be null.
    impl->m_name = name;
}

BenchmarkSuite::~BenchmarkSuite() = default;

const char* BenchmarkSuite::get_name() const
{
    return impl->m_name.c_str();
}

void BenchmarkSuite::register_case(IBenchmarkCaseFactory* factory)
{
    impl->m_factories.push_back(factory);
}

void BenchmarkSuite::run(BenchmarkResult& result) const
{
    run(PassThroughFilter(), result);
}

void BenchmarkSuite::run(const IFilter& filter, BenchmarkResult& result) const
{
    // Stays alive until run() returns, so it spans the timing of the cases.
    BenchmarkingThreadContext benchmarking_context;

    bool has_begun_suite = false;

    for (IBenchmarkCaseFactory* factory : impl->m_factories)
    {
        if (!filter.accepts(factory->get_name()))
            continue;

        // A suite is reported only once one of its cases runs.
        if (!has_begun_suite)
        {
            result.begin_suite(*this);
            result.signal_suite_execution();
            has_begun_suite = true;
        }

        // Lives until the end of this iteration, past end_case(), because listeners are handed a
        // reference to it.
        std::unique_ptr<IBenchmarkCase> benchmark_case(factory->create());

        result.begin_case(*this, *benchmark_case);
        result.signal_case_execution();

        try
        {
            time_case(*this, *benchmark_case, result);
        }
        catch (const std::exception& e)
        {
            if (e.what()[0] != '\0')
            {
                result.write(*this, *benchmark_case, __FILE__, ExceptionLine,
                    "an unexpected exception was caught: %s", e.what());
            }
            else
            {
                result.write(*this, *benchmark_case, __FILE__, EmptyExceptionLine,
                    "an unexpected exception was caught (no details available).");
            }

            // The loop goes on: a failed case does not stop the ones after it.
            result.signal_case_failure();
        }
        catch (...)
        {
            result.write(*this, *benchmark_case, __FILE__, UnknownExceptionLine,
                "an unexpected exception was caught (no details available).");

            result.signal_case_failure();
        }

        result.end_case(*this, *benchmark_case);
    }

    if (has_begun_suite)
    {
        // Looks at the total of the result passed in, so failures counted there before this run
        // matter too. The repository passes a new result for each suite.
        if (result.get_case_failure_count() > 0)
            result.signal_suite_failure();

        result.end_suite(*this);
    }
}

}   // namespace foundation
