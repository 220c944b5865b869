/*
 * Exercises the set-associative, LRU and dual-stage caches, their statistics, and the access cache
 * map. The caches call back into a swapper that loads and unloads elements and, for the LRU and
 * dual-stage caches, tells when the store is full. The swappers here count or record those calls,
 * so the tests can see evictions, their order and the clean-up in the destructors. Swappers are
 * declared before the cache and outlive it; where the destructor is under test, an inner scope
 * ends the cache before the results are read.
 */
#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/cache/accesscachemap.h"
#include "foundation/utility/cache/cachestatistics.h"
#include "foundation/utility/cache/dualstagecache.h"
#include "foundation/utility/cache/lrucache.h"
#include "foundation/utility/cache/sacache.h"
#include "foundation/utility/lazy.h"
#include "foundation/utility/poolallocator.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace foundation;

namespace foundation_cache_test
{
    // The identity hash lets a test choose where a key lands: with 4 lines, keys 1 and 5 share a
    // line, while 1, 2 and 3 do not.
    struct KeyHasher
    {
        std::uint64_t operator()(const std::uint64_t key) const
        {
            return key;
        }
    };

    // Never reports itself full, so an LRU cache using it evicts nothing and the count comes from
    // destruction alone. In a set-associative cache, replacing an occupied way would count too.
    struct ElementSwapperCountingUnloads
    {
        std::uint64_t m_unload_count = 0;

        void load(const std::uint64_t key, std::uint64_t& element) {}
        void unload(const std::uint64_t key, std::uint64_t& element) { ++m_unload_count; }
        bool is_full(const std::uint64_t element_count) const { return false; }
    };

    // Marks empty slots in the set-associative stages, so it must never be requested as a real
    // key. Zero would not do, since a test below asks for key 0.
    const std::uint64_t InvalidKey = ~std::uint64_t(0);
}

TEST_SUITE(Foundation_Utility_Cache_SACache)
{
    using namespace foundation_cache_test;

    TEST_CASE(Destructor_UnloadsElementsStillInCache)
    {
        KeyHasher key_hasher;
        ElementSwapperCountingUnloads swapper;

        {
            // Four lines of two ways give 8 slots, of which keys 1, 2 and 3 fill three. The
            // expected count of 3 shows that empty slots are not unloaded.
            SACache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperCountingUnloads, 4, 2> cache(
                key_hasher, swapper, InvalidKey);
            cache.get(1);
            cache.get(2);
            cache.get(3);
        }

        EXPECT_EQ(3, swapper.m_unload_count);
    }

    TEST_CASE(Get_DoesNotCallUnloadOnEmptyCacheLine)
    {
        KeyHasher key_hasher;
        ElementSwapperCountingUnloads swapper;
        SACache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperCountingUnloads, 4, 1> cache(
            key_hasher, swapper, InvalidKey);

        // The first access fills an empty way, so there is no earlier element to hand to unload().
        cache.get(0);

        EXPECT_EQ(0, swapper.m_unload_count);
    }
}

TEST_SUITE(Foundation_Utility_Cache_LRUCache)
{
    using namespace foundation_cache_test;

    TEST_CASE(Destructor_UnloadsElementsStillInCache)
    {
        KeyHasher key_hasher;
        ElementSwapperCountingUnloads swapper;

        {
            LRUCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperCountingUnloads> cache(key_hasher, swapper);
            cache.get(1);
            cache.get(2);
            cache.get(3);
        }

        EXPECT_EQ(3, swapper.m_unload_count);
    }

    // Weighs elements by key instead of counting them: key 3 takes 3000 units. unload() has to
    // subtract exactly what load() added, or the limit would drift.
    struct ElementSwapperTrackingSize
    {
        std::uint64_t m_memory_size = 0;

        void load(const std::uint64_t key, std::uint64_t& element) { m_memory_size += 1000 * key; }
        void unload(const std::uint64_t key, std::uint64_t& element) { m_memory_size -= 1000 * key; }
        bool is_full(const std::uint64_t element_count) const { return m_memory_size >= 8000; }
    };

    // A new element is loaded first; older ones are then evicted from the least recent on until
    // the swapper is no longer full or just the new one is left.
    TEST_CASE(MemoryLimitIsHonored)
    {
        KeyHasher key_hasher;
        ElementSwapperTrackingSize swapper;
        LRUCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperTrackingSize> cache(key_hasher, swapper);

        cache.get(1); ASSERT_EQ(1000, swapper.m_memory_size);
        cache.get(2); ASSERT_EQ(3000, swapper.m_memory_size);
        cache.get(3); ASSERT_EQ(6000, swapper.m_memory_size);
        // Loading 4 brings the total to 10000. Evicting 1 leaves 9000, still full, so 2 goes as
        // well and 7000 remain.
        cache.get(4); ASSERT_EQ(7000, swapper.m_memory_size);
        cache.get(5); ASSERT_EQ(5000, swapper.m_memory_size);
        cache.get(6); ASSERT_EQ(6000, swapper.m_memory_size);
        // Loading 9 gives 15000 and evicting 6 leaves 9000. That is above the limit, but the
        // element just requested is kept.
        cache.get(9); ASSERT_EQ(9000, swapper.m_memory_size);
    }
}

TEST_SUITE(Foundation_Utility_Cache_DualStageCache)
{
    using namespace foundation_cache_test;

    // Gives each element a value that follows from its key, so a mix-up between keys shows.
    // unload() zeroes the element, which makes a stale one fail the same comparison, as no test
    // here uses key 0.
    struct ElementSwapper
    {
        std::uint64_t m_capacity;

        explicit ElementSwapper(const std::uint64_t capacity) : m_capacity(capacity) {}

        void load(const std::uint64_t key, std::uint64_t& element) { element = 10 * key; }
        void unload(const std::uint64_t key, std::uint64_t& element) { element = 0; }
        // The test runs after the new element is added, so a capacity of 4 leaves 3 elements in
        // the store between calls.
        bool is_full(const std::uint64_t element_count) const { return element_count == m_capacity; }
    };

    struct IntegrityChecker
    {
        void operator()(const std::uint64_t key, const std::uint64_t element) const
        {
            // The checker is also handed empty slots, whose elements follow no rule, so these are
            // let through. It reports a mismatch by throwing and returns nothing.
            if (key != InvalidKey && element != 10 * key)
                throw Exception("cache integrity check failed");
        }
    };

    // A linear congruential generator with a fixed start, so each run draws the same keys.
    // Unsigned 32-bit overflow supplies the modulus of 2^32.
    struct LCG
    {
        std::uint32_t m_state = 0;

        std::uint32_t next()
        {
            m_state = m_state * 2147001325u + 715136305u;
            return m_state;
        }
    };

    std::uint64_t draw_key(LCG& rng)
    {
        // Scales the 32-bit state to [0, 1), then to [1, 1001) before truncation, which gives keys
        // 1 to 1000. The first state, 715136305, gives x of about 0.1665 and key 167. Neither 0
        // nor InvalidKey can come out.
        const double x = rng.next() * (1.0 / 4294967296.0);
        return static_cast<std::uint64_t>((1.0 - x) * 1 + x * 1001);
    }

    TEST_CASE(StressTest)
    {
        // With so small a store and up to 1000 different keys, most accesses evict something,
        // which puts the hand-over between the two stages under load.
        ElementSwapper swapper(4);
        KeyHasher key_hasher;
        DualStageCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapper, 128, 1> cache(
            key_hasher, swapper, InvalidKey);
        IntegrityChecker checker;

        // An empty cache must pass the check too.
        cache.check_integrity(checker);

        LCG rng;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const std::uint64_t key = draw_key(rng);
            const std::uint64_t element = cache.get(key);
            EXPECT_EQ(10 * key, element);
            cache.check_integrity(checker);
        }
    }
}

TEST_SUITE(Foundation_Utility_Cache_CacheStatistics)
{
    using namespace foundation_cache_test;

    TEST_CASE(ToString_GivenNoAccess_PrintsNotApplicable)
    {
        // No accesses would mean dividing 0 by 0, so the entry prints a placeholder in place of a
        // percentage.
        const cache_impl::CacheStatisticsEntry entry("performance", 0, 0);

        EXPECT_EQ("n/a", entry.to_string());
    }

    TEST_CASE(ToString_GivenHitsAndMisses_PrintsEfficiency)
    {
        const cache_impl::CacheStatisticsEntry entry("performance", 3, 1);

        EXPECT_EQ("efficiency 75.0%  accesses 4  hits 3  misses 1", entry.to_string());
    }

    TEST_CASE(Merge_AddsCountsAndRejectsOtherTypes)
    {
        cache_impl::CacheStatisticsEntry entry("performance", 3, 1);
        const cache_impl::CacheStatisticsEntry other("performance", 1000, 999);
        entry.merge(&other);

        // Merging adds the counts and works out the ratio again: 1003 / 2003 is 50.1%. Averaging
        // the two percentages would give about 62.5%.
        EXPECT_EQ("efficiency 50.1%  accesses 2,003  hits 1,003  misses 1,000", entry.to_string());

        const Statistics::UnsignedIntegerEntry unsigned_entry("performance", "", 1);
        EXPECT_EXCEPTION(Statistics::ExceptionTypeMismatch, { entry.merge(&unsigned_entry); });
    }

    TEST_CASE(MakeDualStageCacheStats_GivesCombinedAndPerStageEntries)
    {
        ElementSwapperCountingUnloads swapper;
        KeyHasher key_hasher;
        DualStageCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperCountingUnloads, 4, 1> cache(
            key_hasher, swapper, InvalidKey);

        cache.get(1);
        cache.get(1);
        cache.get(5);   // evicts 1 from stage 0, not from stage 1
        cache.get(1);

        // The stage-0 results are miss, hit, miss, miss. Its three misses go on to stage 1, which
        // answers miss, miss, hit. Combined hits are those of both stages, 1 + 1, while combined
        // misses are the 2 that got past stage 1.
        EXPECT_EQ(
            "  combined                      efficiency 50.0%  accesses 4  hits 2  misses 2\n"
            "  stage-0                       efficiency 25.0%  accesses 4  hits 1  misses 3\n"
            "  stage-1                       efficiency 33.3%  accesses 3  hits 1  misses 2",
            make_dual_stage_cache_stats(cache).to_string());
    }
}

TEST_SUITE(Foundation_Utility_Cache_AccessCacheMap)
{
    struct Object
    {
        int m_value;
    };

    struct ObjectFactory
      : public ILazyFactory<Object>
    {
        // Refers to a counter in the test, because the factory itself is handed over to the Lazy
        // object and cannot be read afterwards.
        int& m_creation_count;

        explicit ObjectFactory(int& creation_count) : m_creation_count(creation_count) {}

        std::unique_ptr<Object> create() override
        {
            ++m_creation_count;
            return std::unique_ptr<Object>(new Object{ 42 });
        }
    };

    TEST_CASE(Get_ResolvesIdentifiersThroughMap)
    {
        int creation_count = 0;
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new ObjectFactory(creation_count)));

        std::map<std::uint64_t, Lazy<Object>*> map;
        map[7] = &lazy;

        {
            // The inner scope ends the cache before the Lazy object and the map it refers to.
            AccessCacheMap<std::map<std::uint64_t, Lazy<Object>*>, 128, 2> cache(map);

            ASSERT_TRUE(cache.get(7) != nullptr);
            EXPECT_EQ(42, cache.get(7)->m_value);
            // A key that the map lacks gives a null pointer, so callers must test the result
            // before using it.
            EXPECT_TRUE(cache.get(8) == nullptr);
        }

        // Both accesses to key 7 were served by one created object.
        EXPECT_EQ(1, creation_count);
    }
}

TEST_SUITE(Foundation_Utility_Cache_SACacheReplacement)
{
    using namespace foundation_cache_test;

    // Records the keys it loads and unloads.
    struct RecordingSwapper
    {
        std::vector<std::uint64_t> m_loads;
        std::vector<std::uint64_t> m_unloads;

        void load(const std::uint64_t key, std::uint64_t& element) { m_loads.push_back(key); element = 10 * key; }
        void unload(const std::uint64_t key, std::uint64_t& element) { m_unloads.push_back(key); }
    };

    // All keys share line 0 of a one-line cache.
    TEST_CASE(Get_GivenFourWays_ReplacesLeastRecentlyUsedWay)
    {
        KeyHasher key_hasher;
        RecordingSwapper swapper;
        SACache<std::uint64_t, KeyHasher, std::uint64_t, RecordingSwapper, 1, 4> cache(
            key_hasher, swapper, InvalidKey);

        cache.get(1);
        cache.get(2);
        cache.get(3);
        cache.get(4);
        // This hit makes 1 the most recent key, which leaves 2 as the oldest when 5 needs a way.
        // Replacing in order of loading would have dropped 1.
        cache.get(1);
        EXPECT_TRUE(swapper.m_unloads.empty());

        EXPECT_EQ(50, cache.get(5));
        ASSERT_EQ(1, swapper.m_unloads.size());
        EXPECT_EQ(2, swapper.m_unloads[0]);
        EXPECT_EQ(1, cache.get_hit_count());
        EXPECT_EQ(5, cache.get_miss_count());
    }

    TEST_CASE(Get_GivenTwoWays_ReplacesWayNotUsedByPreviousAccess)
    {
        KeyHasher key_hasher;
        RecordingSwapper swapper;
        SACache<std::uint64_t, KeyHasher, std::uint64_t, RecordingSwapper, 1, 2> cache(
            key_hasher, swapper, InvalidKey);

        cache.get(1);
        cache.get(2);
        cache.get(1);
        // The access before this one used the way of key 1, so the other way, holding 2, is
        // replaced.
        cache.get(3);

        ASSERT_EQ(1, swapper.m_unloads.size());
        EXPECT_EQ(2, swapper.m_unloads[0]);
    }

    // Fails to load the key 99.
    struct ThrowingSwapper
      : public RecordingSwapper
    {
        // Hides the base version rather than overriding it. That works because the cache is
        // instantiated with ThrowingSwapper itself. The throw comes before anything is recorded,
        // so 99 never appears in m_loads.
        void load(const std::uint64_t key, std::uint64_t& element)
        {
            if (key == 99)
                throw Exception("cannot load");
            RecordingSwapper::load(key, element);
        }
    };

    TEST_CASE(Get_GivenLoadThatThrows_LeavesTheReplacedWayEmpty)
    {
        KeyHasher key_hasher;
        ThrowingSwapper swapper;

        {
            SACache<std::uint64_t, KeyHasher, std::uint64_t, ThrowingSwapper, 1, 1> cache(
                key_hasher, swapper, InvalidKey);

            cache.get(1);
            // With a single slot, key 1 is unloaded to make room before the load of 99 throws.
            EXPECT_EXCEPTION(Exception, { cache.get(99); });

            // The key unloaded for the failed load is no longer in the cache.
            EXPECT_EQ(10, cache.get(1));
            EXPECT_EQ(0, cache.get_hit_count());
        }

        // Key 1 is loaded twice, before and after the failure. It is unloaded once to make room
        // for 99 and once by the destructor; the empty slot left by the failure adds no unload.
        const std::vector<std::uint64_t> expected_loads = { 1, 1 };
        const std::vector<std::uint64_t> expected_unloads = { 1, 1 };
        EXPECT_EQ(expected_loads, swapper.m_loads);
        EXPECT_EQ(expected_unloads, swapper.m_unloads);
    }
}

TEST_SUITE(Foundation_Utility_Cache_LRUCacheRecency)
{
    using namespace foundation_cache_test;

    struct ElementSwapperFullAtFive
    {
        std::vector<std::uint64_t> m_unloads;

        void load(const std::uint64_t key, std::uint64_t& element) { element = key; }
        void unload(const std::uint64_t key, std::uint64_t& element) { m_unloads.push_back(key); }
        bool is_full(const std::uint64_t element_count) const { return element_count == 5; }
    };

    TEST_CASE(Get_GivenHit_MovesLineToFront)
    {
        KeyHasher key_hasher;
        ElementSwapperFullAtFive swapper;

        {
            LRUCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapperFullAtFive, PoolAllocator<void, 256>> cache(
                key_hasher, swapper);

            for (std::uint64_t key = 1; key <= 5; ++key)
                cache.get(key);

            // The fifth load reaches the limit, so 1 is evicted and four lines stay: 5, 4, 3, 2
            // from newest to oldest.
            ASSERT_EQ(1, swapper.m_unloads.size());
            EXPECT_EQ(1, swapper.m_unloads[0]);

            EXPECT_EQ(2, cache.get(2));
            EXPECT_EQ(1, cache.get_hit_count());

            // The hit on 2 changed the order to 2, 5, 4, 3, so adding 6 pushes out 3. Without that
            // move, 2 would have been evicted.
            cache.get(6);
            ASSERT_EQ(2, swapper.m_unloads.size());
            EXPECT_EQ(3, swapper.m_unloads[1]);
            EXPECT_EQ(6, cache.get_miss_count());
        }

        // The destructor unloads the rest, most recent first.
        const std::uint64_t expected[] = { 1, 3, 6, 2, 5, 4 };
        ASSERT_EQ(6, swapper.m_unloads.size());
        EXPECT_ARRAY_EQ(expected, swapper.m_unloads);
    }
}

TEST_SUITE(Foundation_Utility_Cache_LRUCacheSwapping)
{
    using namespace foundation_cache_test;

    // Elements that can be neither copied nor moved, whose unload refuses pinned keys;
    // full from two elements on.
    struct PinningSwapper
    {
        std::set<std::uint64_t>     m_pinned;
        // Records each key offered for eviction, including those refused.
        std::vector<std::uint64_t>  m_offers;
        // Counts loaded elements minus accepted unloads. It can pass 2 when pinned lines pile up,
        // which is why is_full() compares with >= and not ==.
        std::uint64_t               m_size = 0;
        // The default is a key that no test requests, so loads throw just where a test sets this.
        std::uint64_t               m_throwing_key = ~std::uint64_t(0);

        void load(const std::uint64_t key, std::atomic<std::uint64_t>& element)
        {
            // Throwing before the element and the size are touched keeps the swapper's count right
            // after a failed load.
            if (key == m_throwing_key)
                throw Exception("cannot load");

            element = key;
            ++m_size;
        }

        bool unload(const std::uint64_t key, std::atomic<std::uint64_t>& element)
        {
            m_offers.push_back(key);

            if (m_pinned.count(key) > 0)
                return false;

            --m_size;
            return true;
        }

        bool is_full(const std::uint64_t element_count) const { return m_size >= 2; }
    };

    typedef LRUCache<std::uint64_t, KeyHasher, std::atomic<std::uint64_t>, PinningSwapper> PinningCache;

    TEST_CASE(Get_GivenRefusedLines_PassesOverThemTowardsTheNewestAndNeverOffersTheNewLine)
    {
        struct Step
        {
            std::uint64_t               m_key;
            std::vector<std::uint64_t>  m_offers;       // lines offered by this get
            std::uint64_t               m_size;         // lines kept afterwards
        };

        // Keys 1 and 3 are pinned. For key 5 the store grows to 4 elements; 1 and 3 refuse, 4
        // accepts, and 3 elements remain.
        const Step steps[] =
        {
            { 1, {}, 1 },
            { 2, { 1 }, 2 },            // 1 is pinned and 2 is new: the store stays full
            { 3, { 1, 2 }, 2 },         // 2 goes, which leaves the cache no longer full
            { 4, { 1, 3 }, 3 },         // every older line is pinned: above capacity
            { 5, { 1, 3, 4 }, 3 }
        };

        KeyHasher key_hasher;
        PinningSwapper swapper;
        swapper.m_pinned = { 1, 3 };

        PinningCache cache(key_hasher, swapper);

        for (const Step& step : steps)
        {
            // Cleared at each step so that the comparison sees the offers of a single get().
            swapper.m_offers.clear();
            const std::atomic<std::uint64_t>& element = cache.get(step.m_key);

            EXPECT_EQ(step.m_key, element.load());
            EXPECT_EQ(step.m_offers, swapper.m_offers);
            EXPECT_EQ(step.m_size, swapper.m_size);
        }

        // Refused lines keep their elements in place.
        const std::atomic<std::uint64_t>* pinned = &cache.get(1);
        EXPECT_EQ(1, cache.get_hit_count());
        // The address must not change when a line is reused, since callers hold references to the
        // element.
        EXPECT_EQ(pinned, &cache.get(1));

        // clear() drops every line, refused or not.
        swapper.m_offers.clear();
        cache.clear();
        // The hit on 1 put it at the front, so the lines are offered newest first: 1, 5, 3.
        EXPECT_EQ((std::vector<std::uint64_t>{ 1, 5, 3 }), swapper.m_offers);
        cache.get(1);
        // Five misses from the steps plus this one: clear() removed the pinned key 1 as well, but
        // did not reset the counter.
        EXPECT_EQ(6, cache.get_miss_count());
    }

    TEST_CASE(Get_GivenThrowingLoad_LeavesTheCacheAsItWas)
    {
        KeyHasher key_hasher;
        PinningSwapper swapper;
        swapper.m_throwing_key = 7;

        {
            PinningCache cache(key_hasher, swapper);
            cache.get(1);

            EXPECT_EXCEPTION(Exception, cache.get(7));
            // The second attempt must throw again; had the first left an entry for key 7, this
            // get() would have found it.
            EXPECT_EXCEPTION(Exception, cache.get(7));
            EXPECT_EQ(3, cache.get_miss_count());

            EXPECT_EQ(1, cache.get(1).load());
            EXPECT_EQ(1, cache.get_hit_count());
            // Emptied just before the cache ends, so what follows comes from the destructor alone.
            swapper.m_offers.clear();
        }

        // Only the loaded line is unloaded.
        EXPECT_EQ(std::vector<std::uint64_t>{ 1 }, swapper.m_offers);
    }
}

TEST_SUITE(Foundation_Utility_Cache_DualStageCacheEviction)
{
    using namespace foundation_cache_test;

    using TestSuiteFoundation_Utility_Cache_DualStageCache::ElementSwapper;
    using TestSuiteFoundation_Utility_Cache_DualStageCache::LCG;
    using TestSuiteFoundation_Utility_Cache_DualStageCache::draw_key;

    // Pins the generator and the scaling together; a change to either alters the keys that
    // StressTest runs on.
    TEST_CASE(DrawKey_GivesPublishedFirstKeys)
    {
        LCG rng;
        const std::uint64_t expected[] = { 167, 164, 834, 877, 657 };
        std::uint64_t received[5];
        for (std::uint64_t& key : received)
            key = draw_key(rng);

        EXPECT_ARRAY_EQ(expected, received);
    }

    // A stage-1 eviction also empties stage 0, so the key is loaded again.
    TEST_CASE(Get_AfterStageOneEviction_LoadsKeyAgain)
    {
        // A capacity of 3 keeps two elements, as the third load already triggers an eviction. The
        // keys fall on different stage-0 lines, so they never push each other out there.
        ElementSwapper swapper(3);
        KeyHasher key_hasher;
        DualStageCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapper, 128, 2> cache(
            key_hasher, swapper, InvalidKey);

        cache.get(1);
        cache.get(2);
        cache.get(3);                   // stage 1 evicts 1
        EXPECT_EQ(10, cache.get(1));    // and now 2

        EXPECT_EQ(0, cache.get_stage0_hit_count());
        EXPECT_EQ(4, cache.get_stage0_miss_count());
        EXPECT_EQ(4, cache.get_stage1_miss_count());

        EXPECT_EQ(20, cache.get(2));    // evicts 3
        EXPECT_EQ(5, cache.get_stage1_miss_count());

        EXPECT_EQ(10, cache.get(1));
        // Key 1 survived the last eviction in both stages, so this access is the first to be
        // answered by stage 0.
        EXPECT_EQ(1, cache.get_stage0_hit_count());
    }

    TEST_CASE(CheckIntegrity_GivenCheckerReturningFalse_Throws)
    {
        ElementSwapper swapper(4);
        KeyHasher key_hasher;
        DualStageCache<std::uint64_t, KeyHasher, std::uint64_t, ElementSwapper, 128, 1> cache(
            key_hasher, swapper, InvalidKey);
        cache.get(1);

        // Rejects by its return value instead of throwing; check_integrity() has to accept both
        // kinds of checker and turn a false result into an exception.
        struct RejectingChecker
        {
            bool operator()(const std::uint64_t key, const std::uint64_t element) const { return false; }
        };

        RejectingChecker checker;

        EXPECT_EXCEPTION(Exception, { cache.check_integrity(checker); });
    }
}
