/*
 * Checks the helpers that round, measure and test alignment for integers and pointers, then those
 * that grow or clear vectors, and finally the aligned allocator. Pointer cases take addresses at
 * known offsets in a 64-byte aligned local buffer, so results do not depend on where the stack
 * happens to lie. Vector cases compare size and capacity around a call to tell clearing from
 * releasing storage.
 */
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/alignedallocator.h"
#include "foundation/utility/memory.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Memory)
{
    // Addresses inside a 64-byte aligned buffer, so that their alignment is known.
    struct AlignedBuffer
    {
        // Since the base is a multiple of 64, an offset below 64 decides the alignment of the
        // address: offset 8 gives 8 and offset 3 gives 1. The bytes stay uninitialized because
        // only their addresses are used.
        alignas(64) unsigned char m_bytes[128];

        unsigned char* at(const std::size_t offset) { return m_bytes + offset; }
    };

    TEST_CASE(Align_GivenIntegerZero_ReturnsIntegerZero)
    {
        EXPECT_EQ(0, align(0, 16));
    }

    TEST_CASE(Align_GivenUnalignedInteger_ReturnsAlignedInteger)
    {
        // Rounding goes up to the next multiple: 17 lies between 16 and 32 and becomes 32.
        EXPECT_EQ(32, align(17, 16));
    }

    TEST_CASE(Align_GivenAlignedInteger_ReturnsIntegerUnmodified)
    {
        EXPECT_EQ(32, align(32, 16));
    }

    TEST_CASE(Align_GivenNullPointer_ReturnsNullPointer)
    {
        void* p = nullptr;

        EXPECT_TRUE(align(p, 16) == nullptr);
    }

    TEST_CASE(Align_GivenUnalignedPointer_ReturnsAlignedPointer)
    {
        AlignedBuffer buffer;

        EXPECT_EQ(buffer.at(16), align(buffer.at(1), 16));
    }

    TEST_CASE(Align_GivenAlignedPointer_ReturnsPointerUnmodified)
    {
        AlignedBuffer buffer;

        EXPECT_EQ(buffer.at(32), align(buffer.at(32), 16));
    }

    TEST_CASE(Alignment_GivenIntegerZero_ReturnsMaxAlignment)
    {
        // Zero is divisible by every power of two, so the result has to be capped at a fixed
        // maximum.
        EXPECT_EQ(MaxAlignment, alignment(0));
    }

    TEST_CASE(Alignment_GivenAlignedInteger_ReturnsAlignment)
    {
        // The result is the largest power of two dividing the value: 48 = 3 * 16 gives 16.
        EXPECT_EQ(16, alignment(48));
    }

    TEST_CASE(Alignment_GivenNonAlignedInteger_ReturnsOne)
    {
        EXPECT_EQ(1, alignment(17));
    }

    TEST_CASE(Alignment_GivenNullPointer_ReturnsMaxAlignment)
    {
        void* p = nullptr;

        EXPECT_EQ(MaxAlignment, alignment(p));
    }

    TEST_CASE(Alignment_GivenAlignedPointer_ReturnsAlignment)
    {
        AlignedBuffer buffer;

        EXPECT_EQ(8, alignment(buffer.at(8)));
    }

    TEST_CASE(Alignment_GivenNonAlignedPointer_ReturnsOne)
    {
        AlignedBuffer buffer;

        EXPECT_EQ(1, alignment(buffer.at(3)));
    }

    TEST_CASE(IsAligned_GivenIntegerZero_ReturnsTrue)
    {
        EXPECT_TRUE(is_aligned(0, 16));
    }

    TEST_CASE(IsAligned_GivenAlignedInteger_ReturnsTrue)
    {
        EXPECT_TRUE(is_aligned(32, 16));
    }

    TEST_CASE(IsAligned_GivenNonAlignedInteger_ReturnsFalse)
    {
        EXPECT_FALSE(is_aligned(33, 16));
    }

    TEST_CASE(IsAligned_GivenNullPointer_ReturnsTrue)
    {
        void* p = nullptr;

        EXPECT_TRUE(is_aligned(p, 16));
    }

    TEST_CASE(IsAligned_GivenAlignedPointer_ReturnsTrue)
    {
        AlignedBuffer buffer;

        EXPECT_TRUE(is_aligned(buffer.at(64), 64));
    }

    TEST_CASE(IsAligned_GivenNonAlignedPointer_ReturnsFalse)
    {
        AlignedBuffer buffer;

        // Offset 4 is a multiple of 4 but not of 8, so it just misses the requested alignment.
        EXPECT_FALSE(is_aligned(buffer.at(4), 8));
    }

    TEST_CASE(Malloc_AlwaysReturns16ByteAlignedPointer)
    {
        // The fixed seed makes the sequence of block sizes the same on each run.
        SimdMersenneTwister rng(5489);

        void* blocks[100];
        bool all_aligned = true;

        for (void*& block : blocks)
        {
            const double x = rng.rand_uint32() * (1.0 / 4294967296.0);
            // x lies in [0, 1), so the size is 1 + 1024 * x cut to an integer, from 1 to 1024 and
            // never zero. For x = 0.5 it is 513.
            const std::size_t size = static_cast<std::size_t>((1.0 - x) * 1 + x * 1025);

            block = std::malloc(size);
            // Blocks stay allocated until the loop ends, so the allocator cannot keep handing back
            // one address. The outcome is gathered in a flag and checked after everything is
            // freed.
            all_aligned = all_aligned && is_aligned(block, 16);
        }

        for (void* block : blocks)
            std::free(block);

        EXPECT_TRUE(all_aligned);
    }

    TEST_CASE(EnsureMinimumSize_GivenEmptyVector_ResizesVectorByInsertingDefaultValue)
    {
        std::vector<int> v;
        ensure_minimum_size(v, 2);

        EXPECT_EQ(2, v.size());
    }

    TEST_CASE(EnsureMinimumSize_GivenEmptyVector_ResizesVectorByInsertingProvidedValue)
    {
        std::vector<int> v;
        ensure_minimum_size(v, 2, 42);

        // The size is asserted first because the two element reads below are valid only if it
        // holds.
        ASSERT_EQ(2, v.size());
        EXPECT_EQ(42, v[0]);
        EXPECT_EQ(42, v[1]);
    }

    TEST_CASE(EnsureMinimumSize_GivenMinimumSizeSmallerThanCurrentVectorSize_DoesNothing)
    {
        std::vector<int> v(12);
        // The size is a lower bound: a vector that already has 12 elements is not shrunk to 5.
        ensure_minimum_size(v, 5);

        EXPECT_EQ(12, v.size());
    }

    TEST_CASE(ClearReleaseMemory_GivenVectorWithThousandElements_ClearsVector)
    {
        std::vector<int> v(1000);
        clear_release_memory(v);

        EXPECT_TRUE(v.empty());
    }

    TEST_CASE(ClearReleaseMemory_GivenVectorWithThousandElements_ResetsVectorCapacityToDefaultValue)
    {
        // The capacity of an empty vector is measured, not assumed to be zero, since the standard
        // does not fix it.
        const std::size_t default_capacity = std::vector<int>().capacity();

        std::vector<int> v;
        v.resize(1000);
        // A plain clear() would leave the capacity untouched, so this helper must also give up the
        // storage.
        clear_release_memory(v);

        EXPECT_EQ(default_capacity, v.capacity());
    }

    TEST_CASE(ClearReleaseMemory_GivenVectorWithThousandElements_UsingAlignedAllocator_ResetsVectorCapacityToDefaultValue)
    {
        typedef std::vector<int, AlignedAllocator<int>> VectorType;

        // The reference vector gets an equally configured allocator, as the alignment is a
        // run-time value held by the allocator.
        const std::size_t default_capacity = VectorType(AlignedAllocator<int>(32)).capacity();

        VectorType v(AlignedAllocator<int>(32));
        v.resize(1000);

        clear_release_memory(v);

        EXPECT_EQ(default_capacity, v.capacity());
    }

    TEST_CASE(ClearKeepMemory_GivenVectorWithThousandElements_ClearsVector)
    {
        std::vector<int> v(1000);
        clear_keep_memory(v);

        EXPECT_TRUE(v.empty());
    }

    TEST_CASE(ClearKeepMemory_GivenVectorWithThousandElements_RetainsVectorCapacity)
    {
        std::vector<int> v(1000);
        // Read before clearing, since the implementation may have reserved more than 1000
        // elements.
        const std::size_t capacity = v.capacity();
        clear_keep_memory(v);

        EXPECT_EQ(capacity, v.capacity());
    }
}

TEST_SUITE(Foundation_Utility_AlignedAllocator)
{
    TEST_CASE(Allocate_ReturnsStorageWithAllocatorsAlignment)
    {
        std::vector<int, AlignedAllocator<int>> v(AlignedAllocator<int>(64));
        // Growing the vector forces a real allocation. An empty one may return null from data(),
        // and null counts as aligned.
        v.resize(1000);

        EXPECT_TRUE(is_aligned(v.data(), 64));
    }
}
