/*
 * Compares the results of make_vector() for one and three arguments with vectors filled by
 * push_back(), so both the values and their order count.
 */
#include "foundation/utility/makevector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_MakeVector)
{
    TEST_CASE(TestMakeVectorWithSingleIntegerValue)
    {
        std::vector<int> expected;
        expected.push_back(10);

        EXPECT_EQ(expected, make_vector(10));
    }

    TEST_CASE(TestMakeVectorWithMultipleIntegerValues)
    {
        std::vector<int> expected;
        expected.push_back(10);
        expected.push_back(20);
        expected.push_back(30);

        EXPECT_EQ(expected, make_vector(10, 20, 30));
    }

    TEST_CASE(TestMakeVectorWithMultipleStringValues)
    {
        std::vector<std::string> expected;
        expected.push_back("hello");
        expected.push_back("world");
        expected.push_back("bunny");

        // Vectors of different element types cannot be compared with each other, so the string
        // literals have to end up as std::string elements and not as character pointers.
        EXPECT_EQ(expected, make_vector("hello", "world", "bunny"));
    }
}
