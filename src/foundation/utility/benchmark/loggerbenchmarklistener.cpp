/*
 * Turns benchmark events into log lines: a suite's name once, then a line per timed case, or an
 * error block when a case throws. The name is held back until there is something to print under
 * it, which a flag reset by begin_suite() keeps track of. Timings are printed as ticks, with the
 * call rate derived from the timer's frequency. The file ends with tests of the rate formatting,
 * placed here because the helper is local to this source file.
 */
#include "foundation/utility/benchmark/loggerbenchmarklistener.h"

#include "foundation/utility/benchmark/benchmarklistenerbase.h"
#include "foundation/utility/benchmark/benchmarksuite.h"
#include "foundation/utility/benchmark/ibenchmarkcase.h"
#include "foundation/utility/benchmark/timingresult.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Source lines under which the listener logs, fixed so that every line of the
    // same kind has the same origin.
    const std::size_t ErrorHeaderLine = 162;
    const std::size_t ErrorMessageLine = 170;
    const std::size_t TimingLine = 204;
    const std::size_t SuiteHeaderLine = 215;

    // Scales the rate to the largest fitting unit: 2,500,000 is divided by 1.0e6 and shown in M.
    // The precision applies from 1000 calls/s upward; smaller rates get one decimal.
    std::string pretty_callrate_helper(const double calls_per_second, const long precision)
    {
        const double r = calls_per_second;

        // The singular covers rates up to and including 1. The later bounds are exclusive, so
        // exactly 1000 is already shown as 1.0K.
        if (r <= 1.0)
            return pretty_scalar(r, 1) + " call/s";
        if (r < 1.0e3)
            return pretty_scalar(r, 1) + " calls/s";
        if (r < 1.0e6)
            return pretty_scalar(r / 1.0e3, precision) + "K calls/s";
        if (r < 1.0e9)
            return pretty_scalar(r / 1.0e6, precision) + "M calls/s";
        if (r < 1.0e12)
            return pretty_scalar(r / 1.0e9, precision) + "G calls/s";
        return pretty_scalar(r / 1.0e12, precision) + "T calls/s";
    }

    class LoggerBenchmarkListener
      : public BenchmarkListenerBase
    {
      public:
        explicit LoggerBenchmarkListener(Logger& logger)
          : m_logger(logger)
          , m_suite_header_written(false)
        {
        }

        void release() override
        {
            // Requires an object made with new, as the factory function below does; it must not be
            // used afterwards.
            delete this;
        }

        void begin_suite(const BenchmarkSuite& benchmark_suite) override
        {
            // Makes the next write print the name of the new suite.
            m_suite_header_written = false;
        }

        void write(
            const BenchmarkSuite&   benchmark_suite,
            const IBenchmarkCase&   benchmark_case,
            const char*             file,
            const std::size_t       line,
            const char*             message) override
        {
            write_suite_header(benchmark_suite);

            m_logger.write(
                LogMessage::Error, __FILE__, ErrorHeaderLine,
                "while benchmarking %s::%s: error in %s at line %zu:",
                benchmark_suite.get_name(), benchmark_case.get_name(), file, line);

            // A message of several lines becomes as many log entries, indented under the header.
            std::vector<std::string> lines;
            split(message, "\n", lines);

            for (const std::string& text : lines)
                m_logger.write(LogMessage::Error, __FILE__, ErrorMessageLine, "    %s", text.c_str());
        }

        void write(
            const BenchmarkSuite&   benchmark_suite,
            const IBenchmarkCase&   benchmark_case,
            const char*             file,
            const std::size_t       line,
            const TimingResult&     timing_result) override
        {
            std::string details;

            // Zero ticks are reported when the overhead is not below the measured time. The rate
            // would then be a division by zero, so the details stay empty.
            if (timing_result.m_ticks > 0.0)
            {
                // Ticks per second over ticks per call: 3.0e9 / 1500 gives 2.0e6, shown in M
                // calls/s, next to a frequency of 3000 MHz.
                const double rate = timing_result.m_frequency / timing_result.m_ticks;
                details =
                    format(
                        "({0} at {1} MHz, {2} {3})",
                        pretty_callrate_helper(rate, 3),
                        pretty_scalar(timing_result.m_frequency * 0.000001, 3),
                        pretty_uint(timing_result.m_measurement_count),
                        timing_result.m_measurement_count > 1 ? "measurements" : "measurement");
            }

            write_suite_header(benchmark_suite);

            // From 1000 ticks on, the fraction is dropped, so 1234.7 is shown as 1234; smaller
            // values keep one decimal.
            const std::string ticks =
                timing_result.m_ticks >= 1000.0
                    ? pretty_uint(static_cast<std::uint64_t>(timing_result.m_ticks))
                    : pretty_scalar(timing_result.m_ticks, 1);

            m_logger.write(
                LogMessage::Info, __FILE__, TimingLine,
                "  %s: %s %s %s",
                benchmark_case.get_name(),
                ticks.c_str(),
                timing_result.m_ticks > 1.0 ? "ticks" : "tick",
                details.c_str());
        }

      private:
        // Held by reference: the logger must outlive the listener.
        Logger& m_logger;
        bool    m_suite_header_written;

        void write_suite_header(const BenchmarkSuite& benchmark_suite)
        {
            if (!m_suite_header_written)
            {
                m_logger.write(LogMessage::Info, __FILE__, SuiteHeaderLine, "%s:", benchmark_suite.get_name());
                m_suite_header_written = true;
            }
        }
    };
}

IBenchmarkListener* create_logger_benchmark_listener(Logger& logger)
{
    // The caller disposes of it through release(), after the last event, since BenchmarkResult
    // does not delete its listeners.
    return new LoggerBenchmarkListener(logger);
}

}   // namespace foundation

using namespace foundation;

TEST_SUITE(Foundation_Utility_Benchmark)
{
    TEST_CASE(TestPrettyCallRate)
    {
        // These values sit on or just past the unit bounds, where a changed comparison would show:
        // 1.0 must stay singular and 1000.0 must switch to K.
        EXPECT_EQ("1.0 call/s", pretty_callrate_helper(1.0, 1));
        EXPECT_EQ("10.0 calls/s", pretty_callrate_helper(10.0, 1));
        EXPECT_EQ("100.0 calls/s", pretty_callrate_helper(100.0, 1));
        EXPECT_EQ("1.0K calls/s", pretty_callrate_helper(1000.0, 1));
        EXPECT_EQ("10.0K calls/s", pretty_callrate_helper(10000.0, 1));
        EXPECT_EQ("10.0M calls/s", pretty_callrate_helper(10000000.0, 1));
        EXPECT_EQ("10.0G calls/s", pretty_callrate_helper(10000000000.0, 1));
        EXPECT_EQ("10.0T calls/s", pretty_callrate_helper(10000000000000.0, 1));
    }
}
