/*
 * Checks RegExFilter in two steps: whether a pattern compiles, read through is_valid, and whether
 * accepts takes a name, with and without regard to case.
 */
#include "foundation/utility/filter/regexfilter.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Utility_Filter_RegExFilter)
{
    TEST_CASE(IsValid_GivenEmptyRegularExpression_ReturnsTrue)
    {
        // An empty pattern is legal, so a filter built from one counts as valid.
        RegExFilter filter("", RegExFilter::CaseSensitive);
        const bool result = filter.is_valid();

        EXPECT_TRUE(result);
    }

    TEST_CASE(IsValid_GivenValidRegularExpression_ReturnsTrue)
    {
        RegExFilter filter(".*", RegExFilter::CaseSensitive);
        const bool result = filter.is_valid();

        EXPECT_TRUE(result);
    }

    TEST_CASE(IsValid_GivenInvalidRegularExpression_ReturnsFalse)
    {
        // The star has nothing before it to repeat, so the pattern is malformed. Construction must
        // still complete, because the failure is reported through is_valid.
        RegExFilter filter("*", RegExFilter::CaseSensitive);
        const bool result = filter.is_valid();

        EXPECT_FALSE(result);
    }

    TEST_CASE(Accepts_GivenCaseSensitiveRegExAndNameMatchingPattern_ReturnsTrue)
    {
        RegExFilter filter("hell", RegExFilter::CaseSensitive);
        // The pattern is searched for within the name: it covers only the first four letters of
        // hello, yet the name is accepted.
        const bool result = filter.accepts("hello");

        EXPECT_TRUE(result);
    }

    TEST_CASE(Accepts_GivenCaseSensitiveRegExAndNameNotMatchingPattern_ReturnsFalse)
    {
        RegExFilter filter("hell", RegExFilter::CaseSensitive);
        const bool result = filter.accepts("jell");

        EXPECT_FALSE(result);
    }

    TEST_CASE(Accepts_GivenCaseSensitiveRegExAndNameCaseNotMatchingPatternCase_ReturnsFalse)
    {
        RegExFilter filter("hell", RegExFilter::CaseSensitive);
        const bool result = filter.accepts("HELLO");

        EXPECT_FALSE(result);
    }

    TEST_CASE(Accepts_GivenCaseInsensitiveRegExAndNameMatchingPattern_ReturnsTrue)
    {
        RegExFilter filter("hell", RegExFilter::CaseInsensitive);
        // Same pattern and name as in the rejected case above; only the flag differs.
        const bool result = filter.accepts("HELLO");

        EXPECT_TRUE(result);
    }

    TEST_CASE(Accepts_GivenCaseInsensitiveRegExAndNameNotMatchingPattern_ReturnsFalse)
    {
        RegExFilter filter("hell", RegExFilter::CaseInsensitive);
        const bool result = filter.accepts("jell");

        EXPECT_FALSE(result);
    }
}
