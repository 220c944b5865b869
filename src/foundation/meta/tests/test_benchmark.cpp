/*
 * Runs small benchmark suites and checks what listeners hear about them, then checks the text that
 * the logger listener prints. In the first suite a factory makes the case, BenchmarkSuite runs it,
 * and BenchmarkResult passes the events to a RecordingListener and counts executions and failures.
 * In the second suite nothing is run: a hand-made TimingResult goes straight to the listener, so
 * that the printed numbers are known beforehand.
 */
#include "foundation/meta/tests/logtestutils.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/filter/rejectallfilter.h"
#include "foundation/utility/log.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Benchmark_BenchmarkSuite)
{
    // Records every event as one line of text.
    struct RecordingListener
      : public BenchmarkListenerBase
    {
        std::vector<std::string>    m_events;
        // Value-initialized, so the fields are zero until a timing event arrives, and a check on
        // them fails cleanly if none does.
        TimingResult                m_timing_result = TimingResult();

        // Valid only for a listener made with new. The tests below keep theirs on the stack and so
        // never call this.
        void release() override { delete this; }

        void begin_suite(const BenchmarkSuite& suite) override
        {
            m_events.push_back(std::string("begin suite ") + suite.get_name());
        }

        void end_suite(const BenchmarkSuite& suite) override
        {
            m_events.push_back(std::string("end suite ") + suite.get_name());
        }

        void begin_case(const BenchmarkSuite& suite, const IBenchmarkCase& benchmark_case) override
        {
            m_events.push_back(std::string("begin case ") + benchmark_case.get_name());
        }

        void end_case(const BenchmarkSuite& suite, const IBenchmarkCase& benchmark_case) override
        {
            m_events.push_back(std::string("end case ") + benchmark_case.get_name());
        }

        void write(
            const BenchmarkSuite&   suite,
            const IBenchmarkCase&   benchmark_case,
            const char*             file,
            const std::size_t       line,
            const char*             message) override
        {
            m_events.push_back(std::string("message ") + message);
        }

        void write(
            const BenchmarkSuite&   suite,
            const IBenchmarkCase&   benchmark_case,
            const char*             file,
            const std::size_t       line,
            const TimingResult&     timing_result) override
        {
            m_events.push_back("timing");
            m_timing_result = timing_result;
        }
    };

    template <typename Case>
    struct Factory
      : public IBenchmarkCaseFactory
    {
        // The temporary Case dies on return, so this works only for cases whose get_name() returns
        // a string that outlives them, such as the literals used here.
        const char* get_name() const override { return Case().get_name(); }
        // Each call makes a new object on the heap, and the factory keeps no pointer to it.
        IBenchmarkCase* create() override { return new Case(); }
    };

    struct ThrowingCase
      : public IBenchmarkCase
    {
        const char* get_name() const override { return "Throwing"; }
        void run() override { throw std::runtime_error("boom"); }
    };

    // Each call lasts at least one millisecond, so that few calls fill 0.1 second.
    struct SleepingCase
      : public IBenchmarkCase
    {
        const char* get_name() const override { return "Sleeping"; }
        void run() override { foundation::sleep(1); }
    };

    TEST_CASE(Run_GivenFilterRejectingAllCases_ProducesNoEvent)
    {
        // Declared before the suite that is given its address, so that it is destroyed after the
        // suite. The listener likewise precedes the result it is added to.
        Factory<ThrowingCase> factory;
        BenchmarkSuite suite("Suite");
        suite.register_case(&factory);

        RecordingListener listener;
        BenchmarkResult result;
        result.add_listener(&listener);
        suite.run(RejectAllFilter(), result);

        // Not even the suite's begin and end events may appear. The case would throw if it ran, so
        // a filter that was ignored would show up as a message event too.
        EXPECT_TRUE(listener.m_events.empty());
        EXPECT_EQ(0, result.get_suite_execution_count());
    }

    TEST_CASE(Run_GivenThrowingCase_ReportsFailureAndMarksSuiteFailed)
    {
        Factory<ThrowingCase> factory;
        BenchmarkSuite suite("Suite");
        suite.register_case(&factory);

        RecordingListener listener;
        BenchmarkResult result;
        result.add_listener(&listener);
        suite.run(result);

        // The exception ends the case but not the run: the message falls between the case's begin
        // and end, and both end events still follow. Listeners can thus rely on begin and end
        // coming in pairs.
        const char* expected[] =
        {
            "begin suite Suite",
            "begin case Throwing",
            "message an unexpected exception was caught: boom",
            "end case Throwing",
            "end suite Suite"
        };

        // Stops the test on a wrong count, since the sequence check below reads five entries.
        ASSERT_EQ(5, listener.m_events.size());
        EXPECT_SEQUENCE_EQ(5, expected, listener.m_events);
        EXPECT_EQ(1, result.get_suite_execution_count());
        EXPECT_EQ(1, result.get_suite_failure_count());
        EXPECT_EQ(1, result.get_case_execution_count());
        EXPECT_EQ(1, result.get_case_failure_count());
    }

    TEST_CASE(Run_GivenSlowCase_ReportsTiming)
    {
        Factory<SleepingCase> factory;
        BenchmarkSuite suite("Suite");
        suite.register_case(&factory);

        RecordingListener listener;
        BenchmarkResult result;
        result.add_listener(&listener);
        suite.run(result);

        ASSERT_EQ(5, listener.m_events.size());
        // Events 0 and 1 open the suite and the case, and events 3 and 4 close them, so the timing
        // must be at index 2.
        EXPECT_EQ("timing", listener.m_events[2]);
        // One call takes long enough to be timed by itself, so calls need not be grouped into a
        // larger iteration count.
        EXPECT_EQ(1, listener.m_timing_result.m_iteration_count);
        EXPECT_TRUE(listener.m_timing_result.m_measurement_count >= 1);
        EXPECT_TRUE(listener.m_timing_result.m_frequency > 0.0);
        EXPECT_TRUE(listener.m_timing_result.m_ticks > 0.0);
        EXPECT_EQ(0, result.get_suite_failure_count());
    }

    TEST_CASE(Repository_GivenFilterMatchingSuiteName_RunsWholeSuite)
    {
        Factory<ThrowingCase> factory;
        BenchmarkSuite suite("Suite");
        suite.register_case(&factory);

        BenchmarkSuiteRepository repository;
        repository.register_suite(&suite);

        RecordingListener listener;
        BenchmarkResult result;
        result.add_listener(&listener);
        repository.run(result);

        EXPECT_EQ(1, result.get_suite_execution_count());
        EXPECT_EQ(1, result.get_case_failure_count());
        // The same five events as when the suite is run directly: the repository adds none of its
        // own.
        EXPECT_EQ(5, listener.m_events.size());
    }
}

TEST_SUITE(Foundation_Utility_Benchmark_LoggerBenchmarkListener)
{
    struct Case
      : public IBenchmarkCase
    {
        const char* get_name() const override { return "Case"; }
        void run() override {}
    };

    std::string print(const TimingResult& timing_result)
    {
        // The format keeps the bare message text, so the result can be compared as a whole string.
        // The listener is released inside the callback, while the logger it was created with still
        // exists.
        return log_test::logged("{message}", [&](Logger& logger)
        {
            IBenchmarkListener* listener = create_logger_benchmark_listener(logger);
            const BenchmarkSuite suite("Suite");
            const Case benchmark_case;

            listener->begin_suite(suite);
            listener->write(suite, benchmark_case, "file.cpp", 10, timing_result);
            // The line break in the message shows that each of its lines is indented separately in
            // the output.
            listener->write(suite, benchmark_case, "file.cpp", 12, "first\nsecond");
            listener->release();
        });
    }

    // Picks the timing line, which follows the "Suite:" heading. With fewer than two lines it
    // returns an empty string, so the caller's comparison fails instead of reading past the end.
    std::string second_line(const std::string& text)
    {
        std::vector<std::string> lines;
        split(text, "\n", lines);
        return lines.size() > 1 ? lines[1] : "";
    }

    TEST_CASE(Write_GivenZeroTicks_PrintsNoCallRate)
    {
        // A call rate is the frequency divided by the ticks, which has no value at zero ticks, so
        // the whole parenthesis is left out. The space after "tick" remains and is part of the
        // expected text.
        EXPECT_EQ(
            "Suite:\n"
            "  Case: 0.0 tick \n"
            "while benchmarking Suite::Case: error in file.cpp at line 12:\n"
            "    first\n"
            "    second\n",
            print(TimingResult{ 1, 1000, 2.0e9, 0.0 }));
    }

    TEST_CASE(Write_GivenOneTickAndOneMeasurement_UsesSingularWords)
    {
        // The initializer gives iterations, measurements, frequency and ticks in that order. At
        // 2.0e9 ticks per second and 1 tick per call, the rate is 2.0e9 calls per second, printed
        // as 2.000G.
        EXPECT_EQ(
            "  Case: 1.0 tick (2.000G calls/s at 2000.000 MHz, 1 measurement)",
            second_line(print(TimingResult{ 1, 1, 2.0e9, 1.0 })));
    }

    TEST_CASE(Write_GivenManyTicks_GroupsThousands)
    {
        // 2.0e9 / 2000 ticks gives 1.0e6 calls per second, printed as 1.000M. The tick count loses
        // its decimal here, where 1.0 kept it.
        EXPECT_EQ(
            "  Case: 2,000 ticks (1.000M calls/s at 2000.000 MHz, 1,000 measurements)",
            second_line(print(TimingResult{ 1, 1000, 2.0e9, 2000.0 })));
    }
}
