#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <string>

using namespace foundation;
using namespace std;

TEST_SUITE(Foundation_Utility_String)
{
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
        EXPECT_EQ("true", foundation::to_string(true));
        EXPECT_EQ("false", foundation::to_string(false));
    }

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
        EXPECT_EQ("0", foundation::to_string<int64_t>(0));
        EXPECT_EQ("42", foundation::to_string<int64_t>(42));
        EXPECT_EQ("-1", foundation::to_string<int64_t>(-1));
    }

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
        EXPECT_EQ("<null>", foundation::to_string(nullptr));
    }

    TEST_CASE(ToString_GivenNonNullVoidPointer_ReturnsCorrespondingString)
    {
        void* ptr = reinterpret_cast<void*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNonNullConstVoidPointer_ReturnsCorrespondingString)
    {
        void const* ptr = reinterpret_cast<void const*>(0xDEADBEEFDEAFBABEull);
        EXPECT_EQ("0xDEADBEEFDEAFBABE", foundation::to_string(ptr));
    }

    TEST_CASE(ToString_GivenNullVoidPointer_ReturnsCorrespondingString)
    {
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
        EXPECT_EQ("1 2 3", foundation::to_string(array, 3));
    }

    TEST_CASE(ToString_GivenNonEmptyArrayWithCustomSeparator_ReturnsCorrespondingString)
    {
        static const int array[] = { 1, 2, 3 };
        EXPECT_EQ("1;2;3", foundation::to_string(array, 3, ";"));
    }

    TEST_CASE(FromString_GivenEmptyString_ThrowsExceptionStringConversionError)
    {
        EXPECT_EXCEPTION(ExceptionStringConversionError,
        {
            from_string<int>("");
        });
    }

    TEST_CASE(FromString_GivenStrings_ReturnsCorrespondingInt8Values)
    {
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
        EXPECT_EQ(0, from_string<unsigned long long>("0"));
        EXPECT_EQ(42, from_string<unsigned long long>("42"));
    }

    TEST_CASE(FromString_GivenIntegerPrecededBySpace_IgnoresSpaceAndReturnsIntegerValue)
    {
        EXPECT_EQ(42, from_string<int>(" 42"));
    }

    TEST_CASE(FromString_GivenIntegerFollowedBySpace_ThrowsExceptionStringConversionError)
    {
        EXPECT_EXCEPTION(ExceptionStringConversionError,
        {
            from_string<int>("42 ");
        });
    }

    //
    // Replacing and formatting.
    //

    TEST_CASE(Replace_GivenEmptyString_ReturnsEmptyString)
    {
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
        const string result = replace("axyz", "aa", "bbb");
        EXPECT_EQ("axyz", result);
    }

    TEST_CASE(Replace_GivenStringWithSingleMatch_ReplacesMatch)
    {
        const string result = replace("xyaaz", "aa", "bbb");
        EXPECT_EQ("xybbbz", result);
    }

    TEST_CASE(Replace_GivenStringWithMultipleMatches_ReplacesMatches)
    {
        const string result = replace("xaayaaz", "aa", "bbb");
        EXPECT_EQ("xbbbybbbz", result);
    }

    TEST_CASE(Replace_GivenStringWithMatchAtTheBeginning_ReplacesMatch)
    {
        const string result = replace("aaxyz", "aa", "bbb");
        EXPECT_EQ("bbbxyz", result);
    }

    TEST_CASE(Replace_GivenStringWithMatchAtTheEnd_ReplacesMatch)
    {
        const string result = replace("xyzaa", "aa", "bbb");
        EXPECT_EQ("xyzbbb", result);
    }

    TEST_CASE(Format_GivenStringWithoutPlaceholders_ReturnsString)
    {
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
        const string result = format("{0} hello {0}", "yay");
        EXPECT_EQ("yay hello yay", result);
    }

    TEST_CASE(Format_GivenStringWithFourPlaceholders_ReturnsFormattedString)
    {
        const string result = format("{3} {2} {1} {0} {1} {2} {3}", "a", "b", "c", "d");
        EXPECT_EQ("d c b a b c d", result);
    }
}
