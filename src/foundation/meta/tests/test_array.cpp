/*
 * Checks the type-erased Array, whose element type is a runtime ArrayType value, and reads its
 * contents back through ArrayView of the matching C++ type. The first suite covers construction,
 * copy and move. The second covers what lies beneath: zero filling, item sizes, alignment,
 * equality, assignment and the names of the types. Several tests walk the types by casting 0 up to
 * ArrayTypeCount, so they depend on consecutive enumerator values.
 */
#include "foundation/array/array.h"
#include "foundation/array/arrayview.h"
#include "foundation/meta/tests/arraytestutils.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

using namespace foundation;
using namespace foundation::array_test;

TEST_SUITE(Foundation_Array_Array)
{
    TEST_CASE(Construct)
    {
        const Array x(FloatType);
        EXPECT_TRUE(x.empty());
        EXPECT_EQ(FloatType, x.type());

        const Array y(UInt32Type, 101);
        EXPECT_FALSE(y.empty());
        EXPECT_EQ(UInt32Type, y.type());
        EXPECT_EQ(101, y.size());
    }

    TEST_CASE(CopyConstruct)
    {
        const float Values[] = { 1.0f, 5.0f, 7.0f, 11.0f };

        Array x(FloatType);
        fill(x, Values, Values + 4);

        const Array y(x);

        EXPECT_TRUE(x == y);
        EXPECT_EQ(7.0f, ArrayView<float>(y)[2]);
    }

    TEST_CASE(MoveConstruct)
    {
        const std::uint32_t Values[] = { 1, 5, 7, 11, 17 };

        Array x(UInt32Type);
        fill(x, Values, Values + 5);

        // The copy is what gets moved from, so x keeps its elements and can serve as the reference
        // for z.
        Array y(x);
        const Array z(std::move(y));

        EXPECT_TRUE(y.is_moved());
        EXPECT_TRUE(x == z);
        EXPECT_EQ(7, ArrayView<std::uint32_t>(z)[2]);
    }
}

TEST_SUITE(Foundation_Array_Array_Storage)
{
    TEST_CASE(Construct_GivenSize_ZeroFillsEveryType)
    {
        for (int t = 0; t < ArrayTypeCount; ++t)
        {
            const Array array(static_cast<ArrayType>(t), 3);

            EXPECT_EQ(3, array.size());
            // begin() and end() are byte pointers, so their distance is the element count times
            // the item size, for example 3 * 12 = 36 for Vector3fType.
            EXPECT_EQ(3 * array.item_size(), static_cast<std::size_t>(array.end() - array.begin()));

            bool zero = true;
            for (const std::uint8_t* p = array.begin(); p != array.end(); ++p)
                zero = zero && *p == 0;
            EXPECT_TRUE(zero);
        }
    }

    TEST_CASE(ItemSize_MatchesElementTypes)
    {
        // Sizes in bytes, indexed by the ArrayType value. The order must match the enumeration, as
        // must the table of names in ArrayTypeNames_RoundTrip.
        const std::size_t Expected[] = { 1, 2, 4, 4, 8, 12, 4, 12 };

        for (int t = 0; t < ArrayTypeCount; ++t)
            EXPECT_EQ(Expected[t], Array(static_cast<ArrayType>(t)).item_size());
    }

    TEST_CASE(Storage_IsAlignedOn16Bytes)
    {
        Array array(Vector3fType);
        // Sizes run 1, 8, 15 and so on up to 99. With 12-byte elements the storage has to grow
        // along the way, and it must stay aligned after that too.
        for (std::size_t size = 1; size < 100; size += 7)
        {
            array.resize(size);
            EXPECT_EQ(0, reinterpret_cast<std::uintptr_t>(array.data()) % 16);
        }
    }

    TEST_CASE(Resize_GivenLargerSize_ZeroFillsNewElementsAndKeepsOld)
    {
        const float Value = 3.0f;

        Array array(FloatType);
        array.push_back(&Value);
        array.resize(4);

        const ArrayView<float> view(array);
        EXPECT_EQ(3.0f, view[0]);
        EXPECT_EQ(0.0f, view[3]);
    }

    TEST_CASE(Equality_RequiresSameTypeAndElements)
    {
        const std::uint32_t One = 1;

        Array a(UInt32Type), b(UInt32Type), c(FloatType);
        a.push_back(&One);
        b.push_back(&One);

        EXPECT_TRUE(a == b);
        EXPECT_TRUE(a != c);

        const std::uint32_t Two = 2;
        // b is now { 1, 2 } and a is { 1 }: a common prefix does not make arrays equal.
        b.push_back(&Two);
        EXPECT_TRUE(a != b);
    }

    TEST_CASE(Equality_GivenNaN_IsFalse)
    {
        const float NaN = std::numeric_limits<float>::quiet_NaN();

        Array a(FloatType);
        a.push_back(&NaN);
        // An exact copy still compares unequal, since NaN differs from itself and equality goes by
        // element value, not by bytes.
        const Array b(a);

        EXPECT_TRUE(a != b);
    }

    TEST_CASE(Assignment_CopiesThenMoves)
    {
        const std::uint32_t Value = 9;

        Array source(UInt32Type);
        source.push_back(&Value);

        // The target differs from the source in both type and size, so assignment has to replace
        // the type along with the elements.
        Array copy(FloatType, 5);
        copy = source;
        EXPECT_TRUE(copy == source);

        Array moved;
        // A default-constructed array reports the same state as one that was moved from, and
        // either can be given a value by assignment.
        EXPECT_TRUE(moved.is_moved());
        moved = std::move(copy);
        EXPECT_TRUE(copy.is_moved());
        EXPECT_TRUE(moved == source);
    }

    TEST_CASE(ArrayTypeNames_RoundTrip)
    {
        const char* Names[] = { "uint8", "uint16", "uint32", "float", "vector2f", "vector3f", "unit_vector", "color3f" };

        for (int t = 0; t < ArrayTypeCount; ++t)
        {
            EXPECT_EQ(t, string_to_array_type(Names[t]));
            // Both sides are wrapped in std::string so that the text is compared and not the
            // addresses.
            EXPECT_EQ(std::string(Names[t]), std::string(array_type_to_string(string_to_array_type(Names[t]))));
        }

        // Lookup is case-sensitive, and an unknown name yields ArrayTypeCount. Turning that value
        // back into a name gives null, so check it before using the result as text.
        EXPECT_EQ(ArrayTypeCount, string_to_array_type("Float"));
        EXPECT_TRUE(array_type_to_string(ArrayTypeCount) == nullptr);
    }
}
