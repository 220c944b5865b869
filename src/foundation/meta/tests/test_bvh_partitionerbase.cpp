/*
 * Checks the bookkeeping in bvh::PartitionerBase, which holds one array of item indices per axis,
 * sorted by box center. The constructor cases compare these arrays with an expected order. The
 * sort_indices cases set up a split along one axis through TestPartitioner and check that the
 * other axis follows it while keeping its own order on each side. The last case reads boxes back
 * through a range of positions.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_partitionerbase.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_PartitionerBase)
{
    using AABBVector = std::vector<AABB2d>;

    // Exposes the index arrays so that a case can set up a split state.
    struct TestPartitioner
      : public bvh::PartitionerBase<AABBVector>
    {
        explicit TestPartitioner(const AABBVector& bboxes)
          : bvh::PartitionerBase<AABBVector>(bboxes)
        {
        }

        // Replaces the order made by the constructor. The arrays of both axes must hold the same
        // items within a range passed to sort_indices, since one is rearranged to match the other.
        void set_indices(const std::size_t dim, const IndexVector& indices)
        {
            m_indices[dim] = indices;
        }
    };

    AABB2d box(const double x0, const double y0, const double x1, const double y1)
    {
        return AABB2d(Vector2d(x0, y0), Vector2d(x1, y1));
    }

    TEST_CASE(Constructor_GivenNoBoxes_LeavesEveryArrayEmpty)
    {
        const AABBVector bboxes;
        const bvh::PartitionerBase<AABBVector> partitioner(bboxes);

        EXPECT_TRUE(partitioner.get_indices(0).empty());
        EXPECT_TRUE(partitioner.get_indices(1).empty());
    }

    TEST_CASE(Constructor_SortsEachAxisByBoxCenter)
    {
        AABBVector bboxes;
        bboxes.push_back(box(1.0, -1.0, 2.0, 1.0));
        bboxes.push_back(box(-10.0, -1.0, -9.0, 1.0));
        bboxes.push_back(box(-2.0, 5.0, -1.0, 6.0));

        const bvh::PartitionerBase<AABBVector> partitioner(bboxes);

        // The centers along x are 1.5, -9.5 and -1.5, which sorts the items as 1, 2, 0.
        const std::size_t ExpectedX[] = { 1, 2, 0 };
        EXPECT_ARRAY_EQ(ExpectedX, partitioner.get_indices(0));

        // Items 0 and 1 have equal centers along y; item 2 is last.
        EXPECT_EQ(2u, partitioner.get_indices(1)[2]);
    }

    // Whether every axis is in the order of a stable sort by center sum.
    template <typename AABBType>
    bool is_in_center_sum_order(const std::vector<AABBType>& bboxes)
    {
        const bvh::PartitionerBase<std::vector<AABBType>> partitioner(bboxes);

        for (std::size_t d = 0; d < AABBType::Dimension; ++d)
        {
            // The indices start in ascending order, so the stable sort leaves items with equal
            // sums in index order.
            std::vector<std::size_t> expected(bboxes.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = i;

            // Comparing min + max gives the order of the centers without halving.
            std::stable_sort(expected.begin(), expected.end(), [&bboxes, d](const std::size_t lhs, const std::size_t rhs)
            {
                return bboxes[lhs].min[d] + bboxes[lhs].max[d] < bboxes[rhs].min[d] + bboxes[rhs].max[d];
            });

            if (expected != partitioner.get_indices(d))
                return false;
        }

        return true;
    }

    TEST_CASE(Constructor_GivenSignedZerosNegativeAndEqualSums_SortsBySumThenIndex)
    {
        // Sums of -0 and +0 are equal; negative sums of every magnitude come first.
        const double Values[] = { -0.0, 0.0, -1.0, 1.0, -0.5, 3.0e30, -3.0e30, 2.0, -2.0, 1.0e-30, -1.0e-30 };
        const std::size_t ValueCount = sizeof(Values) / sizeof(Values[0]);

        std::vector<AABB3d> boxes_d;
        std::vector<AABB3f> boxes_f;
        // The three value indices depend only on i modulo 11, so 300 boxes repeat each combination
        // at least 27 times and produce many ties on each axis.
        for (std::size_t i = 0; i < 300; ++i)
        {
            const double x = Values[(7 * i) % ValueCount];
            const double y = Values[(5 * i + 3) % ValueCount];
            const double z = Values[(i * i) % ValueCount];
            // Min and max are the same point, so the sum is twice the value. For -0.0 the sum is
            // -0.0 too, which must tie with +0.0 although its sign bit differs.
            const AABB3d bbox(Vector3d(x, y, z), Vector3d(x, y, z));
            boxes_d.push_back(bbox);
            boxes_f.push_back(AABB3f(bbox));
        }

        EXPECT_TRUE(is_in_center_sum_order(boxes_d));
        EXPECT_TRUE(is_in_center_sum_order(boxes_f));
    }

    TEST_CASE(SortIndices_GivenSmallRange_ReordersOtherAxesStably)
    {
        // With eight items, a range of four is not larger than half of them, unlike in the next
        // case.
        AABBVector bboxes(8, box(0.0, 0.0, 1.0, 1.0));
        TestPartitioner partitioner(bboxes);

        // Positions 0 to 3 split at 2 along axis 0: items 3 and 1 go left, 0 and 2 right.
        partitioner.set_indices(0, { 3, 1, 0, 2, 4, 5, 6, 7 });
        partitioner.set_indices(1, { 0, 1, 2, 3, 7, 6, 5, 4 });
        // Axis 1 reads 0, 1, 2, 3 in the range. Taking the left items 3 and 1 in that order gives
        // 1, 3; the right ones give 0, 2. Positions 4 to 7 stay as they are.
        partitioner.sort_indices(0, 0, 4, 2);

        const std::size_t ExpectedX[] = { 3, 1, 0, 2, 4, 5, 6, 7 };
        const std::size_t ExpectedY[] = { 1, 3, 0, 2, 7, 6, 5, 4 };
        EXPECT_ARRAY_EQ(ExpectedX, partitioner.get_indices(0));
        EXPECT_ARRAY_EQ(ExpectedY, partitioner.get_indices(1));
    }

    TEST_CASE(SortIndices_GivenLargeRange_ReordersOtherAxesStablyAndKeepsOutsidePositions)
    {
        AABBVector bboxes(4, box(0.0, 0.0, 1.0, 1.0));
        TestPartitioner partitioner(bboxes);

        // A range of all four items is larger than half of them: the arrays are exchanged.
        partitioner.set_indices(0, { 3, 1, 0, 2 });
        partitioner.set_indices(1, { 0, 1, 2, 3 });
        partitioner.sort_indices(0, 0, 4, 2);

        const std::size_t ExpectedY[] = { 1, 3, 0, 2 };
        EXPECT_ARRAY_EQ(ExpectedY, partitioner.get_indices(1));

        // Then a range of three of them, past position 0 which must not move.
        partitioner.set_indices(0, { 1, 0, 3, 2 });
        // This continues from the axis 1 order 1, 3, 0, 2. Only item 0 is on the left, so the
        // range 3, 0, 2 becomes 0, 3, 2. Item 1 has to survive at position 0 even if whole arrays
        // are exchanged.
        partitioner.sort_indices(0, 1, 4, 2);

        const std::size_t ExpectedY2[] = { 1, 0, 3, 2 };
        EXPECT_ARRAY_EQ(ExpectedY2, partitioner.get_indices(1));
    }

    TEST_CASE(SortIndices_GivenEmptyRange_ChangesNothing)
    {
        AABBVector bboxes(3, box(0.0, 0.0, 1.0, 1.0));
        TestPartitioner partitioner(bboxes);
        partitioner.set_indices(1, { 2, 0, 1 });

        // Begin, end and pivot coincide, so there is nothing to move on either side.
        partitioner.sort_indices(0, 1, 1, 1);

        const std::size_t ExpectedY[] = { 2, 0, 1 };
        EXPECT_ARRAY_EQ(ExpectedY, partitioner.get_indices(1));
    }

    TEST_CASE(ComputeBbox_UnitesTheBoxesOfTheRange)
    {
        AABBVector bboxes;
        bboxes.push_back(box(0.0, 0.0, 1.0, 1.0));
        bboxes.push_back(box(5.0, -2.0, 6.0, 0.0));
        bboxes.push_back(box(2.0, 3.0, 3.0, 4.0));

        const bvh::PartitionerBase<AABBVector> partitioner(bboxes);

        // The range counts positions in the x order, which is 0, 2, 1 here, not item numbers.
        // Positions 0 and 1 are items 0 and 2; items 0 and 1 would give a box from (0, -2) to (6,
        // 1).
        EXPECT_EQ(box(0.0, 0.0, 3.0, 4.0), partitioner.compute_bbox(0, 2));
        EXPECT_EQ(box(0.0, -2.0, 6.0, 4.0), partitioner.compute_bbox(0, 3));
    }
}
