/*
 * Times a pool allocator against std::allocator for unsigned int, one slot at a time and in
 * batches of 100. A templated fixture owns the allocator and holds the payloads, so the paired
 * cases differ only in the allocator type. Each payload returns what it took before it ends; the
 * repeated allocation case alone keeps its slots.
 */
#include "foundation/utility/benchmark.h"
#include "foundation/utility/poolallocator.h"

#include <cstddef>
#include <memory>

using namespace foundation;

// Single allocations and batches of 100, from the pool and from the general heap.
BENCHMARK_SUITE(Foundation_Utility_PoolAllocator)
{
    typedef std::allocator<unsigned int> DefaultAllocator;
    // The page size of 100 equals the batch size of the fixture, so one batch asks for as many
    // slots as a page holds.
    typedef PoolAllocator<unsigned int, 100, std::allocator<unsigned int>> PoolAllocatorType;

    template <typename Allocator>
    struct Fixture
    {
        Allocator m_allocator;

        void allocate_deallocate()
        {
            // The slot is raw storage that is neither written nor read, so only the allocator's
            // own work is timed. The count given to deallocate() must match the one given to
            // allocate().
            unsigned int* p = m_allocator.allocate(1);
            m_allocator.deallocate(p, 1);
        }

        void allocate_batch_deallocate_first_to_last()
        {
            unsigned int* p[100];

            for (std::size_t i = 0; i < 100; ++i)
                p[i] = m_allocator.allocate(1);

            for (std::size_t i = 0; i < 100; ++i)
                m_allocator.deallocate(p[i], 1);
        }

        void allocate_batch_deallocate_last_to_first()
        {
            unsigned int* p[100];

            for (std::size_t i = 0; i < 100; ++i)
                p[i] = m_allocator.allocate(1);

            // The test compares before it decrements, so the body sees 99 down to 0 and the
            // unsigned index is never used after wrapping.
            for (std::size_t i = 100; i-- > 0; )
                m_allocator.deallocate(p[i], 1);
        }
    };

    // The slot is never given back: the pool grows by a page every 100 calls.
    BENCHMARK_CASE_F(RepeatedAllocation_PoolAllocator, Fixture<PoolAllocatorType>)
    {
        m_allocator.allocate(1);
    }

    BENCHMARK_CASE_F(RepeatedAllocationDeallocation_DefaultAllocator, Fixture<DefaultAllocator>)
    {
        allocate_deallocate();
    }

    BENCHMARK_CASE_F(RepeatedAllocationDeallocation_PoolAllocator, Fixture<PoolAllocatorType>)
    {
        allocate_deallocate();
    }

    BENCHMARK_CASE_F(FirstAllocatedFirstDeallocatedBatch_DefaultAllocator, Fixture<DefaultAllocator>)
    {
        allocate_batch_deallocate_first_to_last();
    }

    BENCHMARK_CASE_F(FirstAllocatedFirstDeallocatedBatch_PoolAllocator, Fixture<PoolAllocatorType>)
    {
        allocate_batch_deallocate_first_to_last();
    }

    BENCHMARK_CASE_F(FirstAllocatedLastDeallocatedBatch_DefaultAllocator, Fixture<DefaultAllocator>)
    {
        allocate_batch_deallocate_last_to_first();
    }

    BENCHMARK_CASE_F(FirstAllocatedLastDeallocatedBatch_PoolAllocator, Fixture<PoolAllocatorType>)
    {
        allocate_batch_deallocate_last_to_first();
    }
}
