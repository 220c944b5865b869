/*
 * Checks that boost::regex_search() accepts a match on part of the input: "hello" is found in
 * "hello world", which a match of the whole string would refuse, while "planet" is not found.
 */
#include "foundation/utility/test.h"

#include <boost/regex.hpp>

#include <string>

TEST_SUITE(Boost_Regex)
{
    TEST_CASE(RegexSearch_GivenExistingPatternInInputString_ReturnsTrue)
    {
        const std::string input = "hello world";
        const boost::regex pattern("hello");

        EXPECT_TRUE(boost::regex_search(input.begin(), input.end(), pattern));
    }

    TEST_CASE(RegexSearch_GivenNonExistingPatternInInputString_ReturnsFalse)
    {
        const std::string input = "hello world";
        const boost::regex pattern("planet");

        EXPECT_FALSE(boost::regex_search(input.begin(), input.end(), pattern));
    }
}
