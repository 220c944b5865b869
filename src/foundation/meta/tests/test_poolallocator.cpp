/*
 * Checks the pool allocator as a standard allocator, through comparison, rebinding and use in a
 * list, and then the way its pools hand out slots. Pools are reached through a shared instance per
 * item size and page size, so allocations in one case can affect another that uses the same
 * parameters. For that reason the layout case works on a pool of its own.
 */
#include "foundation/utility/poolallocator.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <list>
#include <memory>

using namespace foundation;

TEST_SUITE(Foundation_Utility_PoolAllocator)
{
    TEST_CASE(IdenticalAllocatorsAreEqual)
    {
        PoolAllocator<int, 128> a1;
        PoolAllocator<int, 128> a2;

        EXPECT_TRUE(a1 == a2);
        EXPECT_FALSE(a1 != a2);
    }

    TEST_CASE(AllocatorsWithDifferentValueTypesAreNotEqual)
    {
        PoolAllocator<int, 128> a1;
        PoolAllocator<float, 256> a2;

        EXPECT_FALSE(a1 == a2);
        EXPECT_TRUE(a1 != a2);
    }

    TEST_CASE(AllocatorsWithDifferentPageSizesAreNotEqual)
    {
        PoolAllocator<int, 128> a1;
        PoolAllocator<int, 256> a2;

        EXPECT_FALSE(a1 == a2);
        EXPECT_TRUE(a1 != a2);
    }

    // A fallback allocator that differs from std::allocator in type alone. It declares its own
    // rebind because an inherited one could lead back to std::allocator, and the converting
    // constructor lets a rebound copy be made from another value type.
    template <typename T>
    struct OtherAllocator
      : public std::allocator<T>
    {
        template <typename U> struct rebind { typedef OtherAllocator<U> other; };

        OtherAllocator() = default;
        template <typename U> OtherAllocator(const OtherAllocator<U>&) {}
    };

    TEST_CASE(AllocatorsWithDifferentFallbackAllocatorsAreNotEqual)
    {
        PoolAllocator<int, 128, std::allocator<int>> a1;
        PoolAllocator<int, 128, OtherAllocator<int>> a2;

        EXPECT_FALSE(a1 == a2);
        EXPECT_TRUE(a1 != a2);
    }

    TEST_CASE(AllocateDeallocateSingleItem)
    {
        PoolAllocator<int, 2> allocator;

        int* p = allocator.allocate(1);
        EXPECT_TRUE(p != nullptr);

        allocator.deallocate(p, 1);
    }

    TEST_CASE(AllocateDeallocateArrayOfItems)
    {
        PoolAllocator<int, 2> allocator;

        // Five items are more than a page of two slots can hold, so this request cannot be met
        // from a single page. The same count is passed back on release.
        int* p = allocator.allocate(5);
        EXPECT_TRUE(p != nullptr);

        allocator.deallocate(p, 5);
    }

    TEST_CASE(RebindVoidAllocatorToIntAllocator)
    {
        typedef PoolAllocator<void, 2> VoidAllocator;
        // There is no object of type void to allocate, so the void allocator serves as a starting
        // point for rebinding.
        typedef VoidAllocator::rebind<int>::other IntAllocator;

        IntAllocator allocator;

        int* p = allocator.allocate(1);
        EXPECT_TRUE(p != nullptr);

        allocator.deallocate(p, 1);
    }
}

TEST_SUITE(Foundation_Utility_PoolAllocator_Slots)
{
    TEST_CASE(Allocate_AfterDeallocate_ReusesSlot)
    {
        PoolAllocator<std::uint64_t, 16> allocator;

        std::uint64_t* p1 = allocator.allocate(1);
        allocator.deallocate(p1, 1);
        std::uint64_t* p2 = allocator.allocate(1);

        // The slot freed last is the first to be handed out again.
        EXPECT_EQ(p1, p2);

        allocator.deallocate(p2, 1);
    }

    // Slots of one page are cut one after the other; items smaller than a pointer
    // still take pointer-sized slots.
    TEST_CASE(Allocate_CutsConsecutiveSlotsOfPointerSize)
    {
        // Only this case uses this pool and it never frees, so each run takes exactly
        // one page of three slots: the first allocation opens a fresh page.
        impl::Pool<1, 3>& pool = impl::Pool<1, 3>::instance();

        std::uint8_t* p[3];
        for (std::uint8_t*& slot : p)
            slot = static_cast<std::uint8_t*>(pool.allocate());

        // The items are one byte, but neighbouring slots are 8 bytes apart, the size of a pointer
        // on a 64-bit platform.
        EXPECT_EQ(p[0] + 8, p[1]);
        EXPECT_EQ(p[1] + 8, p[2]);
    }

    TEST_CASE(Deallocate_GivenNullPointer_DoesNothing)
    {
        PoolAllocator<std::uint64_t, 16> allocator;
        // If null were put on the free list, one of the following allocations could return it,
        // which is why two are made and checked.
        allocator.deallocate(nullptr, 1);

        std::uint64_t* p1 = allocator.allocate(1);
        std::uint64_t* p2 = allocator.allocate(1);

        EXPECT_TRUE(p1 != nullptr);
        EXPECT_TRUE(p2 != nullptr);
        EXPECT_TRUE(p1 != p2);

        allocator.deallocate(p1, 1);
        allocator.deallocate(p2, 1);
    }

    TEST_CASE(List_WithPoolAllocator_HoldsItsElements)
    {
        // The list rebinds the allocator to its own node type. Ten nodes do not fit in a page of
        // four, so several pages are in use at once.
        std::list<int, PoolAllocator<int, 4>> list;
        for (int i = 0; i < 10; ++i)
            list.push_back(i);
        list.remove(5);

        int sum = 0;
        for (const int x : list)
            sum += x;

        EXPECT_EQ(9u, list.size());
        // 0 to 9 add up to 45, and removing 5 leaves 40 in nine elements.
        EXPECT_EQ(40, sum);
    }
}
