/*
 * Checks the time stamp's layout against a regular expression and its value against the local
 * clock, which is formatted separately by a helper.
 */
#include "foundation/utility/test.h"
#include "foundation/utility/timestamp.h"

#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_TimeStamp)
{
    // The local date and time of a calendar time, as the time stamp writes them.
    std::string local_date_and_time(const std::time_t time)
    {
        std::tm local;
        localtime_r(&time, &local);

        char text[32];
        std::strftime(text, sizeof(text), "%Y%m%d.%H%M%S", &local);
        return text;
    }

    TEST_CASE(GetTimeStampString_GivesTheLocalTimeWithZeroMilliseconds)
    {
        // The clock may pass a second while the stamp is made, so readings on both sides are kept
        // and a match with either is accepted.
        const std::time_t before = std::time(nullptr);
        const std::string stamp = get_time_stamp_string();
        const std::time_t after = std::time(nullptr);

        EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{8}\\.[0-9]{6}\\.000")));

        // Eight date digits, the dot and six time digits make 15 characters.
        const std::string date_and_time = stamp.substr(0, 15);
        EXPECT_TRUE(date_and_time == local_date_and_time(before) || date_and_time == local_date_and_time(after));
    }
}
