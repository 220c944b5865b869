/*
 * Checks the algorithms that work on a type-erased Array: copying by index, narrowing integers to
 * the smallest type that holds them, computing a bounding box and counting faces by number of
 * sides. Each test fills an Array with known values, runs one algorithm, and reads the result
 * through typed views or the returned structure. Where an algorithm supports particular element
 * types, other types are either left unchanged or rejected with BadArrayTypeException, depending
 * on the algorithm.
 */
#include "foundation/array/algorithm.h"
#include "foundation/array/array.h"
#include "foundation/array/arrayview.h"
#include "foundation/array/exception.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/arraytestutils.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace foundation;
using namespace foundation::array_test;

TEST_SUITE(Foundation_Array_Algorithm)
{
    // Equal values position by position.
    template <typename Source, typename Target>
    bool same_values(const Array& src, const Array& dst)
    {
        const ArrayView<Source> source(src);
        const ArrayView<Target> target(dst);

        // Sizes must match before the loop, which indexes both views by the length of the source.
        if (source.size() != target.size())
            return false;

        for (std::size_t i = 0; i < source.size(); ++i)
        {
            // The operands may have different widths and are promoted before comparing, so a
            // truncated value is noticed: 256 cut down to 8 bits would be 0, and 256 != 0.
            if (source[i] != target[i])
                return false;
        }

        return true;
    }

    TEST_CASE(CopyIndexed)
    {
        const std::uint32_t Values[] = { 1, 2, 3, 4, 5, 6, 7 };
        Array src(UInt32Type);
        fill(src, Values, Values + 7);

        // Indices may repeat and come in any order, and there may be more of them than source
        // elements: nine indices into seven values give nine results.
        const std::uint64_t Indices[] = { 6, 2, 3, 1, 1, 4, 3, 1, 2 };

        Array dst(src.type());
        dst.reserve(9);

        // The visitor holds the source and the index range, while dst is the array being visited.
        // This is why dst was created with the type of src.
        detail::CopyIndexedVisitor<std::uint64_t> visitor(src, Indices, Indices + 9);
        apply_visitor(dst, visitor);

        EXPECT_EQ(9, dst.size());

        const ArrayView<std::uint32_t> source(src);
        const ArrayView<std::uint32_t> target(dst);

        for (std::size_t i = 0; i < 9; ++i)
        {
            EXPECT_LT(src.size(), Indices[i]);
            EXPECT_EQ(source[Indices[i]], target[i]);
        }
    }

    TEST_CASE(ConvertToSmallestType16to8)
    {
        // 255 is the largest value that fits in 8 bits, so this is the upper limit for narrowing
        // to UInt8Type.
        const std::uint16_t Values[] = { 1, 2, 132, 4, 255, 6, 77 };
        Array src(UInt16Type);
        fill(src, Values, Values + 7);

        Array dst(src);
        convert_to_smallest_type(dst);

        EXPECT_EQ(UInt8Type, dst.type());
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        EXPECT_TRUE((same_values<std::uint16_t, std::uint8_t>(src, dst)));
    }

    TEST_CASE(ConvertToSmallestType32to8)
    {
        // One call goes straight from 32 to 8 bits; there is no need to call again after a step to
        // 16.
        const std::uint32_t Values[] = { 1, 2, 132, 4, 255, 6, 77 };
        Array src(UInt32Type);
        fill(src, Values, Values + 7);

        Array dst(src);
        convert_to_smallest_type(dst);

        EXPECT_EQ(UInt8Type, dst.type());
        EXPECT_TRUE((same_values<std::uint32_t, std::uint8_t>(src, dst)));
    }

    TEST_CASE(ConvertToSmallestType32to16)
    {
        // 2156 rules out 8 bits, while 65535 is the largest value that 16 bits can hold.
        const std::uint32_t Values[] = { 1, 2156, 132, 4, 65535, 6, 77 };
        Array src(UInt32Type);
        fill(src, Values, Values + 7);

        Array dst(src);
        convert_to_smallest_type(dst);

        EXPECT_EQ(UInt16Type, dst.type());
        EXPECT_TRUE((same_values<std::uint32_t, std::uint16_t>(src, dst)));
    }

    TEST_CASE(ConvertToSmallestType32NoOp)
    {
        // 65537 is above the 16-bit limit of 65535, and this one value keeps the whole array at 32
        // bits. Cut down to 16 bits it would become 1.
        const std::uint32_t Values[] = { 1, 2156, 132, 4, 65537, 6, 77 };
        Array src(UInt32Type);
        fill(src, Values, Values + 7);

        Array dst(src);
        convert_to_smallest_type(dst);

        EXPECT_EQ(UInt32Type, dst.type());
        EXPECT_TRUE((same_values<std::uint32_t, std::uint32_t>(src, dst)));
    }
}

TEST_SUITE(Foundation_Array_Algorithm_More)
{
    TEST_CASE(CopyIndexed_ReturnsElementsAtIndices)
    {
        const float Values[] = { 0.5f, 1.5f, 2.5f };
        Array src(FloatType);
        for (const float& v : Values)
            src.push_back(&v);

        const std::uint32_t Indices[] = { 2, 0, 2 };
        const Array dst = copy_indexed(src, Indices, 3);

        ASSERT_EQ(3, dst.size());
        EXPECT_EQ(FloatType, dst.type());
        EXPECT_EQ(2.5f, ArrayView<float>(dst)[0]);
        EXPECT_EQ(0.5f, ArrayView<float>(dst)[1]);
        EXPECT_EQ(2.5f, ArrayView<float>(dst)[2]);
    }

    TEST_CASE(ConvertToSmallestType_GivenOtherTypeOrEmptyArray_LeavesItUnchanged)
    {
        // The three zeros would fit in 8 bits, so it is the float type that prevents the
        // conversion.
        Array floats(FloatType, 3);
        convert_to_smallest_type(floats);
        EXPECT_EQ(FloatType, floats.type());

        // With no elements there is no largest value to choose a type from, so the type stays as
        // it is.
        Array empty(UInt32Type);
        convert_to_smallest_type(empty);
        EXPECT_EQ(UInt32Type, empty.type());
    }

    TEST_CASE(ComputeBoundingBox_GivenPoints_ReturnsBoxIgnoringNaN)
    {
        const float NaN = std::numeric_limits<float>::quiet_NaN();
        // NaN is skipped per component and not per point: the second point still supplies the
        // smallest x, -1, and the largest y, 4, while the z range of -3 to 3 comes from the other
        // two.
        const Vector3f Points[] = { Vector3f(1.0f, -2.0f, 3.0f), Vector3f(-1.0f, 4.0f, NaN), Vector3f(0.5f, 0.0f, -3.0f) };

        Array array(Vector3fType);
        for (const Vector3f& p : Points)
            array.push_back(&p);

        const AABB3f box = compute_bounding_box(array);

        EXPECT_EQ(-1.0f, box.min[0]);
        EXPECT_EQ(-2.0f, box.min[1]);
        EXPECT_EQ(-3.0f, box.min[2]);
        EXPECT_EQ(1.0f, box.max[0]);
        EXPECT_EQ(4.0f, box.max[1]);
        EXPECT_EQ(3.0f, box.max[2]);
    }

    TEST_CASE(ComputeBoundingBox_GivenEmptyArray_ReturnsEmptyBox)
    {
        const AABB3f box = compute_bounding_box(Array(Vector3fType));

        // An empty box is inverted, with min at the largest float and max at the lowest, so the
        // first point added replaces both.
        EXPECT_EQ(std::numeric_limits<float>::max(), box.min[0]);
        EXPECT_EQ(-std::numeric_limits<float>::max(), box.max[2]);
    }

    TEST_CASE(ComputeBoundingBox_GivenInitialBox_GrowsIt)
    {
        const Vector3f Point(5.0f, 5.0f, 5.0f);
        Array array(Vector3fType);
        array.push_back(&Point);

        // The result covers the given box and the points: min stays at 0 from the box and max
        // rises to 5 from the point.
        const AABB3f box =
            compute_bounding_box(array, AABB3f(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));

        EXPECT_EQ(0.0f, box.min[0]);
        EXPECT_EQ(5.0f, box.max[1]);
    }

    TEST_CASE(ComputeBoundingBox_GivenOtherType_ThrowsBadArrayTypeException)
    {
        // The array holds one element, so the exception is due to the type and not to a lack of
        // data.
        EXPECT_EXCEPTION(BadArrayTypeException, { compute_bounding_box(Array(FloatType, 1)); });
    }

    TEST_CASE(GetFaceSidesInfo_CountsFacesBySides)
    {
        // The three 3s are triangles, the 4 is a quad, 5 and 7 are n-gons, and 0 and 2 are
        // degenerate because a face needs three sides. Degenerate faces still count towards the
        // total: 3 + 1 + 2 + 2 = 8.
        const std::uint16_t Sides[] = { 3, 4, 3, 0, 2, 7, 5, 3 };
        Array array(UInt16Type);
        for (const std::uint16_t& s : Sides)
            array.push_back(&s);

        const FaceSidesInfo info = get_face_sides_info(array);

        EXPECT_EQ(8, info.m_face_count);
        EXPECT_EQ(3, info.m_triangle_count);
        EXPECT_EQ(1, info.m_quad_count);
        EXPECT_EQ(2, info.m_ngon_count);
        EXPECT_EQ(2, info.m_degenerate_count);
        EXPECT_EQ(7, info.m_max_face_sides);
    }

    TEST_CASE(GetFaceSidesInfo_GivenOtherType_ThrowsBadArrayTypeException)
    {
        EXPECT_EXCEPTION(BadArrayTypeException, { get_face_sides_info(Array(Vector2fType, 1)); });
    }
}
