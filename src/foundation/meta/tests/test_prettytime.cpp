/*
 * Pins the text pretty_time returns for a count of seconds and a precision, first over worked
 * examples, then where rounding meets the choice of unit.
 */
#include "foundation/utility/prettytime.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_PrettyTime)
{
    TEST_CASE(PrettyTime_GivenWorkedExamples_ReturnsTheirTexts)
    {
        struct Example
        {
            double          m_seconds;
            long            m_precision;
            const char*     m_text;
        };

        // Precision counts decimals of a second, so 5 leaves two for milliseconds: 0.0123456 gives
        // 12.35 ms. Units between the largest one and the seconds are written even when zero.
        const Example Examples[] =
        {
            { 0.0, 1, "0 ms" },
            { 0.01, 3, "10 ms" },
            { 0.0123456, 5, "12.35 ms" },
            { 1.001, 0, "1 second" },
            { 2.5, 1, "2.5 seconds" },
            { 61.0, 0, "1 minute 1 second" },
            { 3661.0, 1, "1 hour 1 minute 1.0 second" },
            { 86400.0 + 3600.0 + 60.0 + 1.25, 2, "1 day 1 hour 1 minute 1.25 second" },
            { 604800.0 - 1.0, 1, "6 days 23 hours 59 minutes 59.0 seconds" },
            { 1000.0 * 604800.0 + 0.5, 1, "1,000 weeks 0 day 0 hour 0 minute 0.5 second" },
            { -2.5, 1, "-2500 ms" },
            { 0.9996, 1, "1000 ms" }
        };

        for (std::size_t i = 0; i < sizeof(Examples) / sizeof(Examples[0]); ++i)
            EXPECT_EQ(std::string(Examples[i].m_text), pretty_time(Examples[i].m_seconds, Examples[i].m_precision));
    }

    TEST_CASE(PrettyTime_GivenFractionRoundingUp_CarriesIntoLargerUnits)
    {
        EXPECT_EQ("2.0 seconds", pretty_time(1.96, 1));
        // At one decimal 59.96 rounds to 60.0, which has to carry into a minute.
        EXPECT_EQ("1 minute 0.0 second", pretty_time(59.96, 1));
        EXPECT_EQ("1 week 0 day 0 hour 0 minute 0.0 second", pretty_time(604800.0 - 0.04, 1));
        // Two decimals keep 1.96 as it is, and the unit stays singular below 2.
        EXPECT_EQ("1.96 second", pretty_time(1.96, 2));
    }

    TEST_CASE(PrettyTime_GivenJustBelowOneSecond_WritesMilliseconds)
    {
        // Milliseconds are kept although 999.99 rounds to 1000.
        EXPECT_EQ("1000 ms", pretty_time(0.99999, 3));
        EXPECT_EQ("1.0 second", pretty_time(1.0));
    }
}
