/*
 * Checks that aligned_malloc() honors the requested alignment and reports failure with null, and
 * that aligned_free() takes back its blocks as well as null.
 */
#include "foundation/utility/alignedmalloc.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace foundation;

TEST_SUITE(Foundation_Utility_AlignedMalloc)
{
    bool is_multiple(const void* ptr, const std::size_t alignment)
    {
        return reinterpret_cast<std::uintptr_t>(ptr) % alignment == 0;
    }

    TEST_CASE(AlignedMalloc_GivenPowersOfTwo_ReturnsAlignedWritableBlocks)
    {
        for (std::size_t alignment = 1; alignment <= 4096; alignment *= 2)
        {
            void* ptr = aligned_malloc(100, alignment);

            ASSERT_TRUE(ptr != nullptr);
            EXPECT_TRUE(is_multiple(ptr, alignment));

            // Filling the whole block before freeing it shows that aligned_free() does not depend
            // on anything kept in the caller's 100 bytes.
            std::memset(ptr, 0xAB, 100);
            aligned_free(ptr);
        }
    }

    TEST_CASE(AlignedMalloc_GivenZeroAlignment_Aligns16)
    {
        void* ptr = aligned_malloc(100, 0);

        EXPECT_TRUE(is_multiple(ptr, 16));
        aligned_free(ptr);
    }

    TEST_CASE(AlignedMalloc_GivenZeroSize_ReturnsFreeableBlock)
    {
        void* ptr = aligned_malloc(0, 8);

        EXPECT_TRUE(ptr != nullptr);
        aligned_free(ptr);
    }

    TEST_CASE(AlignedMalloc_GivenHugeSize_ReturnsNull)
    {
        EXPECT_TRUE(aligned_malloc(std::size_t(1) << 62, 16) == nullptr);
        // This size is 9 short of 2^64 where std::size_t has 64 bits. Adding 16 for the alignment
        // would wrap around to 7, and an unchecked sum would yield a tiny block instead of null.
        EXPECT_TRUE(aligned_malloc(~std::size_t(0) - 8, 16) == nullptr);
    }

    TEST_CASE(AlignedFree_GivenNull_DoesNothing)
    {
        aligned_free(nullptr);
    }
}
