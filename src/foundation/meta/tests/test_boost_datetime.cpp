/*
 * Checks the text that to_string() gives for Boost dates and durations: the month is a short name,
 * not a number, and a duration of whole seconds shows no fraction.
 */
#include "foundation/utility/test.h"
#include "foundation/utility/tostringdatetime.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <string>

using namespace foundation;

TEST_SUITE(Boost_DateTime)
{
    TEST_CASE(DateToString)
    {
        const std::string result = to_string(boost::gregorian::date(2010, 6, 22));

        EXPECT_EQ("2010-Jun-22", result);
    }

    TEST_CASE(TimeDurationToString)
    {
        const std::string result = to_string(boost::posix_time::time_duration(17, 45, 31));

        EXPECT_EQ("17:45:31", result);
    }
}
