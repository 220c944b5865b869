/*
 * Checks the basic operations of the three dictionary classes. StringDictionary maps keys to text,
 * DictionaryDictionary maps keys to nested dictionaries, and Dictionary combines both behind one
 * interface. The tests cover comparison, insertion, lookup, removal, copying, clearing and
 * merging, with keys given as C strings and as std::string. Each test builds its own dictionaries,
 * so no state passes between them and they can run in any order.
 */
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_StringDictionary)
{
    using namespace std;

    TEST_CASE(EqualityOperator_GivenTwoEmptyDictionaries_ReturnsTrue)
    {
        StringDictionary first;
        StringDictionary second;

        // Both operators are checked in these comparison tests, since one could be changed without
        // the other.
        EXPECT_TRUE(first == second);
        EXPECT_FALSE(first != second);
    }

    TEST_CASE(EqualityOperator_GivenDictionariesOfDifferentSize_ReturnsFalse)
    {
        StringDictionary first;
        first.insert("key", "value");

        StringDictionary second;

        EXPECT_FALSE(first == second);
        EXPECT_TRUE(first != second);
    }

    TEST_CASE(EqualityOperator_GivenDictionariesWithSingleItemWithSameKeyButDifferentValues_ReturnsFalse)
    {
        StringDictionary first;
        first.insert("key", "value1");

        StringDictionary second;
        second.insert("key", "value2");

        // Size and keys agree here, so the result depends on the values being compared as well.
        EXPECT_FALSE(first == second);
        EXPECT_TRUE(first != second);
    }

    TEST_CASE(EqualityOperator_GivenDictionariesWithSingleItemWithDifferentKeysButSameValue_ReturnsFalse)
    {
        StringDictionary first;
        first.insert("key1", "value");

        StringDictionary second;
        second.insert("key2", "value");

        // The mirror case: sizes and values agree and the key alone differs.
        EXPECT_FALSE(first == second);
        EXPECT_TRUE(first != second);
    }

    TEST_CASE(EqualityOperator_GivenDictionariesWithSingleIdenticalItem_ReturnsTrue)
    {
        StringDictionary first;
        first.insert("key", "value");

        StringDictionary second;
        second.insert("key", "value");

        EXPECT_TRUE(first == second);
        EXPECT_FALSE(first != second);
    }

    TEST_CASE(Insert_ReturnsThisPointer)
    {
        StringDictionary sd;
        // Comparing addresses shows that insert() returns the dictionary itself and not a copy,
        // which is what makes chained calls work on one object.
        const StringDictionary* result = &sd.insert("key", "value");

        EXPECT_EQ(&sd, result);
    }

    TEST_CASE(Get_GivenCStringKeyOfNonExistingItem_ThrowsExceptionDictionaryKeyNotFound)
    {
        StringDictionary sd;

        // A missing key is an exception, not an empty or null result, so callers that can't be
        // sure of a key need exist() first.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            sd.get("key");
        });
    }

    TEST_CASE(GetAsInt_GivenCStringKeyOfNonExistingItem_ThrowsExceptionDictionaryKeyNotFound)
    {
        StringDictionary sd;

        // The lookup fails before there is any text to convert, so the exception is the one for
        // missing keys and not the one for failed conversions.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            sd.get<int>("key");
        });
    }

    TEST_CASE(GetAsInt_GivenStdStringKeyOfNonExistingItem_ThrowsExceptionDictionaryKeyNotFound)
    {
        StringDictionary sd;

        // The same rule has to hold when the key is a std::string.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            sd.get<int>(string("key"));
        });
    }

    TEST_CASE(Remove_GivenCStringKeyOfExistingItem_RemovesItem)
    {
        StringDictionary sd;
        sd.insert("key", "value");

        sd.remove("key");

        EXPECT_FALSE(sd.exist("key"));
    }

    TEST_CASE(Remove_GivenStdStringKeyOfExistingItem_RemovesItem)
    {
        StringDictionary sd;
        sd.insert("key", "value");

        sd.remove(string("key"));

        EXPECT_FALSE(sd.exist("key"));
    }

    TEST_CASE(Remove_GivenCStringKeyOfNonExistingItem_DoesNothing)
    {
        StringDictionary sd;

        // There is no expectation because returning without an exception is the result being
        // tested. Unlike get(), remove() accepts a missing key.
        sd.remove("key");
    }

    TEST_CASE(Remove_ReturnsThisPointer)
    {
        StringDictionary sd;
        // The key is absent, so this also shows that the call can be chained when there was
        // nothing to remove.
        const StringDictionary* result = &sd.remove("key");

        EXPECT_EQ(&sd, result);
    }
}

TEST_SUITE(Foundation_Utility_DictionaryDictionary)
{
    TEST_CASE(Insert_ReturnsThisPointer)
    {
        DictionaryDictionary dd;
        // The nested dictionary is a temporary that is gone after this statement, so the entry
        // can't depend on it.
        const DictionaryDictionary* result = &dd.insert("key", Dictionary());

        EXPECT_EQ(&dd, result);
    }

    TEST_CASE(Remove_GivenCStringKeyOfNonExistingItem_DoesNothing)
    {
        DictionaryDictionary dd;

        // A missing name is tolerated here too, as it is for string entries.
        dd.remove("key");
    }

    TEST_CASE(Remove_ReturnsThisPointer)
    {
        DictionaryDictionary dd;
        const DictionaryDictionary* result = &dd.remove("key");

        EXPECT_EQ(&dd, result);
    }
}

TEST_SUITE(Foundation_Utility_Dictionary)
{
    using namespace std;

    TEST_CASE(Constructor_ConstructsEmptyDictionary)
    {
        Dictionary dic;

        EXPECT_EQ(0, dic.size());
        EXPECT_TRUE(dic.empty());
    }

    TEST_CASE(CopyConstructor_GivenSourceDictionaryWithOneStringItem_CopiesStringItem)
    {
        Dictionary dic;
        dic.insert("key", "value");

        // The copy is const, so the lookup below also needs the typed get() to be callable on a
        // const dictionary.
        const Dictionary copy(dic);

        EXPECT_EQ("value", copy.get<string>("key"));
    }

    TEST_CASE(CopyConstructor_GivenSourceDictionaryWithOneDictionaryItem_CopiesDictionaryItem)
    {
        Dictionary child;
        child.insert("key", "value");

        Dictionary dic;
        dic.insert("child", child);

        const Dictionary copy(dic);

        // dictionary() reaches the nested level and get() then reads from it, so the copy must
        // have taken the child along with its content.
        EXPECT_EQ("value", copy.dictionary("child").get<string>("key"));
    }

    TEST_CASE(AssignmentOperator_GivenSourceDictionaryWithOneStringItem_CopiesStringItem)
    {
        Dictionary dic;
        dic.insert("key", "value");

        Dictionary other;
        // Construction and assignment are kept on separate lines on purpose of the test: written
        // as one declaration, this would run the copy constructor instead.
        other = dic;

        EXPECT_EQ("value", other.get<string>("key"));
    }

    TEST_CASE(AssignmentOperator_GivenSourceDictionaryWithOneDictionaryItem_CopiesDictionaryItem)
    {
        Dictionary child;
        child.insert("key", "value");

        Dictionary dic;
        dic.insert("child", child);

        Dictionary other;
        // Assignment must carry over nested dictionaries as well as strings.
        other = dic;

        EXPECT_EQ("value", other.dictionary("child").get<string>("key"));
    }

    TEST_CASE(Clear_GivenDictionaryWithOneStringItem_RemovesItem)
    {
        Dictionary dic;
        dic.insert("key", "value");

        dic.clear();

        // size() and empty() are checked together here and below, so that the two can't disagree
        // unnoticed.
        EXPECT_EQ(0, dic.size());
        EXPECT_TRUE(dic.empty());
    }

    TEST_CASE(Clear_GivenDictionaryWithOneDictionaryItem_RemovesItem)
    {
        Dictionary dic;
        dic.insert("key", Dictionary());

        dic.clear();

        // Nested dictionaries count towards size(), even empty ones, so clear() has to empty both
        // kinds of entry.
        EXPECT_EQ(0, dic.size());
        EXPECT_TRUE(dic.empty());
    }

    TEST_CASE(Insert_GivenCStringKeyAndCStringValue_InsertsValue)
    {
        Dictionary dic;
        dic.insert("key", "value");

        EXPECT_EQ(1, dic.size());
        EXPECT_FALSE(dic.empty());
        // The stored text is read back as a std::string, so the comparison is by content and not
        // by pointer.
        EXPECT_EQ("value", dic.get<string>("key"));
    }

    TEST_CASE(Insert_GivenCStringKeyAndStdStringValue_InsertsValue)
    {
        Dictionary dic;
        dic.insert("key", string("value"));

        EXPECT_EQ(1, dic.size());
        EXPECT_FALSE(dic.empty());
        EXPECT_EQ("value", dic.get<string>("key"));
    }

    TEST_CASE(Insert_GivenCStringKeyAndIntegerValue_InsertsValue)
    {
        Dictionary dic;
        // The number is stored as text and converted back by get<int>(), so 42 has to survive both
        // conversions.
        dic.insert("key", 42);

        EXPECT_EQ(1, dic.size());
        EXPECT_FALSE(dic.empty());
        EXPECT_EQ(42, dic.get<int>("key"));
    }

    TEST_CASE(Insert_GivenStdStringKeyAndCStringValue_InsertsValue)
    {
        Dictionary dic;
        dic.insert(string("key"), "value");

        EXPECT_EQ(1, dic.size());
        EXPECT_FALSE(dic.empty());
        EXPECT_EQ("value", dic.get<string>("key"));
    }

    TEST_CASE(Insert_GivenStdStringKeyAndIntegerValue_InsertsValue)
    {
        Dictionary dic;
        // Key type and value type vary independently; this is the remaining pairing of a
        // std::string key with a number.
        dic.insert(string("key"), 42);

        EXPECT_EQ(1, dic.size());
        EXPECT_FALSE(dic.empty());
        EXPECT_EQ(42, dic.get<int>("key"));
    }

    TEST_CASE(Insert_GivenDictionary_ReturnsThisPointer)
    {
        Dictionary dic;
        // Chaining on a Dictionary must return the Dictionary, not the inner container that holds
        // the entry.
        const Dictionary* result = &dic.insert("key", Dictionary());

        EXPECT_EQ(&dic, result);
    }

    TEST_CASE(Insert_GivenCString_ReturnsThisPointer)
    {
        Dictionary dic;
        const Dictionary* result = &dic.insert("key", "value");

        EXPECT_EQ(&dic, result);
    }

    TEST_CASE(GetAsInt_GivenCStringKeyOfNonExistingItem_ThrowsExceptionDictionaryKeyNotFound)
    {
        Dictionary dic;

        // The exception from the string entries has to come through the Dictionary interface
        // unchanged.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            dic.get<int>("key");
        });
    }

    TEST_CASE(GetAsInt_GivenStdStringKeyOfNonExistingItem_ThrowsExceptionDictionaryKeyNotFound)
    {
        Dictionary dic;

        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            dic.get<int>(string("key"));
        });
    }

    TEST_CASE(Merge_GivenOneIntInSourceAndOneIntInDestWithDifferentNames_InsertsDestIntIntoSource)
    {
        Dictionary dst;
        dst.insert("A", 1);

        Dictionary src;
        src.insert("B", 2);

        // Merging goes from the argument into the object it is called on: dst keeps A and gains B.
        dst.merge(src);

        EXPECT_EQ(2, dst.size());
        EXPECT_EQ(1, dst.get<int>("A"));
        EXPECT_EQ(2, dst.get<int>("B"));
    }

    TEST_CASE(Merge_GivenOneIntInSourceAndOneIntInDestWithSameNames_OverwritesDestValueWithSourceValue)
    {
        Dictionary dst;
        dst.insert("A", 1);

        Dictionary src;
        src.insert("A", 2);

        // On a shared key the argument wins, so A goes from 1 to 2 and the size stays 1.
        dst.merge(src);

        EXPECT_EQ(1, dst.size());
        EXPECT_EQ(2, dst.get<int>("A"));
    }

    TEST_CASE(Merge_GivenOneDicInSourceAndOneDicInDestWithDifferentNames_MergesDestDicIntoSource)
    {
        Dictionary dst_child;
        dst_child.insert("AA", 1);

        Dictionary dst;
        dst.insert("A", dst_child);

        Dictionary src_child;
        src_child.insert("BB", 2);

        Dictionary src;
        src.insert("B", src_child);

        // dst has no B, so that child arrives whole, while A is left as it was.
        dst.merge(src);

        EXPECT_EQ(2, dst.size());
        EXPECT_EQ(1, dst.dictionary("A").get<int>("AA"));
        EXPECT_EQ(2, dst.dictionary("B").get<int>("BB"));
    }

    TEST_CASE(Merge_GivenOneDicInSourceAndOneDicInDestWithSameNames_MergesDicContents)
    {
        Dictionary dst_child;
        dst_child.insert("AA", 1);

        Dictionary dst;
        dst.insert("A", dst_child);

        Dictionary src_child;
        src_child.insert("BB", 2);

        Dictionary src;
        src.insert("A", src_child);

        // Children with the same name are merged, not replaced: A keeps AA and gains BB. A plain
        // insert() of the child would lose AA.
        dst.merge(src);

        EXPECT_EQ(1, dst.size());
        EXPECT_EQ(1, dst.dictionary("A").get<int>("AA"));
        EXPECT_EQ(2, dst.dictionary("A").get<int>("BB"));
    }
}
