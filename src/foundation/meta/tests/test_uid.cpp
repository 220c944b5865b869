/*
 * Checks that new_guid hands out consecutive, non-zero ids without repeats across threads, that
 * Identifiable objects get rising uids, and that Versionable counts its bumps.
 */
#include "foundation/utility/test.h"
#include "foundation/utility/uid.h"
#include "foundation/utility/versionable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_UID)
{
    TEST_CASE(NewGuid_ReturnsConsecutiveValues)
    {
        const std::uint64_t first = new_guid();
        const std::uint64_t second = new_guid();

        // Holds only while nothing else draws an id between the two calls.
        EXPECT_EQ(first + 1, second);
    }

    TEST_CASE(NewGuid_NeverReturnsZero)
    {
        EXPECT_NEQ(0, new_guid());
    }

    TEST_CASE(NewGuid_CalledFromManyThreads_NeverReturnsDuplicates)
    {
        const std::size_t ThreadCount = 4;
        const std::size_t IdsPerThread = 10000;

        // The outer vector has its full size before the threads start and is not resized while
        // they run, so each thread can fill its own inner vector without a lock.
        std::vector<std::vector<std::uint64_t>> ids(ThreadCount);
        std::vector<std::thread> threads;

        for (std::size_t i = 0; i < ThreadCount; ++i)
        {
            // The index is captured by value because the loop goes on changing it while earlier
            // threads run.
            threads.emplace_back(
                [&ids, i, IdsPerThread]()
                {
                    ids[i].reserve(IdsPerThread);
                    for (std::size_t j = 0; j < IdsPerThread; ++j)
                        ids[i].push_back(new_guid());
                });
        }

        // The ids may be read only after the joins; destroying a std::thread that is still
        // joinable would end the program.
        for (std::thread& thread : threads)
            thread.join();

        std::vector<std::uint64_t> all;
        for (const std::vector<std::uint64_t>& thread_ids : ids)
            all.insert(all.end(), thread_ids.begin(), thread_ids.end());

        // adjacent_find compares neighbours only, so equal ids must first be brought side by side.
        std::sort(all.begin(), all.end());

        EXPECT_EQ(ThreadCount * IdsPerThread, all.size());
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
    }

    TEST_CASE(Identifiable_DrawsIncreasingUidsAtConstruction)
    {
        struct Object : public Identifiable {};

        const Object first;
        const Object second;

        // EXPECT_LT takes the bound first: this requires the uid of first to be below that of
        // second.
        EXPECT_LT(second.get_uid(), first.get_uid());
        EXPECT_NEQ(0, first.get_uid());
    }

    TEST_CASE(Versionable_StartsAtZeroAndCountsBumps)
    {
        struct Object : public Versionable {};

        Object object;
        EXPECT_EQ(0, object.get_version_id());

        object.bump_version_id();
        object.bump_version_id();

        EXPECT_EQ(2, object.get_version_id());
    }
}
