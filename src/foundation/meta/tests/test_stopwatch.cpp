/*
 * Checks the tick arithmetic of the Stopwatch template by driving it with hand-moved timers, so
 * each expected value is exact and no real time passes. A case sets the timer through get_timer(),
 * calls start, pause, resume, clear or measure, then compares get_ticks(), which reflects the last
 * measure rather than the timer's current value. The first suite covers the running, paused and
 * cleared states; the second covers a backward reading and the removal of measuring overhead.
 */
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

namespace foundation_stopwatch_test
{
    // A timer that only the cases move; reading it costs nothing.
    struct FakeTimer
    {
        std::uint64_t m_value = 0;

        // One tick per second makes get_seconds() numerically equal to get_ticks(), so the same
        // figure can be expected from both.
        std::uint64_t frequency() const { return 1; }
        std::uint64_t read() const { return m_value; }
    };

    typedef Stopwatch<FakeTimer> FakeStopwatch;
}

TEST_SUITE(Foundation_Utility_Stopwatch)
{
    using namespace foundation_stopwatch_test;

    TEST_CASE(TestUnstartedStopwatch)
    {
        FakeStopwatch sw;

        EXPECT_EQ(0, sw.get_ticks());
    }

    TEST_CASE(TestMeasureStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        EXPECT_EQ(0, sw.get_ticks());

        sw.get_timer().m_value = 1000;
        sw.measure();
        EXPECT_EQ(1000, sw.get_ticks());
        EXPECT_EQ(1000.0, sw.get_seconds());

        // Measuring does not move the start reading: the result is 1400 - 0, not the 400 ticks
        // since the previous measure.
        sw.get_timer().m_value = 1400;
        sw.measure();
        EXPECT_EQ(1400, sw.get_ticks());
        EXPECT_EQ(1400.0, sw.get_seconds());
    }

    TEST_CASE(TestMeasureRestartedStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 400;
        sw.measure();
        EXPECT_EQ(400, sw.get_ticks());

        // Starting again takes 400 as the new origin and drops the old result, so the timer at
        // 1000 yields 600 ticks.
        sw.start();
        EXPECT_EQ(0, sw.get_ticks());

        sw.get_timer().m_value += 600;
        sw.measure();
        EXPECT_EQ(600, sw.get_ticks());
        EXPECT_EQ(1000, sw.get_timer().read());

        sw.get_timer().m_value += 600;
        sw.measure();
        EXPECT_EQ(1200, sw.get_ticks());

        sw.start();
        EXPECT_EQ(0, sw.get_ticks());

        sw.get_timer().m_value += 100;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());
    }

    TEST_CASE(TestMeasureClearedStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 400;
        sw.measure();
        EXPECT_EQ(400, sw.get_ticks());

        sw.clear();
        EXPECT_EQ(0, sw.get_ticks());

        // Clearing keeps the start reading.
        sw.get_timer().m_value = 600;
        // The origin is still 0, so this gives 600 rather than the 200 ticks elapsed since the
        // clear.
        sw.measure();
        EXPECT_EQ(600, sw.get_ticks());
        EXPECT_EQ(600.0, sw.get_seconds());
    }

    TEST_CASE(TestMeasureClearedPausedStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 50;
        sw.clear();
        EXPECT_EQ(0, sw.get_ticks());

        sw.get_timer().m_value = 100;
        // Pausing banks 100 - 0 ticks, because the clear at 50 left the origin at 0. Measuring at
        // 300 must then still report 100.
        sw.pause();
        sw.get_timer().m_value = 300;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        sw.resume();
        EXPECT_EQ(100, sw.get_ticks());

        // The banked 100 plus 350 - 300 since the resume gives 150.
        sw.get_timer().m_value = 350;
        sw.measure();
        EXPECT_EQ(150, sw.get_ticks());

        // Clearing also discards the 100 ticks banked by the pause; otherwise the next measure
        // would give 150 again.
        sw.clear();
        EXPECT_EQ(0, sw.get_ticks());

        // Counted from the resume at 300.
        sw.measure();
        EXPECT_EQ(50, sw.get_ticks());
    }

    TEST_CASE(TestMeasurePausedStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 100;
        sw.pause();
        sw.get_timer().m_value = 300;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        // Resuming at 300 moves the origin there, so the 200 ticks spent paused are never counted
        // and an immediate measure adds nothing.
        sw.resume();
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        sw.get_timer().m_value = 350;
        sw.measure();
        EXPECT_EQ(150, sw.get_ticks());

        sw.pause();
        sw.get_timer().m_value = 500;
        sw.measure();
        EXPECT_EQ(150, sw.get_ticks());
        EXPECT_EQ(150.0, sw.get_seconds());
    }

    TEST_CASE(TestMultipleMeasureOnRunningStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 100;
        sw.measure();
        sw.get_timer().m_value = 250;
        sw.measure();

        EXPECT_EQ(250, sw.get_ticks());
    }

    TEST_CASE(TestMultipleMeasureOnPausedStopwatch)
    {
        FakeStopwatch sw;
        sw.start();
        sw.get_timer().m_value = 100;
        sw.pause();

        sw.get_timer().m_value = 200;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        sw.get_timer().m_value = 300;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        sw.get_timer().m_value = 400;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());

        sw.resume();
        sw.get_timer().m_value = 450;
        sw.measure();
        EXPECT_EQ(150, sw.get_ticks());
        // Measuring twice at the same reading must not add the 50 running ticks a second time.
        sw.measure();
        EXPECT_EQ(150, sw.get_ticks());
    }
}

TEST_SUITE(Foundation_Utility_Stopwatch_Overhead)
{
    using namespace foundation_stopwatch_test;

    // A timer whose every reading advances by 5 ticks: a start followed at once
    // by a measure costs 5 ticks, which the calibrated overhead removes.
    struct SteppingTimer
    {
        // Mutable because read() is const yet has to advance the value.
        mutable std::uint64_t m_value = 0;

        std::uint64_t frequency() const { return 1; }
        std::uint64_t read() const { return m_value += 5; }
    };

    TEST_CASE(Measure_GivenReadingEarlierThanStart_ReturnsZero)
    {
        FakeStopwatch sw;
        sw.get_timer().m_value = 1000;
        sw.start();
        // The readings are unsigned, so a plain 900 - 1000 would wrap to a huge count; the
        // expected result is zero instead.
        sw.get_timer().m_value = 900;
        sw.measure();

        EXPECT_EQ(0, sw.get_ticks());
    }

    TEST_CASE(GetTicks_SubtractsCalibratedOverhead)
    {
        Stopwatch<SteppingTimer> sw(3);
        sw.start();
        sw.measure();
        EXPECT_EQ(0, sw.get_ticks());

        sw.start();
        // Added to the current value, since earlier readings have already advanced the timer. The
        // measure's own reading adds 5 more, so the raw difference is 105 and subtracting the
        // overhead of 5 leaves 100.
        sw.get_timer().m_value += 100;
        sw.measure();
        EXPECT_EQ(100, sw.get_ticks());
    }
}
