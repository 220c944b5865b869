#include "foundation/utility/bitmask.h"
#include "foundation/utility/test.h"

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

    // Rows of 17 bits take 3 bytes each: bits of neighbouring rows must not overlap.
    TEST_CASE(Set_GivenWidthNotMultipleOfEight_KeepsRowsApart)
    {
        BitMask2 mask(17, 3);
        mask.clear();
        mask.set(16, 0);
        mask.set(0, 1);

        EXPECT_TRUE(mask.is_set(16, 0));
        EXPECT_TRUE(mask.is_set(0, 1));
        EXPECT_TRUE(mask.is_clear(0, 0));
        EXPECT_TRUE(mask.is_clear(16, 1));
        EXPECT_TRUE(mask.is_clear(1, 1));
    }
}
