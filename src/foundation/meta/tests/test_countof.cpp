/*
 * Checks that countof() yields an array's element count at compile time, by using it as another
 * array's size.
 */
#include "foundation/utility/countof.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Utility_CountOf)
{
    TEST_CASE(CountOf_GivenArrayOfFourIntegers_ReturnsFour)
    {
        const int array[4] = { 1, 2, 3, 4 };

        // countof() is a constant expression.
        const char same_size[countof(array)] = {};

        EXPECT_EQ(4, sizeof(same_size));
    }
}
