/*
 * Checks the finer guarantees of the dictionary classes: key order, independence of copies,
 * iteration, recursive merging and moves. Many tests hold on to the address of a stored text or
 * child and compare it later, since an unchanged address shows that content was handed over and
 * not copied. insert() adds or replaces, set() changes existing entries and throws for missing
 * ones, and merge() combines two trees level by level. Several cases use one object as both source
 * and target, where the order of reading and releasing matters.
 */
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace foundation;

// Order, copies, iteration and merging of the settings tree.
TEST_SUITE(Foundation_Utility_DictionaryTree)
{
    // Returns the keys in iteration order, so that tests can compare the order itself.
    std::vector<std::string> keys_of(const StringDictionary& sd)
    {
        std::vector<std::string> keys;
        for (const auto& item : sd)
            keys.push_back(item.key());
        return keys;
    }

    TEST_CASE(StringDictionary_IteratesInByteOrderOfKeys)
    {
        StringDictionary sd;
        // Bytes compare as unsigned values: B is 0x42, a is 0x61, and a prefix such as "a" comes
        // before "ab". With signed characters 0xC3 would be negative and the last key would come
        // first.
        sd.insert("a", "1").insert("B", "2").insert("ab", "3").insert("\xC3\xA9", "4");

        const std::vector<std::string> expected = { "B", "a", "ab", "\xC3\xA9" };
        EXPECT_TRUE(expected == keys_of(sd));
    }

    TEST_CASE(StringDictionary_IteratorsMoveBothWays)
    {
        StringDictionary sd;
        sd.insert("x", "1").insert("y", "2");

        StringDictionary::const_iterator it = sd.end();
        // Stepping back from end() must give the last entry, here y.
        --it;
        EXPECT_EQ(std::string("2"), (*it).value());
        --it;
        EXPECT_TRUE(it == sd.begin());

        StringDictionary::const_iterator copy = it;
        // Advancing the copy must leave the original on x.
        ++copy;
        EXPECT_EQ(std::string("y"), copy.key());
        EXPECT_EQ(std::string("x"), it.key());

        // Iterators that belong to no dictionary still have to compare equal.
        EXPECT_TRUE(StringDictionary::const_iterator() == StringDictionary::const_iterator());
    }

    TEST_CASE(StringDictionary_InsertOfExistingKey_ReplacesValue)
    {
        StringDictionary sd;
        sd.insert("key", "old").insert("key", "new");

        EXPECT_EQ(1, sd.size());
        EXPECT_EQ(std::string("new"), sd.get("key"));
    }

    TEST_CASE(StringDictionary_TypedInsertStoresText_TypedGetConverts)
    {
        StringDictionary sd;
        // Values are kept as text whatever type they came in, so 0.5 is stored as "0.5" and true
        // as "true".
        sd.insert("d", 0.5).insert("b", true).insert(std::string("s"), std::string("text"));

        EXPECT_EQ(std::string("0.5"), sd.get("d"));
        EXPECT_EQ(std::string("true"), sd.get("b"));
        EXPECT_EQ(0.5, sd.get<double>("d"));
        EXPECT_TRUE(sd.get<bool>(std::string("b")));
        EXPECT_EQ("text", sd.get<std::string>("s"));
    }

    TEST_CASE(StringDictionary_TypedGetOfInvalidText_ThrowsConversionErrorAndKeepsText)
    {
        StringDictionary sd;
        sd.insert("n", "12 apples");

        // The whole text has to convert; a leading 12 isn't enough.
        EXPECT_EXCEPTION(ExceptionStringConversionError, { sd.get<int>("n"); });
        EXPECT_EQ(std::string("12 apples"), sd.get("n"));
    }

    TEST_CASE(StringDictionary_SetOfMissingKey_ThrowsAndChangesNothing)
    {
        StringDictionary sd;
        sd.insert("present", "1");

        // Unlike insert(), set() doesn't create entries, so a mistyped key shows up as an
        // exception.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, { sd.set("missing", "2"); });
        EXPECT_EQ(1, sd.size());

        sd.set("present", 3);
        EXPECT_EQ(3, sd.get<int>("present"));
    }

    TEST_CASE(ExceptionDictionaryKeyNotFound_NamesTheKey)
    {
        StringDictionary sd;

        try
        {
            sd.get("color");
            // Reached only when get() returns normally, and then it fails the test.
            EXPECT_TRUE(false);
        }
        catch (const ExceptionDictionaryKeyNotFound& e)
        {
            EXPECT_EQ(std::string("dictionary key not found: color"), e.what());
            EXPECT_EQ(std::string("color"), e.get_string());
        }
    }

    TEST_CASE(StringDictionary_Copy_IsIndependentOfSource)
    {
        StringDictionary source;
        source.insert("key", "value");

        StringDictionary copy(source);
        // One key is overwritten and one added, so both kinds of change are shown not to reach the
        // source.
        copy.insert("key", "changed").insert("other", "x");

        StringDictionary assigned;
        assigned = source;
        assigned = assigned;
        assigned.remove("key");

        EXPECT_EQ(std::string("value"), source.get("key"));
        EXPECT_EQ(1, source.size());
        EXPECT_TRUE(assigned.empty());
    }

    TEST_CASE(DictionaryDictionary_InsertOfExistingName_ReplacesWholeContent)
    {
        Dictionary first;
        first.insert("a", 1);

        Dictionary second;
        second.insert("b", 2);

        DictionaryDictionary dd;
        // A second insert() under the same name discards the old child, so a is gone. Keeping both
        // would take merge().
        dd.insert("child", first).insert("child", second);

        EXPECT_EQ(1, dd.size());
        EXPECT_FALSE(dd.get("child").strings().exist("a"));
        EXPECT_EQ(2, dd.get("child").get<int>("b"));
    }

    TEST_CASE(DictionaryDictionary_SetOfMissingName_Throws)
    {
        DictionaryDictionary dd;

        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, { dd.set("missing", Dictionary()); });
        // Neither call may leave an empty child behind, which the next line confirms.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, { dd.get(std::string("missing")); });
        EXPECT_TRUE(dd.empty());
    }

    TEST_CASE(DictionaryDictionary_IteratorsReachWritableDictionaries)
    {
        DictionaryDictionary dd;
        dd.insert("b", Dictionary()).insert("a", Dictionary());

        // The item is const but its value() is still writable: iterating over a non-const
        // container lets the loop change the children in place.
        for (const auto& item : dd)
            item.value().insert("name", item.key());

        // Iterating through a const reference uses the const iterators.
        const DictionaryDictionary& const_dd = dd;
        std::vector<std::string> names;
        for (const auto& item : const_dd)
            names.push_back(item.value().get<std::string>("name"));

        // The names were inserted as b, a and are visited in key order.
        const std::vector<std::string> expected = { "a", "b" };
        EXPECT_TRUE(expected == names);

        // A mutable iterator has to convert to a const one.
        const DictionaryDictionary::const_iterator it = dd.begin();
        EXPECT_EQ(std::string("a"), it.key());
    }

    TEST_CASE(DictionaryDictionary_InsertOfOwnEntry_CopiesIt)
    {
        Dictionary child;
        child.insert("k", "v");

        DictionaryDictionary dd;
        dd.insert("a", child);
        // The argument refers to an entry of the same container, so adding b must not disturb a
        // before it has been copied.
        dd.insert("b", dd.get("a"));
        // Here the argument is the very entry being replaced. Dropping the old content first would
        // leave nothing to copy.
        dd.insert("a", dd.get("a"));

        EXPECT_EQ(2, dd.size());
        EXPECT_EQ("v", dd.get("b").get<std::string>("k"));
        EXPECT_EQ("v", dd.get("a").get<std::string>("k"));
    }

    TEST_CASE(Dictionary_KeyMayNameAValueAndASubDictionary)
    {
        Dictionary dic;
        // Values and children have separate key spaces, so x can name one of each and the size is
        // 2.
        dic.insert("x", 1).insert("x", Dictionary().insert("y", 2));

        EXPECT_EQ(2, dic.size());
        EXPECT_EQ(1, dic.get<int>("x"));
        EXPECT_EQ(2, dic.dictionary("x").get<int>("y"));
    }

    TEST_CASE(Dictionary_Copy_IsDeep)
    {
        Dictionary source;
        source.insert("child", Dictionary().insert("key", "value"));

        Dictionary copy(source);
        // The change is made one level down, where a copy that shared its children would alter the
        // source too.
        copy.dictionary("child").insert("key", "changed");

        EXPECT_EQ("value", source.dictionary("child").get<std::string>("key"));
        EXPECT_TRUE(copy != source);
    }

    TEST_CASE(Dictionary_Equality_ComparesBothLevelsRecursively)
    {
        Dictionary a;
        a.insert("v", 1).insert("c", Dictionary().insert("w", 2));

        Dictionary b(a);
        EXPECT_TRUE(a == b);

        // The top level still matches after this, so the difference can only be found by comparing
        // the children.
        b.dictionary("c").insert("w", 3);
        EXPECT_FALSE(a == b);
    }

    TEST_CASE(Dictionary_Merge_RecursesThroughEveryLevel)
    {
        Dictionary dst;
        dst.insert("keep", "dst")
           .insert("level1", Dictionary()
               .insert("a", 1)
               .insert("level2", Dictionary().insert("deep", "dst").insert("only_dst", 1)));

        Dictionary src;
        src.insert("keep", "src")
           .insert("level1", Dictionary()
               .insert("b", 2)
               .insert("level2", Dictionary().insert("deep", "src")));

        // keep and deep exist on both sides and take the text from src. a and only_dst exist only
        // in dst and stay, and b is added.
        dst.merge(src);

        EXPECT_EQ("src", dst.get<std::string>("keep"));
        EXPECT_EQ(1, dst.dictionary("level1").get<int>("a"));
        EXPECT_EQ(2, dst.dictionary("level1").get<int>("b"));
        EXPECT_EQ("src", dst.dictionary("level1").dictionary("level2").get<std::string>("deep"));
        EXPECT_EQ(1, dst.dictionary("level1").dictionary("level2").get<int>("only_dst"));
    }

    TEST_CASE(Dictionary_MergeWithItself_ChangesNothing)
    {
        Dictionary dic;
        dic.insert("a", 1).insert("c", Dictionary().insert("b", 2));
        const Dictionary before(dic);

        // The merge reads from the same tree it writes to, at both levels.
        dic.merge(dic);

        EXPECT_TRUE(before == dic);
    }

    TEST_CASE(Dictionary_InsertOfDerivedDictionary_StoresSubDictionary)
    {
        // insert() also takes plain values, so a type derived from Dictionary must still be
        // recognised as a child and not be treated as something to turn into text.
        struct Settings
          : public Dictionary
        {
        };

        Settings settings;
        settings.insert("key", "value");

        Dictionary dic;
        dic.insert("settings", settings);

        EXPECT_EQ("value", dic.dictionary("settings").get<std::string>("key"));
        EXPECT_FALSE(dic.strings().exist("settings"));
    }

    TEST_CASE(StringDictionary_Move_TransfersEntriesAndLeavesAnEmptyUsableSource)
    {
        StringDictionary source;
        source.insert("key", "value");
        // This pointer leads to the stored text itself. It is compared as an address after each
        // move below.
        const char* const value = source.get("key");

        StringDictionary constructed(std::move(source));
        EXPECT_TRUE(constructed.get("key") == value);
        // A moved-from dictionary is promised to be empty and usable, so lookups and iteration on
        // it are valid.
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.begin() == source.end());
        EXPECT_FALSE(source.exist("key"));

        StringDictionary assigned;
        assigned.insert("old", "x");
        // The target's former entries go away; they aren't merged with the incoming ones.
        assigned = std::move(constructed);
        EXPECT_TRUE(assigned.get("key") == value);
        EXPECT_FALSE(assigned.exist("old"));
        EXPECT_EQ(0, constructed.size());

        // Both emptied objects are used again: source takes a new entry, and constructed is the
        // target of a copy.
        source.insert("again", "1");
        constructed = source;
        EXPECT_EQ(std::string("1"), constructed.get("again"));
        EXPECT_EQ(1, StringDictionary(std::move(source)).size());
        EXPECT_TRUE(StringDictionary() == source);
    }

    TEST_CASE(Dictionary_Move_TransfersTheTreeAndLeavesAnEmptyUsableSource)
    {
        Dictionary source;
        source.insert("a", 1).insert("c", Dictionary().insert("b", 2));
        // The address of the child shows that the nested dictionary itself changes hands, not just
        // its entries.
        const Dictionary* const child = &source.dictionary("c");
        const char* const value = source.strings().get("a");

        Dictionary constructed(std::move(source));
        EXPECT_TRUE(&constructed.dictionary("c") == child);
        EXPECT_TRUE(constructed.strings().get("a") == value);
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.dictionaries().begin() == source.dictionaries().end());

        Dictionary assigned;
        assigned.insert("old", Dictionary());
        assigned = std::move(constructed);
        EXPECT_TRUE(&assigned.dictionary("c") == child);
        EXPECT_FALSE(assigned.dictionaries().exist("old"));
        EXPECT_TRUE(constructed.empty());

        // Nested entries must also work in a dictionary that has been moved from.
        source.insert("d", Dictionary().insert("e", 3));
        EXPECT_EQ(3, source.dictionary("d").get<int>("e"));
    }

    TEST_CASE(Dictionary_InsertOfRvalue_TakesTheContentWithoutCopying)
    {
        Dictionary child;
        child.insert("k", "v");
        const char* const value = child.strings().get("k");

        Dictionary dic;
        // std::move selects the insertion that takes over the content; the text keeps its address
        // and child ends up empty.
        dic.insert("c", std::move(child));
        EXPECT_TRUE(dic.dictionary("c").strings().get("k") == value);
        EXPECT_TRUE(child.empty());

        // Moving an entry into a sibling, or a sub-dictionary over its parent.
        DictionaryDictionary dd;
        dd.insert("a", dic);
        // Source and target sit in the same container. The entry a remains, but empty, because its
        // content was moved and not the entry removed.
        dd.insert("b", std::move(dd.get("a")));
        EXPECT_TRUE(dd.get("a").empty());
        EXPECT_EQ("v", dd.get("b").dictionary("c").get<std::string>("k"));

        // The source is owned by the target. Its content has to be taken out before the old tree
        // of dic is released, or the release would destroy it.
        dic = std::move(dic.dictionary("c"));
        EXPECT_EQ("v", dic.get<std::string>("k"));
        EXPECT_FALSE(dic.dictionaries().exist("c"));
    }

    TEST_CASE(Containers_OfDictionaries_MoveThemWhenTheyGrow)
    {
        std::vector<Dictionary> dictionaries(1);
        dictionaries[0].insert("key", "value");
        // Growing the vector relocates its elements. std::vector moves them only if the move
        // constructor can't throw and copies them otherwise, so losing noexcept on that
        // constructor would change this address.
        const char* const value = dictionaries[0].strings().get("key");

        for (std::size_t i = 0; i < 100; ++i)
            dictionaries.emplace_back();

        EXPECT_TRUE(dictionaries[0].strings().get("key") == value);
    }

    TEST_CASE(Iterators_AreCopiedAndDestroyedWithoutAllocation)
    {
        // Trivially copyable types run no code of their own when copied or destroyed, so adding a
        // member that owns memory to an iterator would break this.
        EXPECT_TRUE(std::is_trivially_copyable<StringDictionary::const_iterator>::value);
        EXPECT_TRUE(std::is_trivially_copyable<DictionaryDictionary::iterator>::value);
        EXPECT_TRUE(std::is_trivially_copyable<DictionaryDictionary::const_iterator>::value);
    }
}
