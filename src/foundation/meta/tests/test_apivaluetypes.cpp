/*
 * Checks value semantics of APIString and the API array types, then ownership transfer through
 * auto_release_ptr. The string and array tests build a value, copy, move or resize it, and compare
 * the result with == or as raw text, so storage shared by mistake between a copy and its source
 * shows up as a changed value. Some array tests also go through text, by way of from_string,
 * stream extraction, tokenize and to_string. The pointer tests use IUnknown implementations that
 * bump a counter owned by the test, so the number of releases can still be read once the object is
 * gone.
 */
#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <limits>
#include <sstream>
#include <string>
#include <utility>

using namespace foundation;

TEST_SUITE(Foundation_Utility_API_APIString)
{
    TEST_CASE(NullAndEmptyStrings_AreBothEmptyButNotEqual)
    {
        const APIString null_string;
        const APIString empty_string("");

        EXPECT_TRUE(null_string.empty());
        EXPECT_TRUE(empty_string.empty());
        // c_str() gives "" for a null string and not a null pointer. The comparison relies on
        // this, because a std::string must not be compared with a null character pointer.
        EXPECT_EQ(std::string(""), null_string.c_str());
        EXPECT_EQ(std::string(""), empty_string.c_str());
        // Both strings look the same through empty() and c_str(), yet == tells them apart. Code
        // that wants to know whether there is text should call empty() and not compare with
        // APIString("").
        EXPECT_FALSE(null_string == empty_string);
        EXPECT_TRUE(null_string != empty_string);
        EXPECT_TRUE(null_string == APIString());
    }

    TEST_CASE(Construction_CopiesTheText)
    {
        char text[] = "bunny";
        const APIString s(text);
        // The caller's buffer now reads "funny". The string must still read "bunny", which holds
        // only if the constructor made its own copy.
        text[0] = 'f';

        EXPECT_EQ(std::string("bunny"), s.c_str());
        EXPECT_FALSE(s.empty());
        EXPECT_TRUE(s == APIString("bunny"));
        EXPECT_TRUE(s != APIString("funny"));
    }

    TEST_CASE(CopyAndMove_KeepTheText)
    {
        APIString original("text");
        APIString copy(original);
        APIString assigned;
        assigned = copy;
        // Self-assignment must leave the text intact: freeing the old buffer before copying from
        // the source would destroy the very text being copied.
        assigned = assigned;

        APIString moved(std::move(original));
        // The target starts with text of its own, so the move has to replace a value and not just
        // fill an empty string.
        APIString move_assigned("old");
        move_assigned = std::move(copy);

        EXPECT_EQ(std::string("text"), assigned.c_str());
        EXPECT_EQ(std::string("text"), moved.c_str());
        EXPECT_EQ(std::string("text"), move_assigned.c_str());
        // A moved-from string equals a default-constructed one, so it is the null string and
        // differs from APIString("").
        EXPECT_TRUE(original == APIString());
    }

    TEST_CASE(Format_UsesTheText)
    {
        EXPECT_EQ("path: /tmp", format("path: {0}", APIString("/tmp")));
    }

    TEST_CASE(APIStringPair_ComparesBothMembers)
    {
        const APIStringPair pair(APIString("zlib"), APIString("1.2"));

        EXPECT_TRUE(pair == APIStringPair(APIString("zlib"), APIString("1.2")));
        // The first members match and the second differ, so a comparison that stopped at first
        // would miss this.
        EXPECT_TRUE(pair != APIStringPair(APIString("zlib"), APIString("1.3")));
        EXPECT_TRUE(APIStringPair() == APIStringPair());
        EXPECT_EQ(std::string("zlib"), pair.first.c_str());
    }
}

TEST_SUITE(Foundation_Utility_API_Arrays)
{
    TEST_CASE(FloatArray_HoldingNaN_IsNotEqualToItsCopy)
    {
        FloatArray array;
        // NaN is unequal to itself, so comparing element by element reports a difference even for
        // an exact copy. A bytewise comparison would call the two arrays equal.
        array.push_back(std::numeric_limits<float>::quiet_NaN());
        const FloatArray copy(array);

        EXPECT_FALSE(array == copy);
    }

    TEST_CASE(FloatArray_ConstructedFromValues_CopiesThemInOrder)
    {
        const float values[] = { 1.0f, 2.0f, 3.0f };
        const FloatArray array(3, values);

        ASSERT_EQ(3, array.size());
        EXPECT_EQ(2.0f, array[1]);
        EXPECT_TRUE(array == FloatArray(3, values));
        // The shorter array { 1, 2 } is a prefix of the longer one, so the length has to take part
        // in the comparison.
        EXPECT_TRUE(array != FloatArray(2, values));
    }

    TEST_CASE(DoubleArray_ResizeAppendAndClear)
    {
        DoubleArray array;
        array.reserve(8);
        array.resize(2);
        array[1] = 4.5;
        // Source and destination are the same object here. { 0, 4.5 } becomes { 0, 4.5, 0, 4.5 },
        // so the elements must still be readable while the array grows.
        array.append(array);

        ASSERT_EQ(4, array.size());
        EXPECT_EQ(0.0, array[2]);
        EXPECT_EQ(4.5, array[3]);

        array.resize(1);
        EXPECT_EQ(1, array.size());

        array.clear();
        EXPECT_TRUE(array.empty());
    }

    TEST_CASE(StringArray_SetAndResize)
    {
        const char* const values[] = { "a", "b" };
        StringArray array(2, values);
        array.set(1, "x");
        // The element added by growing reads as "", so it can be used as text without a null
        // check.
        array.resize(3);

        ASSERT_EQ(3, array.size());
        EXPECT_EQ(std::string("a"), array[0]);
        EXPECT_EQ(std::string("x"), array[1]);
        EXPECT_EQ(std::string(""), array[2]);

        StringArray copy;
        copy = array;
        // Pushing onto the copy makes it four long while the source stays at three, which shows
        // that the two don't share storage.
        copy.push_back("d");
        EXPECT_EQ(3, array.size());
        EXPECT_EQ(std::string("d"), copy[3]);
    }

    TEST_CASE(DictionaryArray_CopiesDictionaries)
    {
        Dictionary metadata;
        metadata.insert("name", "reflectance");

        DictionaryArray array;
        array.push_back(metadata);
        // This changes the caller's dictionary after it was stored; the array must keep the value
        // it was given.
        metadata.insert("name", "changed");

        EXPECT_EQ("reflectance", array[0].get<std::string>("name"));
        EXPECT_TRUE(array == DictionaryArray(array));
        EXPECT_TRUE(array != DictionaryArray());
    }

    TEST_CASE(LibraryVersionArray_ComparesPairs)
    {
        LibraryVersionArray versions;
        versions.push_back(APIStringPair(APIString("Boost"), APIString("1.74")));

        LibraryVersionArray other(versions);
        EXPECT_TRUE(versions == other);

        // Changing one member of one pair in the copy is enough to break equality, and it must not
        // reach the array it was copied from.
        other[0].second = APIString("1.75");
        EXPECT_TRUE(versions != other);
    }

    TEST_CASE(FromString_GivenNumbers_FillsValueArrays)
    {
        // Leading and trailing blanks, a tab as separator, a sign and an exponent are all
        // accepted; 3e1 reads as 30.
        const FloatArray floats = from_string<FloatArray>(" 1 -2.5\t3e1 ");
        ASSERT_EQ(3, floats.size());
        EXPECT_EQ(-2.5f, floats[1]);
        EXPECT_EQ(30.0f, floats[2]);

        EXPECT_TRUE(from_string<DoubleArray>("").empty());
        // Empty text is a valid list of no values, but a word between two numbers fails the whole
        // conversion.
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<DoubleArray>("1 two 3"); });
    }

    TEST_CASE(StreamExtraction_GivenWordThatIsNotANumber_ThrowsAndKeepsPreviousValues)
    {
        std::istringstream stream("1 2 x");
        DoubleArray array;

        // Extraction is not all or nothing: 1 and 2 are already stored when "x" raises the
        // exception, and they stay there.
        EXPECT_EXCEPTION(ExceptionStringConversionError, { stream >> array; });
        EXPECT_EQ(2, array.size());
    }

    TEST_CASE(StreamExtraction_AtEndOfStream_LeavesOnlyEndOfFile)
    {
        std::istringstream stream("4 5");
        FloatArray array;
        stream >> array;

        // Comparing the whole state with eofbit also proves that failbit is clear, so running out
        // of input after the last number counts as success.
        EXPECT_TRUE(stream.rdstate() == std::ios::eofbit);
        EXPECT_EQ(2, array.size());
    }

    TEST_CASE(Tokenize_GivenFloatArray_AppendsValues)
    {
        FloatArray array;
        tokenize("0.5, 1", ", ", array);

        ASSERT_EQ(2, array.size());
        EXPECT_EQ(0.5f, array[0]);
    }

    TEST_CASE(ToString_GivenValueArrays_JoinsValues)
    {
        FloatArray floats;
        EXPECT_EQ("", to_string(floats));

        floats.push_back(0.5f);
        floats.push_back(1.0f);
        // Values are joined by one space with none at the end, and 1.0f is written without
        // decimals.
        EXPECT_EQ("0.5 1", to_string(floats));

        const double values[] = { 1e-7, 2.0 };
        EXPECT_EQ("1e-07 2", to_string(DoubleArray(2, values)));
    }
}

TEST_SUITE(Foundation_Utility_AutoReleasePtrTransfer)
{
    // Counts releases in a variable that belongs to the test, which must therefore outlive the
    // object.
    struct Counted
      : public IUnknown
    {
        int& m_releases;

        explicit Counted(int& releases)
          : m_releases(releases)
        {
        }

        void release() override
        {
            // The count has to go up before the delete, because m_releases is a member and can't
            // be used afterwards.
            ++m_releases;
            delete this;
        }
    };

    struct DerivedCounted
      : public Counted
    {
        using Counted::Counted;
    };

    // The empty body is enough: the by-value parameter takes ownership from the caller's pointer
    // and releases the object when it is destroyed.
    void take(auto_release_ptr<Counted> ptr)
    {
    }

    TEST_CASE(PassingOn_TransfersOwnershipAndReleasesOnce)
    {
        int releases = 0;

        auto_release_ptr<DerivedCounted> ptr(new DerivedCounted(releases));
        // Plain copy syntax moves ownership, and it works from derived to base; ptr is left empty
        // without any std::move.
        auto_release_ptr<Counted> base = ptr;
        EXPECT_FALSE(ptr);
        EXPECT_TRUE(base);

        take(base);
        EXPECT_FALSE(base);
        EXPECT_EQ(1, releases);
    }

    TEST_CASE(Reset_ReleasesPreviousObject)
    {
        int releases = 0;

        auto_release_ptr<Counted> ptr(new Counted(releases));
        ptr.reset(new Counted(releases));
        EXPECT_EQ(1, releases);

        Counted* same = ptr.get();
        // Resetting to the pointer already held must do nothing. Releasing first would leave ptr
        // holding a deleted object.
        ptr.reset(same);
        EXPECT_EQ(1, releases);

        ptr.reset();
        EXPECT_EQ(2, releases);
        EXPECT_TRUE(ptr.get() == nullptr);
    }

    TEST_CASE(Release_GivesUpOwnershipWithoutReleasing)
    {
        int releases = 0;

        auto_release_ptr<Counted> ptr(new Counted(releases));
        // This release() belongs to the smart pointer and merely detaches the object. The call on
        // raw further down is the object's own release(), which deletes it.
        Counted* raw = ptr.release();

        EXPECT_FALSE(ptr);
        EXPECT_EQ(0, releases);

        raw->release();
        EXPECT_EQ(1, releases);
    }
}
