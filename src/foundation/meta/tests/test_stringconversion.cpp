/*
 * Pins the exact texts that the conversion and formatting helpers produce, and which inputs they
 * accept or refuse. Values become text through to_string and come back through from_string, which
 * answers unusable text with ExceptionStringConversionError. The cases for format, replace and the
 * pretty_ functions compare against literal results, so a change in precision, padding or
 * separators shows up here. The cases share no state and do not depend on their order.
 */
#include "foundation/math/textforms.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringdatetime.h"
#include "foundation/utility/tostringpath.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/path.hpp>

#include <Imath/ImathVec.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace foundation;

// Conversions and number forms beyond those of the string suite.
TEST_SUITE(Foundation_Utility_StringConversion)
{
    // General notation drops trailing zeros and switches to an exponent when it is below -4 or
    // reaches the precision: 1e-7 and 1e10 both do, 0.1 does not.
    TEST_CASE(ToString_GivenFloatingPointValues_UsesGeneralNotationWithSixDigits)
    {
        EXPECT_EQ("1", to_string(1.0));
        EXPECT_EQ("0.1", to_string(0.1));
        EXPECT_EQ("1e-07", to_string(1e-7));
        EXPECT_EQ("1e+10", to_string(1e10));
        EXPECT_EQ("3.14159", to_string(3.14159265f));
    }

    TEST_CASE(ToString_GivenCharacter_ReturnsTheCharacter)
    {
        EXPECT_EQ("x", to_string('x'));
    }

    TEST_CASE(ToString_GivenCharacterArrays_ReturnsTheirText)
    {
        // The array is longer than its text, so the conversion has to stop at the first null
        // character instead of taking all 16.
        char buffer[16] = "frame";
        const char constant[] = "tile";

        EXPECT_EQ("frame", to_string(buffer));
        EXPECT_EQ("tile", to_string(constant));
        EXPECT_EQ(buffer, std::string("frame"));
    }

    TEST_CASE(ToString_GivenVolatileUInt32_ReturnsDecimal)
    {
        volatile std::uint32_t value = 1234;
        EXPECT_EQ("1234", to_string(value));
    }

    // The width is that of a 64-bit address, 16 upper-case hexadecimal digits after the prefix, so
    // 0xAB gets 14 leading zeros.
    TEST_CASE(ToString_GivenSmallPointer_PadsTo16Digits)
    {
        const void* ptr = reinterpret_cast<const void*>(std::uintptr_t(0xAB));
        EXPECT_EQ("0x00000000000000AB", to_string(ptr));
    }

    TEST_CASE(ToString_GivenPaths_QuotesThemAsBoostFilesystemDoes)
    {
        EXPECT_EQ("\"/tmp/a b.txt\"", to_string(boost::filesystem::path("/tmp/a b.txt")));
        // Boost escapes with an ampersand: an inner quote becomes &\" and an ampersand itself is
        // doubled.
        EXPECT_EQ("\"say &\"hi&\" &&\"", to_string(boost::filesystem::path("say \"hi\" &")));
    }

    TEST_CASE(ToString_GivenVectors_WritesTheirComponents)
    {
        EXPECT_EQ("4 5 6", to_string(Vector3d(4.0, 5.0, 6.0)));
        // 1.25e6 has exponent 6, which reaches the six-digit precision, so it is written with an
        // exponent even inside a vector.
        EXPECT_EQ("0.5 1.25e+06 -1", to_string(Vector3f(0.5f, 1.25e6f, -1.0f)));
        EXPECT_EQ("3 4", to_string(Vector2d(3.0, 4.0)));
        // Imath vectors go through their own stream output, which adds the parentheses that the
        // vectors above do not have.
        EXPECT_EQ("(3 4)", to_string(Imath::V2d(3.0, 4.0)));
    }

    TEST_CASE(ToString_GivenDatesAndDurations_UsesBoostDefaultOutput)
    {
        EXPECT_EQ("2010-Jun-22", to_string(boost::gregorian::date(2010, 6, 22)));
        EXPECT_EQ("17:45:31", to_string(boost::posix_time::time_duration(17, 45, 31)));
    }

    TEST_CASE(FromString_GivenBooleanWords_AcceptsThemInAnyCase)
    {
        static const char* const TrueWords[] = { "1", "true", "on", "yes", "Yes", "TRUE", "oN" };
        static const char* const FalseWords[] = { "0", "false", "off", "no", "No", "FALSE", "OfF" };

        for (const char* word : TrueWords)
            EXPECT_TRUE(from_string<bool>(word));

        for (const char* word : FalseWords)
            EXPECT_FALSE(from_string<bool>(word));
    }

    TEST_CASE(FromString_GivenInvalidBooleanTexts_Throws)
    {
        // The whole text must be one of the accepted words: surrounding blanks are not trimmed,
        // and neither a prefix such as y nor a number other than 0 and 1 counts.
        static const char* const Texts[] = { "", " yes", "yes ", "2", "y", "truth" };

        for (const char* text : Texts)
            EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<bool>(text); });
    }

    // Eight-bit targets wrap instead of throwing, unlike the wider types below: -1 becomes 255,
    // and 300 - 256 leaves 44.
    TEST_CASE(FromString_GivenMinusOneAsUInt8_KeepsLowEightBits)
    {
        EXPECT_EQ(255, from_string<std::uint8_t>("-1"));
        EXPECT_EQ(44, from_string<std::uint8_t>("300"));
    }

    TEST_CASE(FromString_GivenValuesOutOfRange_Throws)
    {
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::int16_t>("40000"); });
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::int32_t>("3000000000"); });
        // This is one more than the largest signed 64-bit value, so it also rules out parsing
        // through a wider type and truncating.
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::int64_t>("9223372036854775808"); });
    }

    // The minus sign itself is refused, not just a negative value, which is why -0 throws too.
    // Standard unsigned parsing would accept the sign and wrap, turning -1 into 4294967295 for 32
    // bits. The blank before -0 checks that leading whitespace does not hide the sign.
    TEST_CASE(FromString_GivenNegativeTextsAsWiderUnsignedTypes_Throws)
    {
        static const char* const Texts[] = { "-1", "-128", " -0", "-4294967296" };

        for (const char* text : Texts)
        {
            EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::uint16_t>(text); });
            EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::uint32_t>(text); });
            EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<std::uint64_t>(text); });
        }

        // Leading whitespace alone is still accepted.
        EXPECT_EQ(128u, from_string<std::uint32_t>(" 128"));
    }

    TEST_CASE(FromString_GivenTextsThatAreNotExactlyOneValue_Throws)
    {
        // Parsing must consume the text to its end. 12abc, 1.5 and 0x10 all start with a valid
        // decimal integer (12, 1 and 0) and fail because of what follows it.
        static const char* const Texts[] = { "", " ", "abc", "12abc", "1.5", "0x10", "1 2" };

        for (const char* text : Texts)
            EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<int>(text); });
    }

    TEST_CASE(FromString_GivenFloatingPointTexts_ReturnsValues)
    {
        EXPECT_EQ(1.0f, from_string<float>("1"));
        EXPECT_EQ(-2.2f, from_string<float>("-2.2"));
        EXPECT_EQ(0.3f, from_string<float>("3e-1"));
        // Leading whitespace, here a tab, is skipped, whereas the trailing blank in the next check
        // is an error.
        EXPECT_EQ(0.25, from_string<double>(std::string("\t0.25")));
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<double>("1.0 "); });
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<double>("1e"); });
    }

    // Strings bypass the one-value rule: blanks survive at both ends and inside, and empty text is
    // a valid result, not an error.
    TEST_CASE(FromString_GivenStringTarget_ReturnsTextUnchanged)
    {
        EXPECT_EQ(" any text ", from_string<std::string>(" any text "));
        EXPECT_EQ("", from_string<std::string>(""));
    }

    TEST_CASE(Format_GivenPlaceholderWithoutArgument_LeavesIt)
    {
        EXPECT_EQ("a {1}", format("{0} {1}", "a"));
        EXPECT_EQ("1 2 3 4 {4}", format("{0} {1} {2} {3} {4}", 1, 2, 3, 4));
    }

    // Arguments are substituted in turn over the text built so far: {0} gives \"x {1}\", then {1}
    // turns that into \"x y\". Argument text that contains a later placeholder is therefore not
    // kept literally.
    TEST_CASE(Format_GivenArgumentHoldingLaterPlaceholder_ReplacesItToo)
    {
        EXPECT_EQ("x y", format("{0}", "x {1}", "y"));
    }

    TEST_CASE(Format_GivenMixedArguments_UsesTheirTexts)
    {
        const char array[] = "chars";
        EXPECT_EQ("42 2.5 chars text", format("{0} {1} {2} {3}", 42, 2.5, array, std::string("text")));
        EXPECT_EQ("18446744073709551615", format("{0}", std::numeric_limits<std::uint64_t>::max()));
    }

    TEST_CASE(Replace_GivenEmptySearchText_ReturnsTextUnchanged)
    {
        EXPECT_EQ("abc", replace("abc", "", "x"));
    }

    // The search resumes after the inserted text; otherwise replacing a by aa would never end.
    // Matches are taken from the left without overlap, so in aaa the first two letters become b
    // and the last one stays.
    TEST_CASE(Replace_DoesNotRescanInsertedText)
    {
        EXPECT_EQ("aab", replace("ab", "a", "aa"));
        EXPECT_EQ("ba", replace("aaa", "aa", "b"));
    }

    TEST_CASE(PrettyUInt_GroupsDigitsByThousands)
    {
        EXPECT_EQ("0", pretty_uint(0));
        EXPECT_EQ("999", pretty_uint(999));
        EXPECT_EQ("1,000", pretty_uint(1000));
        EXPECT_EQ("1,000,000", pretty_uint(1000000));
        EXPECT_EQ("18,446,744,073,709,551,615", pretty_uint(std::numeric_limits<std::uint64_t>::max()));
    }

    TEST_CASE(PrettyInt_HandlesSignsAndExtremes)
    {
        EXPECT_EQ("0", pretty_int(0));
        EXPECT_EQ("-1,000,000", pretty_int(-1000000));
        // The smallest 64-bit integer has no positive counterpart in its own type, so its digits
        // cannot be obtained by simply negating it.
        EXPECT_EQ("-9,223,372,036,854,775,808", pretty_int(std::numeric_limits<std::int64_t>::min()));
    }

    // One decimal is the default, a precision of 0 also drops the point, and large values such as
    // 1e10 never switch to an exponent.
    TEST_CASE(PrettyScalar_WritesFixedPoint)
    {
        EXPECT_EQ("3.1", pretty_scalar(3.14));
        EXPECT_EQ("3.142", pretty_scalar(3.1415, 3));
        EXPECT_EQ("0.0", pretty_scalar(0.0));
        EXPECT_EQ("-1.0", pretty_scalar(-1.0));
        EXPECT_EQ("12", pretty_scalar(12.0, 0));
        EXPECT_EQ("10000000000.0", pretty_scalar(1e10));
    }

    TEST_CASE(PrettySize_UsesSingularAndPowersOf1024)
    {
        // Zero takes the singular form, as one does.
        EXPECT_EQ("0 byte", pretty_size(0));
        EXPECT_EQ("1 byte", pretty_size(1));
        EXPECT_EQ("2 bytes", pretty_size(2));
        EXPECT_EQ("1,023 bytes", pretty_size(1023));
        EXPECT_EQ("1.0 KB", pretty_size(1024));
        EXPECT_EQ("1.5 KB", pretty_size(1536));
        // The unit is chosen from the byte count before rounding: 1048575 is below 1 MB, so it
        // stays in KB, and 1023.999 then rounds to 1024.0.
        EXPECT_EQ("1024.0 KB", pretty_size((std::uint64_t(1) << 20) - 1));
        EXPECT_EQ("1.0 MB", pretty_size(std::uint64_t(1) << 20));
        // 5 * 2^29 bytes is 2.5 * 2^30, and the second argument sets the number of decimals.
        EXPECT_EQ("2.50 GB", pretty_size(std::uint64_t(5) << 29, 2));
        EXPECT_EQ("1 TB", pretty_size(std::uint64_t(1) << 40, 0));
        // TB is the largest unit, so bigger sizes keep growing in front of it.
        EXPECT_EQ("1024.0 TB", pretty_size(std::uint64_t(1) << 50));
    }
}
