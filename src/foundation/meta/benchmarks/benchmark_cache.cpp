/*
 * Times lookups in an LRU cache at three capacities against one fixed sequence of keys. A miss
 * goes through MyElementSwapper, which makes the element from its key, so the sum of the elements
 * depends on the keys and not on the hit rate. The cache lives in the fixture and outlasts a call,
 * while the generator restarts in each one. The test suite runs the benchmark cases directly and
 * compares their line counts, sums and hit counts.
 */
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/lcg.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/cache/lrucache.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

// Lookups of 1000 keys spread over 0 to 99: the capacity sets the hit rate.
BENCHMARK_SUITE(Foundation_Utility_Cache_LRUCache)
{
    template <std::uint64_t N>
    struct Fixture
    {
        struct MyKeyHasher
        {
            std::uint64_t operator()(const std::uint64_t key) const
            {
                // The key serves as its own hash, which keeps hashing out of the measured cost.
                return key;
            }
        };

        struct MyElementSwapper
        {
            void load(const std::uint64_t key, int& element) const
            {
                element = static_cast<int>(key);
            }

            void unload(const std::uint64_t key, int& element) const
            {
            }

            bool is_full(const std::uint64_t element_count) const
            {
                return element_count == N;
            }
        };

        typedef LRUCache<std::uint64_t, MyKeyHasher, int, MyElementSwapper> CacheType;

        // The hasher and the swapper have to be declared before m_cache: members are constructed
        // in declaration order, and the cache's constructor is given both.
        MyKeyHasher         m_key_hasher;
        MyElementSwapper    m_element_swapper;
        CacheType           m_cache;
        int                 m_sum;

        Fixture()
          : m_cache(m_key_hasher, m_element_swapper)
          , m_sum(0)
        {
        }

        // The same key sequence at every call; the cache stays warm from call to call.
        void look_up_keys()
        {
            // Restarting the sum makes it the same after any number of calls; the test relies on
            // this when it compares one run with two.
            m_sum = 0;

            LCG rng;

            for (std::size_t i = 0; i < 1000; ++i)
            {
                const double u = rand_double2(rng);
                // The cast drops the fraction, so u = 0.257 gives 25.7 and key 25.
                const std::uint64_t key = static_cast<std::int32_t>((1.0 - u) * 0.0 + u * 100.0);
                m_sum += m_cache.get(key);
            }
        }
    };

    BENCHMARK_CASE_F(LowHitRate, Fixture<5>)
    {
        look_up_keys();
    }

    BENCHMARK_CASE_F(MediumHitRate, Fixture<50>)
    {
        look_up_keys();
    }

    BENCHMARK_CASE_F(HighHitRate, Fixture<95>)
    {
        look_up_keys();
    }
}

TEST_SUITE(Foundation_Utility_Cache_LRUCache_BenchmarkFixture)
{
    using namespace BenchmarkSuiteFoundation_Utility_Cache_LRUCache;

    struct LineCounter
    {
        std::size_t m_count = 0;

        void operator()(const std::uint64_t key, const int element)
        {
            ++m_count;
        }
    };

    template <typename Case>
    std::size_t count_lines(const Case& c)
    {
        LineCounter counter;
        // The count is read from this very object afterwards, so for_each() has to work on it and
        // not on a copy.
        c.m_cache.for_each(counter);
        return counter.m_count;
    }

    // The cache is full at N lines, so a lookup leaves at most N - 1 of them.
    TEST_CASE(Lookups_KeepOneLineLessThanTheCapacity_WhateverTheHitRate)
    {
        BenchmarkCaseLowHitRate low;
        BenchmarkCaseHighHitRate high;

        low.run();
        high.run();
        high.run();

        EXPECT_EQ(4u, count_lines(low));
        EXPECT_EQ(94u, count_lines(high));
        EXPECT_EQ(low.m_sum, high.m_sum);
        // The high case ran twice, so half its hit count is its average per run, to be compared
        // with the single run of the low case.
        EXPECT_TRUE(low.m_cache.get_hit_count() < high.m_cache.get_hit_count() / 2);
    }
}
