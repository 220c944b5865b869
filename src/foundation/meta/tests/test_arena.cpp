/*
 * Checks an allocator that hands out consecutive pieces of one fixed block, rounding sizes up to
 * 16 bytes, until clear rewinds it. The fixture supplies the arena, and the tests for exhaustion
 * go through its helper, which turns the thrown message into a string to compare.
 */
#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

TEST_SUITE(Foundation_Utility_Arena)
{
    using namespace foundation;

    // The arena is too large for a test's stack frame to hold comfortably.
    struct Fixture
    {
        std::unique_ptr<Arena> m_arena{ new Arena() };

        // The message of the exception that allocate throws, or "" when it does not throw.
        std::string allocation_failure(const std::size_t size)
        {
            try
            {
                m_arena->allocate(size);
                // Reached when the allocation succeeded, in which case the space stays taken in
                // the arena.
                return std::string();
            }
            catch (const Exception& e)
            {
                return e.what();
            }
        }
    };

    TEST_CASE_F(Allocate_HandsOutPiecesOnSixteenByteBoundariesInMultiplesOfSixteenBytes, Fixture)
    {
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(m_arena->allocate(1));
        const std::uintptr_t second = reinterpret_cast<std::uintptr_t>(m_arena->allocate(17));
        // 1 was rounded up to 16 and 17 to 32. A request for 0 bytes takes no space, so the next
        // piece starts at the same address.
        const std::uintptr_t third = reinterpret_cast<std::uintptr_t>(m_arena->allocate(0));
        const std::uintptr_t fourth = reinterpret_cast<std::uintptr_t>(m_arena->allocate(32));

        EXPECT_EQ(0u, first % 16);
        EXPECT_EQ(first + 16, second);
        EXPECT_EQ(second + 32, third);
        EXPECT_EQ(third, fourth);
        EXPECT_EQ(16u + 32u + 32u, m_arena->get_used_size());
    }

    TEST_CASE_F(Allocate_GivenExactlyTheRestOfTheBlock_SucceedsAndThePieceEndsAtTheBlocksEnd, Fixture)
    {
        m_arena->allocate(Arena::Capacity - 48);

        // 48 bytes are left and 41 rounds up to 48, so this fits exactly. The memset then writes
        // up to the last byte of the block.
        unsigned char* piece = static_cast<unsigned char*>(m_arena->allocate(41));
        std::memset(piece, 0xFF, 48);

        EXPECT_EQ(Arena::Capacity, m_arena->get_used_size());
        EXPECT_EQ("out of arena memory", allocation_failure(1));
    }

    TEST_CASE_F(Allocate_GivenMoreThanTheRest_ThrowsAndLeavesTheArenaAsItWas, Fixture)
    {
        m_arena->allocate(100);

        // 100 was rounded up to 112, so the first size is one byte too many. The last two are so
        // large that rounding them up would wrap around to 0 and seem to fit.
        const std::size_t sizes[] =
        {
            Arena::Capacity - 112 + 1,
            Arena::Capacity,
            std::numeric_limits<std::size_t>::max(),
            std::numeric_limits<std::size_t>::max() - 8
        };

        for (const std::size_t size : sizes)
        {
            EXPECT_EQ("out of arena memory", allocation_failure(size));
            EXPECT_EQ(112u, m_arena->get_used_size());
        }

        // The whole rest can still be allocated, so the failed requests took nothing.
        EXPECT_EQ("", allocation_failure(Arena::Capacity - 112));
    }

    TEST_CASE_F(Clear_RewindsToTheStartOfTheBlock, Fixture)
    {
        void* first = m_arena->allocate(64);
        m_arena->allocate(Arena::Capacity - 64);

        m_arena->clear();

        EXPECT_EQ(0u, m_arena->get_used_size());
        EXPECT_EQ(first, m_arena->allocate(1));
    }
}
