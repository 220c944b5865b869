/*
 * Checks where bvh::MiddlePartitioner divides a range of 2D boxes. Each case passes a begin and
 * end position to partition and compares the returned pivot, the position of the first item of the
 * right half.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_middlepartitioner.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_MiddlePartitioner)
{
    typedef std::vector<AABB2d> AABB2dVector;
    typedef bvh::MiddlePartitioner<AABB2dVector> Partitioner;

    AABB2d box(const double x0, const double y0, const double x1, const double y1)
    {
        return AABB2d(Vector2d(x0, y0), Vector2d(x1, y1));
    }

    TEST_CASE(Partition_BBoxesOrderedAlongLongestDimension_ReturnsFirstElementAfterCenter)
    {
        AABB2dVector bboxes;
        bboxes.push_back(box(-10.0, -1.0, -9.0, 0.0));
        bboxes.push_back(box(-2.0, 0.0, -1.0, 1.0));
        bboxes.push_back(box(1.0, -1.0, 2.0, 0.0));

        // The boxes span x = -10 to 2, with the middle at -4. Their centers are -9.5, -1.5 and
        // 1.5, so one item falls before the middle.
        Partitioner partitioner(bboxes, 1);
        AABB2d bbox;
        const std::size_t pivot = partitioner.partition(0, bboxes.size(), bbox);

        EXPECT_EQ(1, pivot);
    }

    TEST_CASE(Partition_BBoxesUnorderedAlongAllDimensions_ReturnsFirstElementAfterCenter)
    {
        AABB2dVector bboxes;
        bboxes.push_back(box(-2.0, 0.0, -1.0, 1.0));
        bboxes.push_back(box(-10.0, -1.0, -9.0, 0.0));
        bboxes.push_back(box(1.0, 1.0, 2.0, 2.0));

        // Same x layout as above with the first two boxes swapped: the pivot is a position in
        // sorted order, not in the input.
        Partitioner partitioner(bboxes, 1);
        AABB2d bbox;
        const std::size_t pivot = partitioner.partition(0, bboxes.size(), bbox);

        EXPECT_EQ(1, pivot);
    }

    TEST_CASE(Partition_BBoxesFormingRectangle_ReturnsFirstElementAfterCenter)
    {
        AABB2dVector bboxes;
        bboxes.push_back(box(-2.0, 1.0, -1.0, 2.0));
        bboxes.push_back(box(-2.0, -2.0, -1.0, -1.0));
        bboxes.push_back(box(1.0, 1.0, 2.0, 2.0));
        bboxes.push_back(box(1.0, -2.0, 2.0, -1.0));

        // The extents are equal on both axes, and either axis puts two centers on each side of 0.
        Partitioner partitioner(bboxes, 1);
        AABB2d bbox;
        const std::size_t pivot = partitioner.partition(0, bboxes.size(), bbox);

        EXPECT_EQ(2, pivot);
    }

    TEST_CASE(Partition_BBoxesFormingEvenTriangle_ReturnsMiddleElement)
    {
        AABB2dVector bboxes;
        bboxes.push_back(box(-2.0, 1.0, -1.0, 2.0));
        bboxes.push_back(box(-1.0, -2.0, 1.0, -1.0));
        bboxes.push_back(box(1.0, 1.0, 2.0, 2.0));

        // Both axes give 1. Along y the centers sort to -1.5, 1.5, 1.5; along x they are -1.5, 0,
        // 1.5, and the one on the middle goes right.
        Partitioner partitioner(bboxes, 1);
        AABB2d bbox;
        const std::size_t pivot = partitioner.partition(0, bboxes.size(), bbox);

        EXPECT_EQ(1, pivot);
    }

    TEST_CASE(Partition_BBoxesOverlapping_ReturnMiddleElement)
    {
        AABB2dVector bboxes(4, box(-1.0, -1.0, 1.0, 1.0));

        Partitioner partitioner(bboxes, 1);
        AABB2d bbox;

        // Equal centers leave no dividing plane, so the range is halved by count: (0 + 4) / 2 = 2.
        const std::size_t pivot1 = partitioner.partition(0, bboxes.size(), bbox);
        EXPECT_EQ(2, pivot1);

        // The pivot counts from the start of the whole ordering, not of the range: (2 + 4) / 2 =
        // 3.
        const std::size_t pivot2 = partitioner.partition(2, 4, bbox);
        EXPECT_EQ(3, pivot2);
    }
}
