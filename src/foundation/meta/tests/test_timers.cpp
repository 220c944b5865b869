/*
 * Exercises three kinds of timers through their frequency and their readings. The x86, default
 * processor and default wallclock timers must report a non-zero number of ticks per second and
 * must not run backwards between two successive readings. The per-thread timer is read from two
 * threads at once, to show that work on one is not charged to the other.
 */
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <thread>

using namespace foundation;

TEST_SUITE(Foundation_Platform_Timers)
{
    TEST_CASE(TestX86TimerFrequency)
    {
        X86Timer timer(10);

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestX86TimerValues)
    {
        X86Timer timer(10);

        const std::uint64_t val1 = timer.read_start();
        const std::uint64_t val2 = timer.read_start();

        EXPECT_TRUE(val1 <= val2);
    }

    TEST_CASE(TestDefaultProcessorTimerFrequency)
    {
        DefaultProcessorTimer timer;

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestDefaultProcessorTimerValues)
    {
        DefaultProcessorTimer timer;

        const std::uint64_t val1 = timer.read();
        const std::uint64_t val2 = timer.read();

        EXPECT_TRUE(val1 <= val2);
    }

    TEST_CASE(TestDefaultWallclockTimerFrequency)
    {
        DefaultWallclockTimer timer;

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestDefaultWallclockTimerValues)
    {
        DefaultWallclockTimer timer;

        const std::uint64_t val1 = timer.read();
        const std::uint64_t val2 = timer.read();

        EXPECT_TRUE(val1 <= val2);
    }

    // A thread that works 30 ms of processor time while the measuring thread waits
    // for it: the waiting thread's clock hardly moves.
    TEST_CASE(ThreadProcessorTimer_CountsOnlyTheCallingThreadsWork)
    {
        const ThreadProcessorTimer timer;
        // Ticks in 30 ms: a frequency of 1,000,000,000 gives 1,000,000 * 30 = 30,000,000. A
        // frequency below 1000 would truncate to 0.
        const std::uint64_t spin = timer.frequency() / 1000 * 30;

        std::uint64_t worker_elapsed = 0;
        const std::uint64_t begin = timer.read();

        std::thread worker([&]()
        {
            // Readings are subtracted only from readings taken on the same thread, since each
            // thread has its own count.
            const std::uint64_t worker_begin = timer.read();
            while (timer.read() - worker_begin < spin) {}
            worker_elapsed = timer.read() - worker_begin;
        });
        // The join must precede the use of worker_elapsed: it makes the worker's plain write
        // visible here without a lock.
        worker.join();

        const std::uint64_t elapsed = timer.read() - begin;

        EXPECT_TRUE(worker_elapsed >= spin);
        // Starting and joining the worker costs this thread some time of its own, so the limit is
        // 15 ms and not zero.
        EXPECT_TRUE(elapsed < spin / 2);
    }
}
