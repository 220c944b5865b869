/*
 * Tests BitMask2, a two-dimensional array of bits addressed by column and row. Small cases check
 * single writes on a 2x2 mask that a fixture has cleared. The stress test mirrors random writes in
 * a plain bool array and compares the two after each write. The last suite takes a width that does
 * not fill whole bytes.
 */
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/bitmask.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Utility_BitMask2)
{
    struct Fixture
    {
        BitMask2 mask;

        Fixture()
          : mask(2, 2)
        {
            mask.clear();
        }
    };

    TEST_CASE_F(Clear_SetsAllBitsToZero, Fixture)
    {
        EXPECT_EQ(0, mask.get(0, 0));
        EXPECT_EQ(0, mask.get(1, 0));
        EXPECT_EQ(0, mask.get(0, 1));
        EXPECT_EQ(0, mask.get(1, 1));
    }

    TEST_CASE_F(Set_SetsBit, Fixture)
    {
        mask.set(1, 1);

        EXPECT_TRUE(mask.is_set(1, 1));
    }

    TEST_CASE_F(Clear_ClearsBit, Fixture)
    {
        mask.set(1, 1);
        mask.clear(1, 1);

        EXPECT_TRUE(mask.is_clear(1, 1));
    }

    TEST_CASE_F(Clear_PreservesOtherBits, Fixture)
    {
        mask.set(0, 0);
        mask.set(1, 1);
        mask.clear(1, 1);

        EXPECT_TRUE(mask.is_set(0, 0));
    }

    // The reference is stored row by row and needs width * height entries: in a mask 17 wide, bit
    // (3, 2) is compared with entry 2 * 17 + 3 = 37.
    bool are_equal(const BitMask2& mask, const bool* reference)
    {
        for (std::size_t y = 0; y < mask.get_height(); ++y)
        {
            for (std::size_t x = 0; x < mask.get_width(); ++x)
            {
                if (mask.get(x, y) != reference[y * mask.get_width() + x])
                    return false;
            }
        }

        return true;
    }

    // Scales a 32-bit draw to [0, 1), so the result stays below n: for n = 17, a draw of
    // 2147483648 gives 0.5 * 17 = 8.5, hence 8, and the largest draw gives 16.
    std::size_t draw(SimdMersenneTwister& rng, const std::size_t n)
    {
        const double u = rng.rand_uint32() * (1.0 / 4294967296.0);
        return static_cast<std::size_t>(u * n);
    }

    TEST_CASE(StressTest)
    {
        const std::size_t Width = 17;
        const std::size_t Height = 9;

        BitMask2 mask(Width, Height);
        mask.clear();

        bool reference[Width * Height] = {};

        // The fixed seed repeats the same writes in each run, so a failure can be reproduced.
        SimdMersenneTwister rng(5489);

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const std::size_t x = draw(rng, Width);
            const std::size_t y = draw(rng, Height);
            const bool value = draw(rng, 2) == 1;

            reference[y * Width + x] = value;

            if (value)
                mask.set(x, y);
            else mask.clear(x, y);

            // Comparing the whole mask, not just (x, y), also catches a write that spills into
            // another bit.
            const bool equal = are_equal(mask, reference);
            ASSERT_TRUE(equal);
        }
    }
}

TEST_SUITE(Foundation_Utility_BitMask2_Rows)
{
    // Rows of 17 bits take 3 bytes each: bits of neighbouring rows must not overlap.
    TEST_CASE(Set_GivenWidthNotMultipleOfEight_KeepsRowsApart)
    {
        BitMask2 mask(17, 3);
        mask.clear();
        // These two bits are neighbours in reading order but fall in bytes 2 and 3, on either side
        // of the row boundary.
        mask.set(16, 0);
        mask.set(0, 1);

        EXPECT_TRUE(mask.is_set(16, 0));
        EXPECT_TRUE(mask.is_set(0, 1));
        EXPECT_TRUE(mask.is_clear(0, 0));
        EXPECT_TRUE(mask.is_clear(16, 1));
        EXPECT_TRUE(mask.is_clear(1, 1));
    }
}
