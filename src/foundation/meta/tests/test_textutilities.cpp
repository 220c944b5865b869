/*
 * Covers splitting, trimming, escaping, numbering, number parsing and vector formatting of plain
 * text. The cases concentrate on edges: empty delimiter sets, full arrays, lone signs, huge
 * exponents, bytes outside ASCII and empty input. Several tests start from a non-empty vector or
 * look at the end pointer, because appending to the output and reporting where parsing stopped are
 * part of what callers depend on.
 */
#include "foundation/utility/makevector.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace foundation;

// Text utilities beyond those of the string suite.
TEST_SUITE(Foundation_Utility_TextUtilities)
{
    TEST_CASE(Blanks_HoldsTheSixWhiteSpaceCharactersInOrder)
    {
        EXPECT_EQ(std::string(" \t\n\v\f\r"), std::string(Blanks));
    }

    TEST_CASE(Tokenize_GivenVectorOfDoubles_ConvertsTokens)
    {
        // The initial 0.5 must survive: tokens are appended, and the vector is not cleared.
        std::vector<double> values = { 0.5 };
        // Neighbouring delimiters count as one separator and those at either end are skipped, so
        // no empty token reaches the number conversion.
        tokenize("  [1, 2.5 ,-3e2 ] ", ",[] ", values);

        const double expected[] = { 0.5, 1.0, 2.5, -300.0 };
        ASSERT_EQ(4, values.size());
        EXPECT_SEQUENCE_EQ(4, expected, values);
    }

    TEST_CASE(Tokenize_GivenTokenThatIsNotANumber_ThrowsAndKeepsPreviousValues)
    {
        std::vector<double> values;
        EXPECT_EXCEPTION(ExceptionStringConversionError, { tokenize("1 2 x 4", " ", values); });
        // There is no rollback: 1 and 2 were stored before x failed, and the 4 after it is not
        // reached.
        EXPECT_EQ(2, values.size());
    }

    TEST_CASE(Tokenize_GivenEmptyDelimiterSet_YieldsWholeText)
    {
        std::vector<std::string> tokens;
        tokenize("a b", "", tokens);
        EXPECT_EQ(make_vector("a b"), tokens);
    }

    TEST_CASE(Tokenize_GivenArrayOfGivenCapacity_StopsWhenFull)
    {
        double values[3] = { 0.0, 0.0, 0.0 };

        EXPECT_EQ(2, tokenize("1 2", " ", values, 3));
        // Reading stops once three values are stored, so the last token is not converted and
        // cannot throw.
        EXPECT_EQ(3, tokenize("4 5 6 7 not-a-number", " ", values, 3));
        EXPECT_EQ(6.0, values[2]);
        EXPECT_EQ(0, tokenize("8", " ", values, 0));
        // Still 4 from the call before, since a capacity of 0 must leave the array alone.
        EXPECT_EQ(4.0, values[0]);
    }

    TEST_CASE(Split_GivenSeveralDelimiters_CutsAtEachOfThem)
    {
        std::vector<std::string> fields = { "first" };
        // In contrast to tokenize, each delimiter ends a field, so ;; yields an empty string
        // between b and c.
        split("a,b;;c", ",;", fields);
        EXPECT_EQ(make_vector("first", "a", "b", "", "c"), fields);
    }

    TEST_CASE(Split_GivenEmptyDelimiterSet_YieldsWholeText)
    {
        std::vector<std::string> fields;
        split("a,b", "", fields);
        EXPECT_EQ(make_vector("a,b"), fields);
    }

    TEST_CASE(Trim_GivenCustomCharacterSet_StripsOnlyThoseCharacters)
    {
        EXPECT_EQ("a-b", trim_both(std::string("--a-b--"), "-"));
        // A given set replaces the default one: only line breaks are stripped, and the leading
        // blank stays.
        EXPECT_EQ(" a", trim_right(std::string(" a\n\n"), "\n"));
        EXPECT_EQ("b", trim_left(std::string("xxyb"), "xy"));
    }

    TEST_CASE(Capitalize_TreatsEveryWhiteSpaceAsWordStartAndLeavesNonLetters)
    {
        EXPECT_EQ("  Hello   World ", capitalize("  hELLO   wORLD "));
        EXPECT_EQ("A\tB\nC", capitalize("a\tb\nc"));
        // The digit takes the place of the word's first letter, so the S after it is lowered and
        // not kept as a capital.
        EXPECT_EQ("1st 2nd", capitalize("1ST 2nd"));
        // The two bytes of the accented letter pass through unchanged and do not begin a new word,
        // so the T after them becomes lower case.
        EXPECT_EQ("\xC3\xA9t\xC3\xA9", capitalize("\xC3\xA9T\xC3\xA9"));
    }

    TEST_CASE(ReplaceSpecialXMLCharacters_EscapesAllFiveCharacters)
    {
        // Ampersands brought in by the replacements must not be escaped again, or &lt; would turn
        // into &amp;lt;.
        EXPECT_EQ("&lt;a href=&quot;x&quot; title=&apos;y&apos;&gt;&amp;",
            replace_special_xml_characters("<a href=\"x\" title='y'>&"));
    }

    TEST_CASE(GetNumberedString_GivenLongerSecondRun_ReplacesItPiecewise)
    {
        // The first run sets the width, so 7 becomes 07. The second run is replaced two marks at a
        // time, which fills four of its five marks and leaves the last one.
        EXPECT_EQ("07-0707#", get_numbered_string("##-#####", 7));
        EXPECT_EQ("frame.0001.exr", get_numbered_string("frame.####.exr", 1));
    }

    TEST_CASE(GetNumberedStringMaxValue_GivenLongRuns_ReturnsLargestValues)
    {
        EXPECT_EQ(9, get_numbered_string_max_value("#"));
        // Nineteen nines still fit in 64 bits, but twenty-five do not, so the next result is held
        // at the largest value instead of wrapping around.
        EXPECT_EQ(9999999999999999999ull, get_numbered_string_max_value(std::string(19, '#')));
        EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), get_numbered_string_max_value(std::string(25, '#')));
    }

    TEST_CASE(MakeSafeFilename_ReplacesEveryByteOutsideTheSafeSet)
    {
        // Replacement works on bytes, so the two-byte letter gives two underscores. The literal is
        // split because the c would otherwise be read as another hexadecimal digit of the escape.
        EXPECT_EQ("a_b__c_", make_safe_filename("a b\xC3\xA9" "c:"));
        EXPECT_EQ("..__etc_passwd", make_safe_filename("..//etc/passwd"));
    }

    TEST_CASE(PadLeft_PadsShortTextsOnly)
    {
        EXPECT_EQ("00042", pad_left("42", '0', 5));
        EXPECT_EQ("123456", pad_left("123456", '0', 5));
        EXPECT_EQ("  ", pad_left("", ' ', 2));
    }

    TEST_CASE(FastStrtolBase10_ParsesSignsAndDigits)
    {
        const char* end = nullptr;

        EXPECT_EQ(123, fast_strtol_base10("123abc", &end));
        EXPECT_EQ(std::string("abc"), std::string(end));

        EXPECT_EQ(-42, fast_strtol_base10("-42", &end));
        EXPECT_EQ('\0', *end);

        EXPECT_EQ(7, fast_strtol_base10("+7", nullptr));

        const char* text = "-";
        // A sign without digits gives 0 but is still consumed, so the end lies after it. In the
        // next case a leading blank is not skipped, and the end stays at the start.
        EXPECT_EQ(0, fast_strtol_base10(text, &end));
        EXPECT_EQ(text + 1, end);

        text = " 1";
        EXPECT_EQ(0, fast_strtol_base10(text, &end));
        EXPECT_EQ(text, end);

        // The magnitude is one more than the largest positive 64-bit value, so it is representable
        // only as a negative number.
        EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), fast_strtol_base10("-9223372036854775808"));
    }

    TEST_CASE(FastStrtod_ReportsTheEndOfTheNumber)
    {
        const char* end = nullptr;

        const char* text = "1e";
        // The exponent mark is consumed even without digits after it, whereas std::strtod would
        // stop right after the 1.
        EXPECT_EQ(1.0, fast_strtod(text, &end));
        EXPECT_EQ(text + 2, end);

        text = "-.e+";
        EXPECT_EQ(0.0, fast_strtod(text, &end));
        EXPECT_EQ(text + 4, end);

        text = "2.5 3";
        EXPECT_EQ(2.5, fast_strtod(text, &end));
        EXPECT_EQ(text + 3, end);
    }

    TEST_CASE(FastStrtod_GivenLargeExponents_AgreesWithStrtod)
    {
        static const char* const Texts[] =
        {
            "1e100", "1e-100", "-4.9406564584124654e-300", "2.5e200", "123456789012345678901234567890"
        };

        for (const char* text : Texts)
            EXPECT_FEQ_EPS(std::strtod(text, nullptr), fast_strtod(text), 1.0e-14);

        // The exponents are too large for a 32-bit integer, so they must lead to infinity or zero
        // and not wrap to some ordinary value.
        EXPECT_TRUE(std::isinf(fast_strtod("1e999999999999")));
        EXPECT_EQ(0.0, fast_strtod("1e-999999999999"));
    }

    TEST_CASE(DuplicateString_MakesAnIndependentCopy)
    {
        char original[] = "bunny";
        char* copy = duplicate_string(original);
        // If both pointers shared one buffer, the copy would now read funny.
        original[0] = 'f';

        EXPECT_EQ(std::string("bunny"), std::string(copy));
        EXPECT_TRUE(copy != original);

        // The copy belongs to the caller and is returned through free_string, which must also
        // accept a null pointer.
        free_string(copy);
        free_string(nullptr);
    }

    TEST_CASE(MakeVector_KeepsArgumentOrder)
    {
        EXPECT_EQ(std::vector<int>{ 10 }, make_vector(10));
        EXPECT_EQ((std::vector<int>{ 10, 20, 30 }), make_vector(10, 20, 30));

        const std::vector<std::string> expected = { "a", "b", "c", "d", "e", "f" };
        EXPECT_EQ(expected, make_vector("a", "b", "c", "d", "e", "f"));
        EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 4), make_vector("a", "b", "c", "d"));
    }

    TEST_CASE(ToString_GivenStandardVectors_JoinsElements)
    {
        EXPECT_EQ("", to_string(std::vector<int>()));
        EXPECT_EQ("1 -2 3", to_string(std::vector<int>{ 1, -2, 3 }));
        EXPECT_EQ("0.5 1 1e+10", to_string(std::vector<double>{ 0.5, 1.0, 1e10 }));
        EXPECT_EQ("", to_string(std::vector<std::string>()));
        // Strings are quoted so that blanks and empty elements remain visible; a quote inside an
        // element is written as it is.
        EXPECT_EQ("\"a\" \"b c\" \"\" \"d\"e\"", to_string(std::vector<std::string>{ "a", "b c", "", "d\"e" }));
    }

    TEST_CASE(WriteSequenceQuotes_WritesOnlyTheFirstElements)
    {
        const std::vector<std::string> items = { "x", "y", "z" };

        std::ostringstream two;
        // The count limits the output to two of three items, with no blank after the last one
        // written.
        impl::write_sequence_quotes(two, items, 2);
        EXPECT_EQ("\"x\" \"y\"", two.str());

        std::ostringstream none;
        impl::write_sequence_quotes(none, items, 0);
        EXPECT_EQ("", none.str());
    }
}
