/*
 * Checks insertion, lookup and resizing of a hash table that maps 64-bit integers to floats. The
 * first suite looks up a missing key in a new table and reads back 16384 sequential keys. The
 * second pins what happens when keys share a bucket, repeat, or are present during a resize.
 */
#include "foundation/utility/containers/hashtable.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

namespace foundation_hashtable_test
{
    struct KeyHasher
    {
        std::uint64_t operator()(const std::uint64_t k) const
        {
            // Sequential keys differ in few low bits, so shifts and multiplications spread them
            // over the whole word. Unsigned arithmetic wraps modulo 2^64, so overflow here is well
            // defined.
            std::uint64_t h = (~k) + (k << 21);
            h = h ^ (h >> 24);
            h = h * 265;
            h = h ^ (h >> 14);
            h = h * 21;
            h = h ^ (h >> 28);
            h = h + (h << 31);
            return h;
        }
    };

    typedef HashTable<std::uint64_t, KeyHasher, float> HashTableType;
}

TEST_SUITE(Foundation_Utility_Containers_HashTable)
{
    using namespace foundation_hashtable_test;

    TEST_CASE(Get_TableIsEmpty_ReturnsNullptr)
    {
        HashTableType table;

        EXPECT_TRUE(table.get(42) == nullptr);
    }

    TEST_CASE(StressTest)
    {
        HashTableType table;
        // The resize has to come before the inserts because it drops stored entries.
        table.resize(16384);

        for (std::uint64_t i = 0; i < 16384; ++i)
            table.insert(i, static_cast<float>(2 * i));

        for (std::uint64_t i = 0; i < 16384; ++i)
        {
            const float* val_ptr = table.get(i);
            ASSERT_TRUE(val_ptr);
            // Values stay below 2^24, so the floats are exact and can be compared for equality.
            EXPECT_EQ(static_cast<float>(2 * i), *val_ptr);
        }
    }
}

TEST_SUITE(Foundation_Utility_Containers_HashTable_Buckets)
{
    using namespace foundation_hashtable_test;

    // Every key shares the single bucket of a one-bucket table.
    TEST_CASE(Get_GivenKeysSharingBucket_FindsEachValue)
    {
        HashTableType table;
        table.insert(1, 10.0f);
        table.insert(2, 20.0f);
        // A repeated key does not overwrite: the lookup below still gives 10, not 30.
        table.insert(1, 30.0f);

        ASSERT_TRUE(table.get(1) != nullptr);
        ASSERT_TRUE(table.get(2) != nullptr);
        EXPECT_EQ(10.0f, *table.get(1));
        EXPECT_EQ(20.0f, *table.get(2));
        EXPECT_TRUE(table.get(3) == nullptr);
    }

    TEST_CASE(Resize_GivenFilledTable_EmptiesIt)
    {
        HashTableType table;
        table.insert(1, 10.0f);
        table.resize(4);

        EXPECT_TRUE(table.get(1) == nullptr);
    }
}
