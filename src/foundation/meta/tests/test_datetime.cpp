/*
 * Checks two Boost.Date_Time results: a duration built from microseconds, and the ISO text of a
 * point in time.
 */
#include "foundation/utility/test.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_DateTime)
{
    TEST_CASE(MicrosecondsToTimeDuration)
    {
        // 17 h, 45 min and 31 s are 61200 + 2700 + 31 = 63931 seconds, followed by 17
        // microseconds. The count doesn't fit in 32 bits.
        const boost::posix_time::time_duration duration = boost::posix_time::microseconds(63931000017LL);
        const boost::posix_time::time_duration expected =
            boost::posix_time::hours(17) +
            boost::posix_time::minutes(45) +
            boost::posix_time::seconds(31) +
            boost::posix_time::microseconds(17);

        EXPECT_TRUE(expected == duration);
    }

    TEST_CASE(PTimeToString)
    {
        const boost::posix_time::ptime time(
            boost::gregorian::date(2010, 6, 22),
            boost::posix_time::time_duration(17, 45, 31));

        const std::string result = boost::posix_time::to_iso_string(time);

        EXPECT_EQ("20100622T174531", result);
    }
}
