/*
 * Compares two ways of reordering 256 items, across item sizes, to show where one overtakes the
 * other. The base fixture holds the items and two random orders, and the derived ones add the
 * scratch memory their method needs. Each run applies both orders in turn to the same items.
 */
#include "foundation/math/permutation.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace foundation;

// Gathering into a second buffer against following cycles in place, for items of 4 to 64 bytes.
BENCHMARK_SUITE(Foundation_Math_Permutation)
{
    // An item takes 4 x N bytes, so N = 1 gives 4 bytes and N = 16 gives 64.
    template <std::size_t N>
    struct Item
    {
        std::uint32_t m_words[N];
    };

    template <std::size_t N>
    struct FixtureBase
    {
        std::size_t     m_order1[256];
        std::size_t     m_order2[256];
        Item<N>         m_items[256];

        FixtureBase()
        {
            // The fixed seed gives every fixture the same two orders, so both methods and all
            // sizes do the same moves.
            SimdMersenneTwister rng(5489);
            random_permutation(256, m_order1, rng);
            random_permutation(256, m_order2, rng);
        }
    };

    template <std::size_t N>
    struct SmallItemFixture
      : public FixtureBase<N>
    {
        Item<N>         m_temp[256];

        void reorder()
        {
            // The this-> is required: members of a base class that depends on N are not found by
            // their bare name.
            small_item_reorder(this->m_items, m_temp, this->m_order1, 256);
            small_item_reorder(this->m_items, m_temp, this->m_order2, 256);
        }
    };

    template <std::size_t N>
    struct LargeItemFixture
      : public FixtureBase<N>
    {
        std::size_t     m_tags[256];

        void reorder()
        {
            // Each pass starts from zeroed tags, so marks left by the first cannot affect the
            // second. The clearing counts in the time of this method.
            std::memset(m_tags, 0, sizeof(m_tags));
            large_item_reorder(this->m_items, m_tags, this->m_order1, 256);

            std::memset(m_tags, 0, sizeof(m_tags));
            large_item_reorder(this->m_items, m_tags, this->m_order2, 256);
        }
    };

    BENCHMARK_CASE_F(BenchmarkSmallItemReorder4Bytes, SmallItemFixture<1>)      { reorder(); }
    BENCHMARK_CASE_F(BenchmarkLargeItemReorder4Bytes, LargeItemFixture<1>)      { reorder(); }
    BENCHMARK_CASE_F(BenchmarkSmallItemReorder8Bytes, SmallItemFixture<2>)      { reorder(); }
    BENCHMARK_CASE_F(BenchmarkLargeItemReorder8Bytes, LargeItemFixture<2>)      { reorder(); }
    BENCHMARK_CASE_F(BenchmarkSmallItemReorder16Bytes, SmallItemFixture<4>)     { reorder(); }
    BENCHMARK_CASE_F(BenchmarkLargeItemReorder16Bytes, LargeItemFixture<4>)     { reorder(); }
    BENCHMARK_CASE_F(BenchmarkSmallItemReorder32Bytes, SmallItemFixture<8>)     { reorder(); }
    BENCHMARK_CASE_F(BenchmarkLargeItemReorder32Bytes, LargeItemFixture<8>)     { reorder(); }
    BENCHMARK_CASE_F(BenchmarkSmallItemReorder64Bytes, SmallItemFixture<16>)    { reorder(); }
    BENCHMARK_CASE_F(BenchmarkLargeItemReorder64Bytes, LargeItemFixture<16>)    { reorder(); }
}
