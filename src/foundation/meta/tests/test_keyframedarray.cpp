/*
 * Checks KeyFramedArray, a sequence of Arrays with one per key, through construction, copying,
 * moving and resizing. Two checks recur and differ: check_consistency() accepts keys whose values
 * differ, while all_keyframes_equal() also compares the values. The first suite fills its arrays
 * through a helper that writes the same values to each key; the second changes keys directly to
 * tell the two checks apart.
 */
#include "foundation/array/array.h"
#include "foundation/array/arrayview.h"
#include "foundation/array/keyframedarray.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <utility>

using namespace foundation;

TEST_SUITE(Foundation_Array_KeyframedArray)
{
    template <typename T>
    void set_keyframes(const std::size_t key_count, const T* begin, const T* end, KeyFramedArray& array)
    {
        // Key 0 is filled before the key count is raised because set_key_count() keeps it and
        // sizes the added keys after it.
        Array& key0 = array.get_key(0);
        key0.clear();
        key0.reserve(end - begin);
        // push_back() takes the address of an element and the element type is known only at run
        // time, so T has to match the type of the array.
        for (const T* i = begin; i != end; ++i)
            key0.push_back(i);

        array.set_key_count(key_count);

        for (std::size_t k = 1; k < array.get_key_count(); ++k)
        {
            Array& key = array.get_key(k);
            // The added keys already hold zeros. Without clearing, five values would be appended
            // to five zeros and the key would end up with ten elements.
            key.clear();
            key.reserve(end - begin);
            for (const T* i = begin; i != end; ++i)
                key.push_back(i);
        }
    }

    TEST_CASE(Construct)
    {
        const KeyFramedArray x(FloatType, 0, 1);
        EXPECT_EQ(1, x.get_key_count());
        EXPECT_TRUE(x.get_key(0).empty());
        EXPECT_EQ(FloatType, x.type());

        const KeyFramedArray y(UInt32Type, 101, 1);
        EXPECT_EQ(1, y.get_key_count());
        EXPECT_FALSE(y.get_key(0).empty());
        EXPECT_EQ(UInt32Type, y.type());
        EXPECT_EQ(101, y.get_key(0).size());
    }

    TEST_CASE(CopyConstruct)
    {
        const std::uint32_t Values[] = { 1, 5, 7, 11, 17, 21, 23 };

        KeyFramedArray k(UInt32Type, 0, 1);
        set_keyframes(7, Values, Values + 7, k);

        const KeyFramedArray kcopy(k);

        EXPECT_TRUE(k == kcopy);
    }

    TEST_CASE(MoveConstruct)
    {
        const float Values[] = { 1.0f, 5.0f, 7.0f, 11.0f };

        KeyFramedArray k(FloatType, 0, 1);
        set_keyframes(2, Values, Values + 4, k);

        const KeyFramedArray moved(std::move(k));

        // The source is used after the move on purpose, to query its moved-from state.
        EXPECT_TRUE(k.is_moved());
    }

    TEST_CASE(SetKeyCount)
    {
        const std::uint32_t Values[] = { 1, 5, 7, 11, 17 };

        KeyFramedArray k(UInt32Type, 0, 1);
        set_keyframes(5, Values, Values + 5, k);

        EXPECT_TRUE(k.check_consistency());
        EXPECT_TRUE(k.all_keyframes_equal());
    }
}

TEST_SUITE(Foundation_Array_KeyframedArray_More)
{
    TEST_CASE(SetKeyCount_KeepsKeyZeroAndAddsZeroFilledKeys)
    {
        const std::uint32_t Value = 42;

        KeyFramedArray k(UInt32Type, 0, 1);
        k.get_key(0).push_back(&Value);
        k.set_key_count(3);

        EXPECT_EQ(3, k.get_key_count());
        EXPECT_TRUE(k.check_consistency());
        EXPECT_EQ(42, ArrayView<std::uint32_t>(k.get_key(0))[0]);
        // The added keys get the size of key 0 but not its values: 42 against 0, so the keys are
        // consistent and yet not equal.
        EXPECT_EQ(0, ArrayView<std::uint32_t>(k.get_key(2))[0]);
        EXPECT_FALSE(k.all_keyframes_equal());
    }

    TEST_CASE(AllKeyframesEqual_GivenOneChangedValue_IsFalseButStaysConsistent)
    {
        const float Values[] = { 1.0f, 2.0f };

        KeyFramedArray k(FloatType, 0, 2);
        for (Array& key : k)
        {
            for (const float& v : Values)
                key.push_back(&v);
        }
        EXPECT_TRUE(k.all_keyframes_equal());

        // Changes a value but no size: the keys become {1, 2} and {1, 3}.
        MutableArrayView<float>(k.get_key(1))[1] = 3.0f;

        EXPECT_TRUE(k.check_consistency());
        EXPECT_FALSE(k.all_keyframes_equal());
    }

    TEST_CASE(CheckConsistency_GivenKeysOfDifferentSizes_IsFalse)
    {
        KeyFramedArray k(FloatType, 2, 2);
        // Key 0 keeps 2 elements while key 1 now has 3.
        k.get_key(1).resize(3);

        EXPECT_FALSE(k.check_consistency());
    }

    TEST_CASE(Resize_ReplacesEveryKey)
    {
        KeyFramedArray k(Vector3fType, 2, 2);
        // The size comes first and the key count second: 5 elements in each of 4 keys, so index 3
        // below is the last key.
        k.resize(5, 4);

        EXPECT_EQ(4, k.get_key_count());
        EXPECT_EQ(Vector3fType, k.type());
        EXPECT_EQ(5, k.get_key(3).size());
        EXPECT_TRUE(k.all_keyframes_equal());
    }

    TEST_CASE(ConstructFromArray_TakesItsContentAsKeyZero)
    {
        const std::uint32_t Value = 7;
        Array array(UInt32Type);
        array.push_back(&Value);

        const KeyFramedArray k(std::move(array), 2);

        EXPECT_TRUE(array.is_moved());
        EXPECT_EQ(7, ArrayView<std::uint32_t>(k.get_key(0))[0]);
        // The second key takes its size from the array that was moved in.
        EXPECT_EQ(1, k.get_key(1).size());
    }

    TEST_CASE(Assignment_CopiesAndMovesKeys)
    {
        KeyFramedArray source(FloatType, 3, 2);
        // Differs from the source in type, size and key count, so the assignment has to replace
        // all three.
        KeyFramedArray copy(UInt8Type, 1, 1);
        copy = source;
        EXPECT_TRUE(copy == source);

        KeyFramedArray moved;
        moved = std::move(copy);
        EXPECT_TRUE(copy.is_moved());
        EXPECT_TRUE(moved == source);
        // Same type and size, but 3 keys against 2: the key count takes part in the comparison.
        EXPECT_TRUE(moved != KeyFramedArray(FloatType, 3, 3));
    }
}
