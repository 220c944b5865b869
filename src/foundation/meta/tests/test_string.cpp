/*
 * Pins down the string helpers with small fixed inputs and exact expected results, from number
 * conversion and trimming to file names, durations and spelling suggestions. The tests keep no
 * shared state, so their order does not matter. Most call a helper directly; tokenize() and
 * split() go through wrappers that turn their output parameter into a return value, and
 * fast_strtod() is judged against the C library's strtod(). The suite opens both std and
 * foundation, so calls meant for foundation::to_string() are qualified to keep them apart from
 * std::to_string().
 */
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/makevector.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_String)
{
    using namespace std;

    // An empty class that serves as a pointee type: the tests below format pointers to it as
    // addresses, and no object of it is created or dereferenced.
    class Foo
    {
    };

    //
    // Conversions of values to text and back.
    //

    TEST_CASE(ToString_GivenZeroAsInt_ReturnsCorrespondingString)
    {
        const int n = 0;

        // Binds to std::to_string(int), an exact non-template match.
        EXPECT_EQ("0", to_string(n));
    }

    TEST_CASE(ToString_GivenBoolValues_ReturnsCorrespondingStrings)
    {
        // Booleans become words, where std::to_string() would promote them to int and give "1" and
        // "0".
        EXPECT_EQ("true", foundation::to_string(true));
        EXPECT_EQ("false", foundation::to_string(false));
    }

    // int8_t is a character type, and a plain stream would print the value 42 as the character
    // '*'. The template argument is spelled out because the literals are of type int.
    TEST_CASE(ToString_GivenInt8Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<int8_t>(0));
        EXPECT_EQ("42", foundation::to_string<int8_t>(42));
        EXPECT_EQ("-1", foundation::to_string<int8_t>(-1));
    }

    TEST_CASE(ToString_GivenInt16Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<int16_t>(0));
        EXPECT_EQ("42", foundation::to_string<int16_t>(42));
        EXPECT_EQ("-1", foundation::to_string<int16_t>(-1));
    }

    TEST_CASE(ToString_GivenInt32Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<int32_t>(0));
        EXPECT_EQ("42", foundation::to_string<int32_t>(42));
        EXPECT_EQ("-1", foundation::to_string<int32_t>(-1));
    }

    TEST_CASE(ToString_GivenInt64Values_ReturnsCorrespondingStrings)
    {
        // The literals are converted to 64 bits by the explicit template argument; without it they
        // would select the int version.
        EXPECT_EQ("0", foundation::to_string<int64_t>(0));
        EXPECT_EQ("42", foundation::to_string<int64_t>(42));
        EXPECT_EQ("-1", foundation::to_string<int64_t>(-1));
    }

    // uint8_t has the same trap as int8_t: it has to be formatted as a number, not as the
    // character with that code.
    TEST_CASE(ToString_GivenUInt8Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<uint8_t>(0));
        EXPECT_EQ("42", foundation::to_string<uint8_t>(42));
    }

    TEST_CASE(ToString_GivenUInt16Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<uint16_t>(0));
        EXPECT_EQ("42", foundation::to_string<uint16_t>(42));
    }

    TEST_CASE(ToString_GivenUInt32Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<uint32_t>(0));
        EXPECT_EQ("42", foundation::to_string<uint32_t>(42));
    }

    TEST_CASE(ToString_GivenUInt64Values_ReturnsCorrespondingStrings)
    {
        EXPECT_EQ("0", foundation::to_string<uint64_t>(0));
        EXPECT_EQ("42", foundation::to_string<uint64_t>(42));
    }

    TEST_CASE(ToString_GivenNullptrValues_ReturnsCorrespondingStrings)
    {
        // nullptr has a type of its own, std::nullptr_t, and needs handling apart from pointers
        // that happen to be null.
        EXPECT_EQ("<null>", foundation::to_string(nullptr));
    }

    TEST_CASE(ToString_GivenNonNullVoidPointer_ReturnsCorrespondingString)
    {
        // The address is made up and never dereferenced. It fills all 64 bits, so the expected
        // text shows a "0x" prefix, upper-case digits and no lost upper half; the test needs
        // 64-bit pointers for that.
        void* ptr = reinterpret_cast<void*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullConstVoidPointer_ReturnsCorrespondingString)
    {
        // The same address through a pointer to const, which is a different argument type and must
        // give the same text.
        void const* ptr = reinterpret_cast<void const*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullVoidPointer_ReturnsCorrespondingString)
    {
        // A null pointer is written as "<null>", not as an address of zeros.
        void* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullConstVoidPointer_ReturnsCorrespondingString)
    {
        void const* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullClassPointer_ReturnsCorrespondingString)
    {
        // A pointer to a class is formatted by its address, just like void*; the pointed-to type
        // does not appear in the text.
        Foo* ptr = reinterpret_cast<Foo*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullConstClassPointer_ReturnsCorrespondingString)
    {
        Foo const* ptr = reinterpret_cast<Foo const*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullClassPointer_ReturnsCorrespondingString)
    {
        Foo* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullConstClassPointer_ReturnsCorrespondingString)
    {
        Foo const* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullCString_ReturnsCorrespondingString)
    {
        // A writable array gives a char* rather than a const char*. Both have to be taken as text,
        // not as an address like other pointers.
        char s[] = "bunny";
        char* ptr = s;
        EXPECT_EQ("bunny", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullConstCString_ReturnsCorrespondingString)
    {
        char const* ptr = "bunny";
        EXPECT_EQ("bunny", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullCString_ReturnsCorrespondingString)
    {
        // Null has to be tested before the text is read, as building a std::string from a null
        // pointer is undefined. The result is the same marker as for other null pointers.
        char* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullConstCString_ReturnsCorrespondingString)
    {
        char const* ptr = nullptr;
        EXPECT_EQ("<null>", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenEmptyArray_ReturnsEmptyString)
    {
        // C++ has no arrays of length zero, so the array has one element and the count says 0. The
        // 42 must not show up in the result.
        const int array[] = { 42 };
        EXPECT_EQ("", foundation::to_string(array, 0));
    }

    TEST_CASE(ToString_GivenEmptyArrayWithCustomSeparator_ReturnsEmptyString)
    {
        const int array[] = { 42 };
        EXPECT_EQ("", foundation::to_string(array, 0, ";"));
    }

    TEST_CASE(ToString_GivenNonEmptyArray_ReturnsCorrespondingString)
    {
        static const int array[] = { 1, 2, 3 };
        // Without a separator argument the elements are joined by one space, with none before the
        // first or after the last.
        EXPECT_EQ("1 2 3", foundation::to_string(array, 3));
    }

    TEST_CASE(ToString_GivenNonEmptyArrayWithCustomSeparator_ReturnsCorrespondingString)
    {
        static const int array[] = { 1, 2, 3 };
        // The custom separator takes the place of the space instead of being added to it.
        EXPECT_EQ("1;2;3", foundation::to_string(array, 3, ";"));
    }

    TEST_CASE(FromString_GivenEmptyString_ThrowsExceptionStringConversionError)
    {
        // Empty text is an error, not a zero, so a missing value cannot pass for a real one.
        EXPECT_EXCEPTION(ExceptionStringConversionError,
        {
            from_string<int>("");
        });
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingInt8Values)
    {
        // Extracting an int8_t from a stream would take a single character, turning "42" into '4',
        // which is 52. The text has to be parsed as a number instead.
        EXPECT_EQ(0, from_string<int8_t>("0"));
        EXPECT_EQ(42, from_string<int8_t>("42"));
        EXPECT_EQ(-1, from_string<int8_t>("-1"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingInt16Values)
    {
        EXPECT_EQ(0, from_string<int16_t>("0"));
        EXPECT_EQ(42, from_string<int16_t>("42"));
        EXPECT_EQ(-1, from_string<int16_t>("-1"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingInt32Values)
    {
        EXPECT_EQ(0, from_string<int32_t>("0"));
        EXPECT_EQ(42, from_string<int32_t>("42"));
        EXPECT_EQ(-1, from_string<int32_t>("-1"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingInt64Values)
    {
        EXPECT_EQ(0, from_string<int64_t>("0"));
        EXPECT_EQ(42, from_string<int64_t>("42"));
        EXPECT_EQ(-1, from_string<int64_t>("-1"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingUInt8Values)
    {
        // Same as for int8_t: "42" is the number, not the code of its first character.
        EXPECT_EQ(0, from_string<uint8_t>("0"));
        EXPECT_EQ(42, from_string<uint8_t>("42"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingUInt16Values)
    {
        EXPECT_EQ(0, from_string<uint16_t>("0"));
        EXPECT_EQ(42, from_string<uint16_t>("42"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingUInt32Values)
    {
        EXPECT_EQ(0, from_string<uint32_t>("0"));
        EXPECT_EQ(42, from_string<uint32_t>("42"));
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingUInt64Values)
    {
        // Spelled as unsigned long long, which may be a type distinct from uint64_t, for instance
        // where uint64_t is unsigned long. The two then select different instantiations.
        EXPECT_EQ(0, from_string<unsigned long long>("0"));
        EXPECT_EQ(42, from_string<unsigned long long>("42"));
    }

    TEST_CASE(FromString_GivenIntegerPrecededBySpace_IgnoresSpaceAndReturnsIntegerValue)
    {
        // Leading blanks are skipped, as stream extraction does by default. The next test shows
        // that the end of the text is treated differently.
        EXPECT_EQ(42, from_string<int>(" 42"));
    }

    TEST_CASE(FromString_GivenIntegerFollowedBySpace_ThrowsExceptionStringConversionError)
    {
        // The whole text has to be used up: one blank left after the number is enough to throw.
        // Callers with padded text must trim it on the right first.
        EXPECT_EXCEPTION(ExceptionStringConversionError,
        {
            from_string<int>("42 ");
        });
    }

    //
    // Comparison, trimming, prefixes and suffixes.
    //

    TEST_CASE(StrcmpNocase)
    {
        // The results are exactly -1, 0 or 1, where the standard strcmp() promises no more than a
        // sign, so callers may compare against these values.
        EXPECT_EQ(0, strcmp_nocase("seal", "SEAL"));
        EXPECT_EQ(0, strcmp_nocase("HeLLo", "hEllO"));
        EXPECT_EQ(0, strcmp_nocase("", ""));
        EXPECT_EQ(-1, strcmp_nocase("a", "b"));
        // Case is put aside before ordering. By character code 'B' (66) comes before 'a' (97), so
        // a plain comparison would get the mixed pairs wrong.
        EXPECT_EQ(-1, strcmp_nocase("A", "b"));
        EXPECT_EQ(-1, strcmp_nocase("a", "B"));
        EXPECT_EQ(-1, strcmp_nocase("A", "B"));
        // When one text is a prefix of the other, the shorter one comes first; the empty string
        // therefore precedes "hello".
        EXPECT_EQ(-1, strcmp_nocase("an", "another"));
        EXPECT_EQ(-1, strcmp_nocase("", "hello"));
        // The pairs from above with the arguments swapped: the sign has to flip, or the function
        // could not be used for sorting.
        EXPECT_EQ(1, strcmp_nocase("b", "a"));
        EXPECT_EQ(1, strcmp_nocase("B", "a"));
        EXPECT_EQ(1, strcmp_nocase("b", "A"));
        EXPECT_EQ(1, strcmp_nocase("B", "A"));
        EXPECT_EQ(1, strcmp_nocase("another", "an"));
        EXPECT_EQ(1, strcmp_nocase("hello", ""));
    }

    TEST_CASE(TrimLeftHandlesEmptyString)
    {
        EXPECT_EQ("", trim_left(string("")));
    }

    TEST_CASE(TrimLeftHandlesBlankStrings)
    {
        EXPECT_EQ("", trim_left(string(" ")));
        // The blanks are the six characters that isspace() accepts in the C locale: space, tab,
        // newline, vertical tab, form feed and carriage return. Text made of nothing else shrinks
        // to the empty string.
        EXPECT_EQ("", trim_left(string(" \t\n\v\f\r ")));
    }

    TEST_CASE(TrimLeftHandlesRealStrings)
    {
        // Blanks at the far end stay: trimming on the left must not touch them.
        EXPECT_EQ("hello   ", trim_left(string("hello   ")));
        EXPECT_EQ("hello", trim_left(string(" \t\n\v\f\r hello")));
        EXPECT_EQ("hello   ", trim_left(string(" \t\n\v\f\r hello   ")));
    }

    TEST_CASE(TrimRightHandlesEmptyString)
    {
        EXPECT_EQ("", trim_right(string("")));
    }

    TEST_CASE(TrimRightHandlesBlankStrings)
    {
        EXPECT_EQ("", trim_right(string(" ")));
        // A scan from the end that finds no text has to stop at the beginning and give the empty
        // string.
        EXPECT_EQ("", trim_right(string(" \t\n\v\f\r ")));
    }

    TEST_CASE(TrimRightHandlesRealStrings)
    {
        // The mirror image of trim_left(): leading blanks are kept, trailing ones go.
        EXPECT_EQ("   hello", trim_right(string("   hello")));
        EXPECT_EQ("hello", trim_right(string("hello \t\n\v\f\r ")));
        EXPECT_EQ("   hello", trim_right(string("   hello \t\n\v\f\r ")));
    }

    TEST_CASE(TrimBothHandlesEmptyString)
    {
        EXPECT_EQ("", trim_both(string("")));
    }

    TEST_CASE(TrimBothHandlesBlankStrings)
    {
        EXPECT_EQ("", trim_both(string(" ")));
        EXPECT_EQ("", trim_both(string(" \t\n\v\f\r ")));
    }

    TEST_CASE(TrimBothHandlesRealStrings)
    {
        // One side at a time and then both, so that a failure on one end is not masked by the
        // other.
        EXPECT_EQ("hello", trim_both(string("hello \t\n\v\f\r ")));
        EXPECT_EQ("hello", trim_both(string(" \t\n\v\f\r hello")));
        EXPECT_EQ("hello", trim_both(string(" \t\n\v\f\r hello \t\n\v\f\r ")));
    }

    TEST_CASE(PrefixAllLines_PutsThePrefixInFrontOfEveryLine)
    {
        // The prefix goes in at the start and after each newline, so n newlines give n + 1
        // prefixes. Empty text counts as one line, and "one\n" ends in an empty second line that
        // gets its prefix too.
        EXPECT_EQ("osl: ", prefix_all_lines("", "osl: "));
        EXPECT_EQ("osl: one", prefix_all_lines("one", "osl: "));
        EXPECT_EQ("osl: one\nosl: two", prefix_all_lines("one\ntwo", "osl: "));
        EXPECT_EQ("osl: one\nosl: ", prefix_all_lines("one\n", "osl: "));
    }

    TEST_CASE(StartsWith)
    {
        // A prefix longer than the string.
        EXPECT_FALSE(starts_with(string("he"), string("hello")));
        EXPECT_FALSE(starts_with(string("world"), string("he")));
        // The "he" in "world hello" does not count, as it is not at the beginning; a plain search
        // would find it.
        EXPECT_FALSE(starts_with(string("world hello"), string("he")));
        EXPECT_TRUE(starts_with(string("hello"), string("he")));
        // A string is a prefix of itself.
        EXPECT_TRUE(starts_with(string("hello"), string("hello")));
    }

    TEST_CASE(EndsWith)
    {
        // A suffix longer than the string.
        EXPECT_FALSE(ends_with(string("ld"), string("world")));
        EXPECT_FALSE(ends_with(string("hello"), string("ld")));
        // "ld" occurs in the text, but not at its end.
        EXPECT_FALSE(ends_with(string("world hello"), string("ld")));
        EXPECT_TRUE(ends_with(string("world"), string("ld")));
        EXPECT_TRUE(ends_with(string("world"), string("world")));
    }

    //
    // Tokenizing and splitting.
    //

    vector<string> tokenize_wrapper(const string& text, const string& delimiters)
    {
        // tokenize() puts its result in a vector passed by reference; starting from a fresh one
        // keeps results of earlier calls out and gives EXPECT_EQ a value to compare.
        vector<string> tokens;
        tokenize(text, delimiters, tokens);
        return tokens;
    }

    // Does for split() what tokenize_wrapper() does for tokenize(), so the two can be compared on
    // the same inputs.
    vector<string> split_wrapper(const string& text, const string& delimiters)
    {
        vector<string> fields;
        split(text, delimiters, fields);
        return fields;
    }

    TEST_CASE(TestTokenize)
    {
        // Runs of delimiters count as one separator and those at the ends are dropped, so an empty
        // token is not produced: text made of newlines alone gives an empty vector.
        EXPECT_EQ(vector<string>(), tokenize_wrapper("", "\n"));
        EXPECT_EQ(vector<string>(), tokenize_wrapper("\n", "\n"));
        EXPECT_EQ(vector<string>(), tokenize_wrapper("\n\n", "\n"));
        EXPECT_EQ(vector<string>(), tokenize_wrapper("\n\n\n", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("hello", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("hello\n", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("hello\n\n", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("\nhello", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("\n\nhello", "\n"));
        EXPECT_EQ(make_vector("hello"), tokenize_wrapper("\n\nhello\n\n", "\n"));
        EXPECT_EQ(make_vector("hello", "world"), tokenize_wrapper("hello\nworld", "\n"));
        EXPECT_EQ(make_vector("hello", "world"), tokenize_wrapper("hello\n\nworld", "\n"));
        // The second argument is a set of characters, not a separator string: 'X' and '\n' each
        // split on their own.
        EXPECT_EQ(make_vector("hello", "world", "bunny"), tokenize_wrapper("helloXworld\nbunny", "X\n"));
        // A list in brackets can be read in one call. With comma, brackets and space as
        // delimiters, the ", " after 1 and the " ," after 2 are runs that separate once, leaving
        // "1", "2" and "3".
        EXPECT_EQ(make_vector("1", "2", "3"), tokenize_wrapper("  [1, 2 ,3 ] ", ",[] "));
    }

    TEST_CASE(TestSplit)
    {
        // Unlike tokenize(), split() ends a field at each delimiter and keeps empty fields, so n
        // delimiters give n + 1 fields. Empty text has no delimiter and gives one empty field, not
        // an empty vector.
        EXPECT_EQ(make_vector(""), split_wrapper("", "\n"));
        EXPECT_EQ(make_vector("", ""), split_wrapper("\n", "\n"));
        EXPECT_EQ(make_vector("", "", ""), split_wrapper("\n\n", "\n"));
        EXPECT_EQ(make_vector("", "", "", ""), split_wrapper("\n\n\n", "\n"));
        EXPECT_EQ(make_vector("hello"), split_wrapper("hello", "\n"));
        EXPECT_EQ(make_vector("hello", ""), split_wrapper("hello\n", "\n"));
        EXPECT_EQ(make_vector("hello", "", ""), split_wrapper("hello\n\n", "\n"));
        EXPECT_EQ(make_vector("", "hello"), split_wrapper("\nhello", "\n"));
        EXPECT_EQ(make_vector("", "hello", ""), split_wrapper("\nhello\n", "\n"));
        EXPECT_EQ(make_vector("", "hello", "", ""), split_wrapper("\nhello\n\n", "\n"));
        EXPECT_EQ(make_vector("", "", "hello"), split_wrapper("\n\nhello", "\n"));
        EXPECT_EQ(make_vector("", "", "hello", ""), split_wrapper("\n\nhello\n", "\n"));
        // Four newlines give five fields, with "hello" in the middle. The position of a field is
        // kept, which matters for tables with empty cells.
        EXPECT_EQ(make_vector("", "", "hello", "", ""), split_wrapper("\n\nhello\n\n", "\n"));
    }

    //
    // Replacing and formatting.
    //

    TEST_CASE(Join_PutsTheSeparatorBetweenTwoTexts)
    {
        // n texts take n - 1 separators: none for an empty vector or a single text, two for "a, b,
        // c".
        EXPECT_EQ("", join(vector<string>(), ", "));
        EXPECT_EQ("a", join(vector<string>{ "a" }, ", "));
        EXPECT_EQ("a, b, c", join(vector<string>{ "a", "b", "c" }, ", "));
    }

    TEST_CASE(Replace_GivenEmptyString_ReturnsEmptyString)
    {
        // With nothing to search in, the replacement must not appear.
        const string result = replace("", "aa", "bbb");
        EXPECT_EQ("", result);
    }

    TEST_CASE(Replace_GivenNonMatchingString_ReturnsInputString)
    {
        const string result = replace("xyz", "aa", "bbb");
        EXPECT_EQ("xyz", result);
    }

    TEST_CASE(Replace_GivenPartiallyMatchingString_ReturnsInputString)
    {
        // The single 'a' begins a match that is not completed. It has to be kept in the output,
        // not swallowed.
        const string result = replace("axyz", "aa", "bbb");
        EXPECT_EQ("axyz", result);
    }

    TEST_CASE(Replace_GivenStringWithSingleMatch_ReplacesMatch)
    {
        // The replacement is one character longer than what it replaces, so the result grows from
        // 5 to 6 characters.
        const string result = replace("xyaaz", "aa", "bbb");
        EXPECT_EQ("xybbbz", result);
    }

    TEST_CASE(Replace_GivenStringWithMultipleMatches_ReplacesMatches)
    {
        // The first replacement moves what follows by one: the second "aa" starts at index 4 of
        // the input, and its "bbb" at index 5 of the result. A search that used stale positions
        // would miss it or cut it in half.
        const string result = replace("xaayaaz", "aa", "bbb");
        EXPECT_EQ("xbbbybbbz", result);
    }

    TEST_CASE(Replace_GivenStringWithMatchAtTheBeginning_ReplacesMatch)
    {
        // A match at index 0, with no text before it to copy.
        const string result = replace("aaxyz", "aa", "bbb");
        EXPECT_EQ("bbbxyz", result);
    }

    TEST_CASE(Replace_GivenStringWithMatchAtTheEnd_ReplacesMatch)
    {
        // A match that ends with the text: there is no remainder to copy after it.
        const string result = replace("xyzaa", "aa", "bbb");
        EXPECT_EQ("xyzbbb", result);
    }

    TEST_CASE(Format_GivenStringWithoutPlaceholders_ReturnsString)
    {
        // An argument that no placeholder refers to is ignored rather than appended or reported.
        const string result = format("hello", "world");
        EXPECT_EQ("hello", result);
    }

    TEST_CASE(Format_GivenStringWithSinglePlaceholder_ReturnsFormattedString)
    {
        const string result = format("hello {0}", "world");
        EXPECT_EQ("hello world", result);
    }

    TEST_CASE(Format_GivenStringWithSinglePlaceholderRepeatedTwice_ReturnsFormattedString)
    {
        // A placeholder may occur more than once, so replacing just the first occurrence is not
        // enough.
        const string result = format("{0} hello {0}", "yay");
        EXPECT_EQ("yay hello yay", result);
    }

    TEST_CASE(Format_GivenStringWithFourPlaceholders_ReturnsFormattedString)
    {
        // The number in braces selects the argument by position, counted from 0, whatever the
        // order in the pattern: {3} is "d" and {0} is "a".
        const string result = format("{3} {2} {1} {0} {1} {2} {3}", "a", "b", "c", "d");
        EXPECT_EQ("d c b a b c d", result);
    }

    //
    // Numbered strings and XML characters.
    //

    TEST_CASE(GetNumberedStringMaxValue_GivenEmptyPattern_ReturnsZero)
    {
        // The result is the largest number that fits in the hashes, 10^n - 1 for n of them; with
        // none it is 10^0 - 1 = 0.
        const size_t max_value = get_numbered_string_max_value("");
        EXPECT_EQ(0, max_value);
    }

    TEST_CASE(GetNumberedStringMaxValue_GivenPatternWithoutHashes_ReturnsZero)
    {
        const size_t max_value = get_numbered_string_max_value("hello");
        EXPECT_EQ(0, max_value);
    }

    TEST_CASE(GetNumberedStringMaxValue_GivenPatternWithThreeHashesAtTheBeginning_Returns999)
    {
        // Three hashes give 1000 - 1 = 999. The tests move them to the start, the middle and the
        // end, as their position must not matter.
        const size_t max_value = get_numbered_string_max_value("###hello");
        EXPECT_EQ(999, max_value);
    }

    TEST_CASE(GetNumberedStringMaxValue_GivenPatternWithThreeHashesInTheMiddle_Returns999)
    {
        const size_t max_value = get_numbered_string_max_value("he###llo");
        EXPECT_EQ(999, max_value);
    }

    TEST_CASE(GetNumberedStringMaxValue_GivenPatternWithThreeHashesAtTheEnd_Returns999)
    {
        const size_t max_value = get_numbered_string_max_value("hello###");
        EXPECT_EQ(999, max_value);
    }

    TEST_CASE(GetNumberedString_GivenEmptyPattern_ReturnsEmptyString)
    {
        const string result = get_numbered_string("", 12);
        EXPECT_EQ("", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithoutHashes_ReturnsPatternUnmodified)
    {
        // Without hashes there is no place for the number: the 12 is dropped, so different values
        // give the same string.
        const string result = get_numbered_string("hello", 12);
        EXPECT_EQ("hello", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithSingleHashAtTheBeginning_GivenSingleDigitValue_ReplacesHashByValue)
    {
        // A single hash takes a one-digit value without padding.
        const string result = get_numbered_string("#hello", 5);
        EXPECT_EQ("5hello", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithSingleHashInTheMiddle_GivenSingleDigitValue_ReplacesHashByValue)
    {
        const string result = get_numbered_string("he#llo", 5);
        EXPECT_EQ("he5llo", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithSingleHashAtTheEnd_GivenSingleDigitValue_ReplacesHashByValue)
    {
        const string result = get_numbered_string("hello#", 5);
        EXPECT_EQ("hello5", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithThreeHashes_GivenSingleDigitValue_ReplacesHashesByValue)
    {
        // The value is padded with zeros to the number of hashes, so 5 in three hashes becomes
        // 005.
        const string result = get_numbered_string("hel###lo", 5);
        EXPECT_EQ("hel005lo", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithThreeHashes_GivenTwoDigitsValue_ReplacesHashesByValue)
    {
        const string result = get_numbered_string("hello###", 12);
        EXPECT_EQ("hello012", result);
    }

    TEST_CASE(GetNumberedString_GivenPatternWithThreeHashes_GivenFourDigitsValue_ReplacesHashesByValue)
    {
        // 1234 is above the 999 that get_numbered_string_max_value() gives for three hashes. No
        // digit is cut off; the string gets one character longer instead, so names stop having the
        // same length past that value.
        const string result = get_numbered_string("hello###", 1234);
        EXPECT_EQ("hello1234", result);
    }

    TEST_CASE(ReplaceSpecialXMLCharacters_GivenEmptyString_ReturnsEmptyString)
    {
        const string result = replace_special_xml_characters("");
        EXPECT_EQ("", result);
    }

    TEST_CASE(ReplaceSpecialXMLCharacters_GivenStringWithAmpersand_ReplacesAmpersandByEntity)
    {
        // The ampersand starts an XML entity, so as plain text it has to be written as one itself.
        const string result = replace_special_xml_characters("aa&bb");
        EXPECT_EQ("aa&amp;bb", result);
    }

    TEST_CASE(ReplaceSpecialXMLCharacters_GivenStringWithQuoteThenAmpersand_ReplacesQuoteAndAmpersandByEntities)
    {
        // Checks the order of replacement. If quotes were replaced first and ampersands
        // afterwards, the '&' of the new "&quot;" would be escaped again and give "&amp;quot;".
        const string result = replace_special_xml_characters("aa\"&bb");
        EXPECT_EQ("aa&quot;&amp;bb", result);
    }

    TEST_CASE(ReplaceSpecialXMLCharacters_GivenStringWithXMLEntity_ReplacesAmpersandByEntity)
    {
        // Input is taken as plain text even where it looks like an entity, so the function must be
        // applied once: a second pass escapes the result of the first.
        const string result = replace_special_xml_characters("aa&amp;bb");
        EXPECT_EQ("aa&amp;amp;bb", result);
    }

    //
    // Fast number parsing.
    //

    bool fast_strtod_ok(const char* s)
    {
        // strtod() serves as the reference. Both end pointers are null, so this helper compares
        // values alone; where parsing stops is checked in
        // FastStrtod_GivenLongMantissaOrHugeExponent_AgreesWithStrtodAndStopsWhereItDoes.
        const double reference = strtod(s, nullptr);
        const double candidate = fast_strtod(s, nullptr);
        // A tolerance of 1.0e-14 instead of equality: the fast parser may differ from strtod() in
        // the last digits of a double.
        return feq(reference, candidate, 1.0e-14);
    }

    TEST_CASE(FastStrtod)
    {
        // Mantissas without an exponent, under no sign, plus and minus. Digits may be missing on
        // one side of the point, as in "1." and ".1".
        EXPECT_TRUE(fast_strtod_ok("1"));
        EXPECT_TRUE(fast_strtod_ok("+1"));
        EXPECT_TRUE(fast_strtod_ok("-1"));
        EXPECT_TRUE(fast_strtod_ok("1."));
        EXPECT_TRUE(fast_strtod_ok("+1."));
        EXPECT_TRUE(fast_strtod_ok("-1."));
        EXPECT_TRUE(fast_strtod_ok(".1"));
        EXPECT_TRUE(fast_strtod_ok("+.1"));
        EXPECT_TRUE(fast_strtod_ok("-.1"));
        EXPECT_TRUE(fast_strtod_ok("1.0"));
        EXPECT_TRUE(fast_strtod_ok("+1.0"));
        EXPECT_TRUE(fast_strtod_ok("-1.0"));

        // From here on, a group takes one form of mantissa through 3 signs, 'e' or 'E', and 3 ways
        // to sign the exponent: 18 combinations.
        EXPECT_TRUE(fast_strtod_ok("1e8"));
        EXPECT_TRUE(fast_strtod_ok("1e-8"));
        EXPECT_TRUE(fast_strtod_ok("1e+8"));
        EXPECT_TRUE(fast_strtod_ok("1E8"));
        EXPECT_TRUE(fast_strtod_ok("1E-8"));
        EXPECT_TRUE(fast_strtod_ok("1E+8"));
        EXPECT_TRUE(fast_strtod_ok("+1e8"));
        EXPECT_TRUE(fast_strtod_ok("+1e-8"));
        EXPECT_TRUE(fast_strtod_ok("+1e+8"));
        EXPECT_TRUE(fast_strtod_ok("+1E8"));
        EXPECT_TRUE(fast_strtod_ok("+1E-8"));
        EXPECT_TRUE(fast_strtod_ok("+1E+8"));
        EXPECT_TRUE(fast_strtod_ok("-1e8"));
        EXPECT_TRUE(fast_strtod_ok("-1e-8"));
        EXPECT_TRUE(fast_strtod_ok("-1e+8"));
        EXPECT_TRUE(fast_strtod_ok("-1E8"));
        EXPECT_TRUE(fast_strtod_ok("-1E-8"));
        EXPECT_TRUE(fast_strtod_ok("-1E+8"));

        // The exponent follows the point directly, so the parser must accept an empty fraction
        // before it.
        EXPECT_TRUE(fast_strtod_ok("1.e8"));
        EXPECT_TRUE(fast_strtod_ok("1.e-8"));
        EXPECT_TRUE(fast_strtod_ok("1.e+8"));
        EXPECT_TRUE(fast_strtod_ok("1.E8"));
        EXPECT_TRUE(fast_strtod_ok("1.E-8"));
        EXPECT_TRUE(fast_strtod_ok("1.E+8"));
        EXPECT_TRUE(fast_strtod_ok("+1.e8"));
        EXPECT_TRUE(fast_strtod_ok("+1.e-8"));
        EXPECT_TRUE(fast_strtod_ok("+1.e+8"));
        EXPECT_TRUE(fast_strtod_ok("+1.E8"));
        EXPECT_TRUE(fast_strtod_ok("+1.E-8"));
        EXPECT_TRUE(fast_strtod_ok("+1.E+8"));
        EXPECT_TRUE(fast_strtod_ok("-1.e8"));
        EXPECT_TRUE(fast_strtod_ok("-1.e-8"));
        EXPECT_TRUE(fast_strtod_ok("-1.e+8"));
        EXPECT_TRUE(fast_strtod_ok("-1.E8"));
        EXPECT_TRUE(fast_strtod_ok("-1.E-8"));
        EXPECT_TRUE(fast_strtod_ok("-1.E+8"));

        // No digit before the point, with an exponent on top.
        EXPECT_TRUE(fast_strtod_ok(".1e8"));
        EXPECT_TRUE(fast_strtod_ok(".1e-8"));
        EXPECT_TRUE(fast_strtod_ok(".1e+8"));
        EXPECT_TRUE(fast_strtod_ok(".1E8"));
        EXPECT_TRUE(fast_strtod_ok(".1E-8"));
        EXPECT_TRUE(fast_strtod_ok(".1E+8"));
        EXPECT_TRUE(fast_strtod_ok("+.1e8"));
        EXPECT_TRUE(fast_strtod_ok("+.1e-8"));
        EXPECT_TRUE(fast_strtod_ok("+.1e+8"));
        EXPECT_TRUE(fast_strtod_ok("+.1E8"));
        EXPECT_TRUE(fast_strtod_ok("+.1E-8"));
        EXPECT_TRUE(fast_strtod_ok("+.1E+8"));
        EXPECT_TRUE(fast_strtod_ok("-.1e8"));
        EXPECT_TRUE(fast_strtod_ok("-.1e-8"));
        EXPECT_TRUE(fast_strtod_ok("-.1e+8"));
        EXPECT_TRUE(fast_strtod_ok("-.1E8"));
        EXPECT_TRUE(fast_strtod_ok("-.1E-8"));
        EXPECT_TRUE(fast_strtod_ok("-.1E+8"));

        // Digits on both sides of the point, where the fraction and the exponent both shift the
        // value.
        EXPECT_TRUE(fast_strtod_ok("1.2e8"));
        EXPECT_TRUE(fast_strtod_ok("1.2e-8"));
        EXPECT_TRUE(fast_strtod_ok("1.2e+8"));
        EXPECT_TRUE(fast_strtod_ok("1.2E8"));
        EXPECT_TRUE(fast_strtod_ok("1.2E-8"));
        EXPECT_TRUE(fast_strtod_ok("1.2E+8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2e8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2e-8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2e+8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2E8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2E-8"));
        EXPECT_TRUE(fast_strtod_ok("+1.2E+8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2e8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2e-8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2e+8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2E8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2E-8"));
        EXPECT_TRUE(fast_strtod_ok("-1.2E+8"));
    }

    TEST_CASE(FastStrtod_GivenLongMantissaOrHugeExponent_AgreesWithStrtodAndStopsWhereItDoes)
    {
        // 400 digits are beyond the range of a double, which ends near 1.8e308, so a mantissa
        // accumulated on its own would overflow or vanish before its exponent is applied.
        const string zeros(400, '0');
        const string nines(500, '9');

        // Mantissa and exponent have to be weighed together. In "0." + zeros + "1e400" the 1 is
        // worth 1e-401, and the exponent brings it back to 0.1; "1" + zeros + "e-400" is 1. The
        // 500 nines with "e-500" come out near 1. Other rows really leave the range and give
        // infinity or 0, a zero mantissa stays 0 under "e99999", and one exponent has more digits
        // than a 64-bit integer holds.
        const string rows[] =
        {
            "1." + zeros,
            "-1." + zeros + "e5",
            "0." + string(300, '0') + "1",
            "0." + zeros + "1",
            "0." + zeros + "1e400",
            "0." + string(50, '0') + "123456789e50",
            "1" + zeros,
            "1" + zeros + "e-400",
            "1" + zeros + ".5e-401",
            "000" + zeros + "1.5",
            nines + "e-500",
            nines + "." + nines + "e-700",
            "123456789012345678901234567890123456789012345",
            "0.12345678901234567890123456789012345678901234567890",
            "1e99999",
            "-1e400",
            "1e-99999",
            "0e99999",
            "0." + zeros + "1e99999",
            "1" + zeros + "e-99999999999999999999",
            "1.5e+" + zeros + "5",
            "2.5e-" + zeros + "3x",
        };

        for (const string& row : rows)
        {
            // strtod() takes a pointer to char* and fast_strtod() one to const char*, so the two
            // end pointers differ in type.
            char* reference_end;
            const double reference = strtod(row.c_str(), &reference_end);

            const char* candidate_end;
            const double candidate = fast_strtod(row.c_str(), &candidate_end);

            // Infinity is compared exactly: a difference of two infinities is NaN, which no
            // tolerance accepts.
            if (std::isinf(reference))
                EXPECT_EQ(reference, candidate);
            else EXPECT_FEQ_EPS(reference, candidate, 1.0e-14);

            // Offsets from the start of the row. Digits that no longer affect the value must still
            // be consumed, and in the last row both parsers have to stop in front of the 'x'.
            EXPECT_EQ(reference_end - row.c_str(), candidate_end - row.c_str());
        }
    }

    TEST_CASE(TestFastStrtodPrecision)
    {
        // The fixed seed gives the same 1000 values on each run, so a failure can be repeated.
        SimdMersenneTwister rng(5489);

        char str[1000];

        for (size_t i = 0; i < 1000; ++i)
        {
            // The factor scales the integer to between 0 and 1, and the next line spreads that
            // over -1 to 1: a = 0.25 gives -0.75 + 0.25 = -0.5.
            const double a = rng.rand_uint32() * 2.3283064370807974e-10;
            const double mantissa = -1.0 * (1.0 - a) + 1.0 * a;

            // This factor is slightly smaller than the one above and keeps b below 1, so the
            // exponent below does not reach 301.
            const double b = rng.rand_uint32() * 2.3283064365386963e-10;
            // Equals 601 * b - 300, cut towards zero: b = 0 gives -300 and b = 0.5 gives 0.5, cut
            // to 0. The largest result is 300.
            const int exponent = static_cast<int>(301.0 * b + (-300.0) * (1.0 - b));

            // Multiplies by a power of two, not of ten, so magnitudes go up to about 2^300, or
            // 2e90.
            const double value = ldexp(mantissa, exponent);

            // One digit before the point and 16 after it make 17 significant digits, enough to
            // tell any two doubles apart. The text takes some 25 characters of the buffer.
            sprintf(str, "%.16e", value);

            EXPECT_TRUE(fast_strtod_ok(str));
        }
    }

    //
    // Safe file names and capitalisation.
    //

    TEST_CASE(MakeSafeFilename_GivenSafeFilename_ReturnsFilenameUnchanged)
    {
        // Letters, digits, '-', '_' and '.' pass through, so the extension survives.
        const string result = make_safe_filename("hello-world_42.txt");
        EXPECT_EQ("hello-world_42.txt", result);
    }

    TEST_CASE(MakeSafeFilename_GivenUnsafeFilename_ReturnsSafeFilename)
    {
        // The slash, the space and the exclamation mark each become one underscore. Neighbours are
        // not merged, so the length stays the same; different names can end up equal.
        const string result = make_safe_filename("hello/world !.txt");
        EXPECT_EQ("hello_world__.txt", result);
    }

    TEST_CASE(Capitalize_GivenEmptyString_ReturnsEmptyString)
    {
        const string result = capitalize("");
        EXPECT_EQ("", result);
    }

    TEST_CASE(Capitalize_GivenBlankString_ReturnsInputString)
    {
        // A blank has no case and is returned as it is, not trimmed.
        const string result = capitalize(" ");
        EXPECT_EQ(" ", result);
    }

    TEST_CASE(Capitalize_GivenSingleWord_ReturnsCapitalizedWord)
    {
        // The first letter is raised and the rest lowered: "aB" becomes "Ab", not "AB".
        const string result = capitalize("aB");
        EXPECT_EQ("Ab", result);
    }

    TEST_CASE(Capitalize_GivenTwoWords_ReturnsCapitalizedWords)
    {
        // A blank starts a new word, and a word of one letter is capitalised too.
        const string result = capitalize("aB c");
        EXPECT_EQ("Ab C", result);
    }

    TEST_CASE(Capitalize_GivenSingleWordSurroundedByBlanks_ReturnsInputStringWithCapitalizedWord)
    {
        // Blanks around the word stay, and the leading one must not use up the capital.
        const string result = capitalize(" heLLo ");
        EXPECT_EQ(" Hello ", result);
    }

    TEST_CASE(Capitalize_GivenTwoWordsSurroundedByBlanks_ReturnsInputStringWithCapitalizedWords)
    {
        // A word already in capitals is lowered after its first letter, so "CUTE" becomes "Cute";
        // abbreviations lose their capitals this way.
        const string result = capitalize(" hello CUTE carrot ");
        EXPECT_EQ(" Hello Cute Carrot ", result);
    }

    TEST_CASE(TestPrettyUInt)
    {
        EXPECT_EQ("0", pretty_uint(0));
        EXPECT_EQ("1", pretty_uint(1));
        EXPECT_EQ("10", pretty_uint(10));
        // Three digits are the most that go without a comma, and 1,000 is the first value to get
        // one. 100,000 shows that a full leading group has no comma in front.
        EXPECT_EQ("100", pretty_uint(100));
        EXPECT_EQ("1,000", pretty_uint(1000));
        EXPECT_EQ("10,000", pretty_uint(10000));
        EXPECT_EQ("100,000", pretty_uint(100000));
        EXPECT_EQ("1,000,000", pretty_uint(1000000));
    }

    TEST_CASE(PrettyIntHandlesPositiveValues)
    {
        EXPECT_EQ("0", pretty_int(0));
        EXPECT_EQ("1", pretty_int(1));
        EXPECT_EQ("10", pretty_int(10));
        EXPECT_EQ("100", pretty_int(100));
        // Positive values come out as from pretty_uint(), without a plus sign.
        EXPECT_EQ("1,000", pretty_int(1000));
        EXPECT_EQ("10,000", pretty_int(10000));
        EXPECT_EQ("100,000", pretty_int(100000));
        EXPECT_EQ("1,000,000", pretty_int(1000000));
    }

    TEST_CASE(PrettyIntHandlesNegativeValues)
    {
        // Negating an integer zero gives plain zero, so no minus sign can appear.
        EXPECT_EQ("0", pretty_int(-0));
        EXPECT_EQ("-1", pretty_int(-1));
        EXPECT_EQ("-10", pretty_int(-10));
        // The sign is not counted as a digit: -100 must not become "-,100".
        EXPECT_EQ("-100", pretty_int(-100));
        EXPECT_EQ("-1,000", pretty_int(-1000));
        EXPECT_EQ("-10,000", pretty_int(-10000));
        EXPECT_EQ("-100,000", pretty_int(-100000));
        EXPECT_EQ("-1,000,000", pretty_int(-1000000));
    }

    TEST_CASE(PrettyScalarHandlesPositiveValues)
    {
        // One decimal is the default, and it is written even for whole numbers.
        EXPECT_EQ("0.0", pretty_scalar(0));
        EXPECT_EQ("1.0", pretty_scalar(1.0));
        EXPECT_EQ("3.1", pretty_scalar(3.1));
        EXPECT_EQ("3.1", pretty_scalar(3.14));
        EXPECT_EQ("3.14", pretty_scalar(3.14, 2));
        // Digits are rounded, not cut: 3.1415 with three decimals gives 3.142.
        EXPECT_EQ("3.142", pretty_scalar(3.1415, 3));
    }

    TEST_CASE(PrettyScalarHandlesNegativeValues)
    {
        // -0 is an integer zero before it is converted, so this is the same call as with 0; it
        // does not pass a floating-point negative zero.
        EXPECT_EQ("0.0", pretty_scalar(-0));
        EXPECT_EQ("-1.0", pretty_scalar(-1.0));
        EXPECT_EQ("-3.1", pretty_scalar(-3.1));
        EXPECT_EQ("-3.1", pretty_scalar(-3.14));
        EXPECT_EQ("-3.14", pretty_scalar(-3.14, 2));
        // Rounding goes by magnitude: the result is the positive one with a minus sign in front.
        EXPECT_EQ("-3.142", pretty_scalar(-3.1415, 3));
    }

    TEST_CASE(TestPrettyTime)
    {
        // The units are in seconds, which is what pretty_time() takes.
        const double S = 1.0;
        const double M = 60.0 * S;
        const double H = 60.0 * M;
        const double D = 24.0 * H;
        const double W = 7.0 * D;

        // Below one second the value is shown in whole milliseconds, up to 999 ms; from 1.0 on it
        // is shown in seconds.
        EXPECT_EQ("0 ms", pretty_time(0.0));
        EXPECT_EQ("1 ms", pretty_time(0.001));
        EXPECT_EQ("500 ms", pretty_time(0.5));
        EXPECT_EQ("999 ms", pretty_time(0.999));
        EXPECT_EQ("1.0 second", pretty_time(1 * S));
        // Seconds get one decimal by default. The noun is still singular at 1.5, and also at 0.0
        // further down; the plural is seen here from 2 on.
        EXPECT_EQ("1.5 second", pretty_time(1 * S + 0.500));
        EXPECT_EQ("1.001 second", pretty_time(1 * S + 0.001, 3));
        // Starting with the largest unit that is not zero, the smaller ones are all written out,
        // even when they are 0.
        EXPECT_EQ("1 minute 0.0 second", pretty_time(1 * M));
        EXPECT_EQ("2 minutes 0.0 second", pretty_time(2 * M));
        EXPECT_EQ("2 minutes 30.0 seconds", pretty_time(2 * M + 30 * S));
        EXPECT_EQ("2 minutes 30.001 seconds", pretty_time(2 * M + 30 * S + 0.001, 3));
        EXPECT_EQ("1 hour 0 minute 0.0 second", pretty_time(1 * H));
        EXPECT_EQ("2 hours 0 minute 0.0 second", pretty_time(2 * H));
        EXPECT_EQ("2 hours 30 minutes 0.0 second", pretty_time(2 * H + 30 * M));
        EXPECT_EQ("2 hours 30 minutes 15.0 seconds", pretty_time(2 * H + 30 * M + 15 * S));
        EXPECT_EQ("2 hours 30 minutes 15.001 seconds", pretty_time(2 * H + 30 * M + 15 * S + 0.001, 3));
        EXPECT_EQ("1 day 0 hour 0 minute 0.0 second", pretty_time(1 * D));
        EXPECT_EQ("2 days 0 hour 0 minute 0.0 second", pretty_time(2 * D));
        EXPECT_EQ("2 days 12 hours 0 minute 0.0 second", pretty_time(2 * D + 12 * H));
        EXPECT_EQ("2 days 12 hours 30 minutes 0.0 second", pretty_time(2 * D + 12 * H + 30 * M));
        EXPECT_EQ("2 days 12 hours 30 minutes 15.0 seconds", pretty_time(2 * D + 12 * H + 30 * M + 15 * S));
        // The value is 172800 + 43200 + 1800 + 15.001 = 217815.001 seconds. Taking out days, hours
        // and minutes in turn leaves 15.001, and the precision of 3 applies to that last part
        // alone.
        EXPECT_EQ("2 days 12 hours 30 minutes 15.001 seconds", pretty_time(2 * D + 12 * H + 30 * M + 15 * S + 0.001, 3));
        // Weeks are the largest unit tested; one week stands where 7 days would otherwise be.
        EXPECT_EQ("1 week 0 day 0 hour 0 minute 0.0 second", pretty_time(1 * W));
        EXPECT_EQ("2 weeks 0 day 0 hour 0 minute 0.0 second", pretty_time(2 * W));
        EXPECT_EQ("2 weeks 3 days 0 hour 0 minute 0.0 second", pretty_time(2 * W + 3 * D));
        EXPECT_EQ("2 weeks 3 days 12 hours 0 minute 0.0 second", pretty_time(2 * W + 3 * D + 12 * H));
        EXPECT_EQ("2 weeks 3 days 12 hours 30 minutes 0.0 second", pretty_time(2 * W + 3 * D + 12 * H + 30 * M));
        EXPECT_EQ("2 weeks 3 days 12 hours 30 minutes 15.0 seconds", pretty_time(2 * W + 3 * D + 12 * H + 30 * M + 15 * S));
        EXPECT_EQ("2 weeks 3 days 12 hours 30 minutes 15.001 seconds", pretty_time(2 * W + 3 * D + 12 * H + 30 * M + 15 * S + 0.001, 3));
    }

    TEST_CASE(TestPrettyTimeWithPrecisionSetToZero)
    {
        EXPECT_EQ("1 second", pretty_time(1.001, 0));
        EXPECT_EQ("2 seconds", pretty_time(1.999, 0));
        // Rounding comes before the split into units: 119.9 becomes 120 and then 2 minutes.
        // Splitting first would leave 59.9 seconds and print "1 minute 60 seconds".
        EXPECT_EQ("2 minutes 0 second", pretty_time(119.9, 0));
    }

    TEST_CASE(TestPrettyTimeWithTimeValueSmallerThanOneSecond)
    {
        // Times under a second are not rounded to whole seconds, even at precision 0, or 0.01
        // would turn into nothing.
        EXPECT_EQ("10 ms", pretty_time(0.01, 0));
        EXPECT_EQ("10 ms", pretty_time(0.01, 3));
        // The precision counts decimals of a second. Three of them are used up by the
        // milliseconds, so precision 4 leaves one decimal: "10.0 ms".
        EXPECT_EQ("10.0 ms", pretty_time(0.01, 4));
    }

    TEST_CASE(EditDistance_CountsInsertionsDeletionsSubstitutionsAndSwaps)
    {
        struct Row
        {
            const char*     m_lhs;
            const char*     m_rhs;
            std::size_t     m_distance;
        };

        // Against an empty text the distance is the length of the other. A swap of neighbours
        // costs 1, where plain insertions, deletions and substitutions would need 2. "ca" and
        // "abc" are 3 apart because letters once swapped are not edited again; otherwise swapping
        // to "ac" and inserting 'b' would make it 2. "kitten" needs two substitutions and one
        // insertion.
        const Row rows[] =
        {
            { "", "", 0 },
            { "", "abc", 3 },
            { "abc", "", 3 },
            { "samples", "samples", 0 },
            { "sampels", "samples", 1 },        // swap
            { "sample", "samples", 1 },         // insertion
            { "sampless", "samples", 1 },       // deletion
            { "sanples", "samples", 1 },        // substitution
            { "ca", "abc", 3 },
            { "kitten", "sitting", 3 }
        };

        for (const Row& row : rows)
        {
            EXPECT_EQ(row.m_distance, edit_distance(row.m_lhs, row.m_rhs));
            // The distance is symmetric: an insertion in one direction is a deletion in the other,
            // at the same cost.
            EXPECT_EQ(row.m_distance, edit_distance(row.m_rhs, row.m_lhs));
        }
    }

    TEST_CASE(FindClosest_GivesTheNearestCandidateWhenItIsNearEnough)
    {
        const std::vector<std::string> candidates =
            { "pt.max_bounces", "pt.max_diffuse_bounces", "uniform_pixel_renderer.samples", "passes", "pt", "sppm" };

        // The text looked up, then the expected candidate; an empty one means that nothing is near
        // enough. "pts" is one deletion from "pt", while "foo" is 3 edits from it, too many for a
        // short text. The last row lacks three letters of "renderer" and one of "samples", 4 edits
        // in total and over the limit of 3.
        const char* rows[][2] =
        {
            { "pt.max_bounce", "pt.max_bounces" },
            { "uniform_pixel_renderer.sampels", "uniform_pixel_renderer.samples" },
            { "uniform_pixel_rendrer.samples", "uniform_pixel_renderer.samples" },
            { "pases", "passes" },
            // Short texts allow one edit, long ones at most three.
            { "pts", "pt" },
            { "foo", "" },
            { "uniform_pixel_rendr.smples", "" }
        };

        // Wrapped in std::string, so the texts are compared and not the pointers.
        for (const auto& row : rows)
            EXPECT_EQ(std::string(row[1]), find_closest(row[0], candidates));

        // The first of equally near candidates.
        EXPECT_EQ(std::string("abd"), find_closest("ab", std::vector<std::string>{ "abd", "abc", "abe" }));
        // Without candidates the result is empty as well, so callers can test for that one value.
        EXPECT_EQ(std::string(), find_closest("pt", std::vector<std::string>()));
    }
}
