/*
 * Checks a counter that hands out samples from a budget fixed at construction. A reserve gets as
 * much of its request as the budget still holds, down to zero, and the count read back is what has
 * been granted since construction or the last clear. This has to hold when several threads reserve
 * at once, too.
 */
#include "renderer/kernel/rendering/progressive/samplecounter.h"

#include "foundation/utility/test.h"

#include <cstdint>
#include <thread>
#include <vector>

TEST_SUITE(Renderer_Kernel_Rendering_Progressive_SampleCounter)
{
    using namespace renderer;

    TEST_CASE(Constructor_InitializesSampleCountToZero)
    {
        SampleCounter sample_counter(3);

        EXPECT_EQ(0, sample_counter.read());
    }

    TEST_CASE(Clear_GivenThatOneSampleWasReserved_ResetSampleCountToZero)
    {
        SampleCounter sample_counter(3);
        sample_counter.reserve(1);

        sample_counter.clear();

        EXPECT_EQ(0, sample_counter.read());
    }

    TEST_CASE(Reserve_ReserveOneGivenMaxSampleCountIsZero_ReturnsZero)
    {
        SampleCounter sample_counter(0);

        EXPECT_EQ(0, sample_counter.reserve(1));
    }

    TEST_CASE(Reserve_ReserveOneGivenMaxSampleCountIsThree_ReturnsOne)
    {
        SampleCounter sample_counter(3);

        EXPECT_EQ(1, sample_counter.reserve(1));
    }

    TEST_CASE(Reserve_ReserveThreeGivenMaxSampleCountIsOne_ReturnsOne)
    {
        SampleCounter sample_counter(1);

        EXPECT_EQ(1, sample_counter.reserve(3));
    }

    TEST_CASE(Reserve_ReserveThreeAfterReserveThreeGivenMaxSampleCountIsOne_ReturnsZero)
    {
        SampleCounter sample_counter(1);
        sample_counter.reserve(3);

        EXPECT_EQ(0, sample_counter.reserve(3));
    }

    TEST_CASE(Reserve_FromManyThreadsAtOnce_GrantsExactlyTheBudgetInTotal)
    {
        // 100003 = 14286 x 7 + 1, so requests of 7 don't divide the budget evenly and one of them
        // is granted the single sample left over.
        SampleCounter sample_counter(100003);
        std::vector<std::uint64_t> granted(8, 0);
        std::vector<std::thread> threads;

        for (std::size_t i = 0; i < granted.size(); ++i)
        {
            threads.emplace_back([&sample_counter, &granted, i]()
            {
                // Ends at the first grant of 0. Each thread writes only its own slot of a vector
                // that isn't resized, so no lock is needed.
                while (const std::uint64_t n = sample_counter.reserve(7))
                    granted[i] += n;
            });
        }

        for (std::thread& thread : threads)
            thread.join();

        std::uint64_t total = 0;
        for (const std::uint64_t n : granted)
            total += n;

        EXPECT_EQ(100003, total);
        EXPECT_EQ(100003, sample_counter.read());
    }
}
