#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/test.h"

#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Job_ParallelLoop)
{
    TEST_CASE(Run_CallsEveryIterationOnce)
    {
        for (const std::size_t thread_count : { 0, 1, 3, 15 })
        {
            Logger logger;
            ParallelLoop loop(logger, thread_count);
            EXPECT_EQ(thread_count > 1 ? thread_count : 1, loop.get_thread_count());

            for (const std::size_t count : { 0, 1, 1000 })
            {
                std::vector<std::atomic<int>> calls(count);
                for (std::atomic<int>& c : calls)
                    c.store(0);

                loop.run(count, [&calls](const std::size_t i) { ++calls[i]; });

                for (const std::atomic<int>& c : calls)
                    EXPECT_EQ(1, c.load());
            }
        }
    }

    TEST_CASE(Run_RethrowsTheFirstFailureAndStaysUsable)
    {
        Logger logger;
        ParallelLoop loop(logger, 4);

        EXPECT_EXCEPTION(std::runtime_error,
        {
            loop.run(100, [](const std::size_t i)
            {
                if (i % 10 == 3)
                    throw std::runtime_error("failed");
            });
        });

        std::atomic<std::size_t> sum(0);
        loop.run(100, [&sum](const std::size_t i) { sum += i; });
        EXPECT_EQ(4950u, sum.load());
    }

    TEST_CASE(Run_GivesEveryIterationTheFloatingPointStateOfTheCaller)
    {
        Logger logger;
        ParallelLoop loop(logger, 4);

        // The workers of a job manager flush denormals to zero; the caller here does not.
        const unsigned int csr = _mm_getcsr();
        std::vector<unsigned int> seen(64, 0);
        std::atomic<int> other_threads(0);
        const std::thread::id caller = std::this_thread::get_id();

        // No iteration returns before two threads have run one, so that workers run some
        // however late they wake; should none come, the iterations give up at the deadline
        // and the count of other threads below fails.
        std::mutex mutex;
        std::condition_variable joined;
        std::set<std::thread::id> threads;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

        loop.run(seen.size(), [&](const std::size_t i)
        {
            seen[i] = _mm_getcsr();
            if (std::this_thread::get_id() != caller)
                ++other_threads;

            std::unique_lock<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            joined.notify_all();
            joined.wait_until(lock, deadline, [&threads]() { return threads.size() >= 2; });
        });

        EXPECT_GT(0, other_threads.load());
        for (const unsigned int s : seen)
            EXPECT_EQ(csr, s);
    }

    // The pages past the items are written to, the items are not; nothing is added.
    TEST_CASE(ReserveTouched_KeepsTheItemsAndReservesTheRoom)
    {
        Logger logger;
        ParallelLoop loop(logger, 4);

        for (const std::size_t count : { std::size_t(2), std::size_t(3000000) })
        {
            std::vector<float> values(3000, 1.0f);
            reserve_touched(values, count, loop);

            EXPECT_EQ(3000, values.size());
            EXPECT_TRUE(count <= values.capacity());
            for (const float v : values)
                ASSERT_EQ(1.0f, v);
        }
    }
}
