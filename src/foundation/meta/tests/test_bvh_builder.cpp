/*
 * Checks how the surface area heuristic splits sets of boxes and what trees the builder makes of
 * those splits. The first suite calls the partitioner directly on hand-made boxes whose costs can
 * be worked out. The second builds whole trees and verifies node layout, degenerate inputs, the
 * depth limit and repeatability, with the serial build as the reference for the parallel one.
 * Leaves store a position and a count in the partitioner's ordering, so a tree can be interpreted
 * only together with the ordering from the same build.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_SAHPartitioner)
{
    typedef std::vector<AABB3d> AABB3dVector;
    typedef bvh::SAHPartitioner<AABB3dVector> Partitioner;

    AABB3d unit_cube_at(const double x, const double y, const double z)
    {
        return AABB3d(Vector3d(x, y, z), Vector3d(x + 1.0, y + 1.0, z + 1.0));
    }

    // Partitions the whole range. The result is the position in the ordering where the right half
    // begins, or the end of the range, here size, when the items should stay together in a leaf.
    std::size_t partition_all(Partitioner& partitioner, const std::size_t size)
    {
        AABB3d bbox;
        return partitioner.partition(0, size, bbox);
    }

    TEST_CASE(Partition_FourBoxesInTwoPairsAlongX_SplitsBetweenThePairsOnX)
    {
        AABB3dVector bboxes;
        bboxes.push_back(unit_cube_at(10.0, 0.0, 0.0));
        bboxes.push_back(unit_cube_at(0.0, 0.0, 0.0));
        bboxes.push_back(unit_cube_at(11.0, 0.0, 0.0));
        bboxes.push_back(unit_cube_at(1.0, 0.0, 0.0));

        Partitioner partitioner(bboxes, 1, 1.0, 1.0);
        EXPECT_EQ(2u, partition_all(partitioner, bboxes.size()));

        // The boxes start at x = 10, 0, 11 and 1, so sorting along x gives items 1, 3, 0, 2. The
        // split at 2 separates the pair near 0 from the pair near 10.
        const std::size_t ExpectedOrdering[] = { 1, 3, 0, 2 };
        EXPECT_ARRAY_EQ(ExpectedOrdering, partitioner.get_item_ordering());
    }

    TEST_CASE(Partition_EqualCostsOnSeveralAxes_SplitsOnXWithMostItemsOnTheLeft)
    {
        // Splits on x and on y cost the same.
        AABB3dVector square;
        square.push_back(unit_cube_at(0.0, 0.0, 0.0));
        square.push_back(unit_cube_at(10.0, 0.0, 0.0));
        square.push_back(unit_cube_at(0.0, 10.0, 0.0));
        square.push_back(unit_cube_at(10.0, 10.0, 0.0));

        Partitioner square_partitioner(square, 1, 1.0, 1.0);
        EXPECT_EQ(2u, partition_all(square_partitioner, square.size()));

        // A split on x puts items 0 and 2 on the left, where one on y would put 0 and 1. The two
        // items have the same x, so they are sorted here to keep their relative order out of the
        // test.
        std::vector<std::size_t> left(
            square_partitioner.get_item_ordering().begin(),
            square_partitioner.get_item_ordering().begin() + 2);
        std::sort(left.begin(), left.end());
        const std::size_t ExpectedLeft[] = { 0, 2 };
        EXPECT_ARRAY_EQ(ExpectedLeft, left);

        // Splits after the first and after the second of three evenly spaced cubes cost the same.
        AABB3dVector row;
        row.push_back(unit_cube_at(0.0, 0.0, 0.0));
        row.push_back(unit_cube_at(10.0, 0.0, 0.0));
        row.push_back(unit_cube_at(20.0, 0.0, 0.0));

        Partitioner row_partitioner(row, 1, 1.0, 1.0);
        // One cube has an area of 6 and two cubes share an 11 x 1 x 1 box with an area of 46.
        // Splitting after the first weighs 1 * 6 + 2 * 46 = 98, and splitting after the second 2 *
        // 46 + 1 * 6 = 98. The tie goes to the later position, 2.
        EXPECT_EQ(2u, partition_all(row_partitioner, row.size()));
    }

    TEST_CASE(Partition_GivenNodesThatAreNotWorthSplitting_ReturnsEnd)
    {
        // Any split leaves both halves with the box of the node, so the seven items still cost 7
        // and the traversal adds 1: 8 against 7 for the leaf.
        const AABB3dVector identical(7, unit_cube_at(3.0, 4.0, 5.0));

        AABB3dVector on_a_line;
        // The boxes extend along x alone, so the node's area is zero and a ratio of child area to
        // node area has no meaning.
        for (std::size_t i = 0; i < 7; ++i)
            on_a_line.push_back(AABB3d(Vector3d(10.0 * i, 1.0, 2.0), Vector3d(10.0 * i + 1.0, 1.0, 2.0)));

        const AABB3dVector at_a_point(7, AABB3d(Vector3d(1.0), Vector3d(1.0)));

        // The node box has an area of 46 and each cube 6. With unit costs a split comes to 1 + 12
        // / 46, about 1.26, against 2 for the leaf, so it is the maximum leaf size of 2 that
        // prevents it below. With a traversal cost of 10 the split comes to about 10.26 and loses.
        AABB3dVector two_apart;
        two_apart.push_back(unit_cube_at(0.0, 0.0, 0.0));
        two_apart.push_back(unit_cube_at(10.0, 0.0, 0.0));

        const struct
        {
            // Points at the local vectors above instead of copying them.
            const AABB3dVector* m_bboxes;
            std::size_t         m_max_leaf_size;
            double              m_traversal_cost;
        } Cases[] =
        {
            // Every candidate costs a traversal more than the leaf.
            { &identical, 1, 1.0 },
            // Node boxes without area.
            { &on_a_line, 1, 1.0 },
            { &at_a_point, 1, 1.0 },
            // Ranges no larger than the maximum leaf size.
            { &two_apart, 2, 1.0 },
            { &identical, 100, 1.0 },
            // A split dearer than the leaf.
            { &two_apart, 1, 10.0 },
        };

        for (const auto& c : Cases)
        {
            Partitioner partitioner(*c.m_bboxes, c.m_max_leaf_size, c.m_traversal_cost, 1.0);
            EXPECT_EQ(c.m_bboxes->size(), partition_all(partitioner, c.m_bboxes->size()));
        }
    }
}

TEST_SUITE(Foundation_Math_BVH_Builder)
{
    typedef std::vector<AABB3d> AABB3dVector;
    typedef std::vector<AABB3f> AABB3fVector;

    AABB3d unit_cube_at(const double x)
    {
        return AABB3d(Vector3d(x, 0.0, 0.0), Vector3d(x + 1.0, 1.0, 1.0));
    }

    // Builds a tree over the boxes with the surface area heuristic.
    template <typename Tree, typename AABBVector>
    struct SAHBuild
    {
        typedef bvh::SAHPartitioner<AABBVector> Partitioner;

        Tree                        m_tree;
        // Copied out because the partitioner lives only as long as the constructor. The item index
        // and count of a leaf select a range of this array, whose values are indices into the
        // boxes.
        std::vector<std::size_t>    m_ordering;

        SAHBuild(
            const AABBVector&       bboxes,
            const std::size_t       max_leaf_size,
            const double            traversal_cost = 1.0,
            const double            intersection_cost = 1.0)
        {
            // The costs come in as doubles and are converted to the scalar type of the boxes,
            // which is float for AABB3f.
            typedef typename AABBVector::value_type::ValueType ValueType;
            Partitioner partitioner(
                bboxes,
                max_leaf_size,
                static_cast<ValueType>(traversal_cost),
                static_cast<ValueType>(intersection_cost));
            bvh::Builder<Tree, Partitioner> builder;
            // The template keyword is required because the type of the builder depends on the
            // template parameters.
            builder.template build<DefaultWallclockTimer>(m_tree, partitioner, bboxes.size(), max_leaf_size);
            m_ordering = partitioner.get_item_ordering();
        }
    };

    // Every item is referenced once and every child box is the union of its items.
    template <typename Tree, typename AABBVector>
    bool is_sound(const SAHBuild<Tree, AABBVector>& build, const AABBVector& bboxes)
    {
        const std::vector<std::size_t> counts = bvh_test::reference_counts(build.m_tree, build.m_ordering, bboxes.size());
        // An item that is missing has a count of 0 and one referenced twice a count of 2. Either
        // lowers the number of ones below the number of items.
        if (std::count(counts.begin(), counts.end(), 1u) != static_cast<std::ptrdiff_t>(bboxes.size()))
            return false;

        // Receives the box computed for the root. It is not examined further, since the root has
        // no parent that stores a box for it.
        typename Tree::AABBType root_bbox;
        return bvh_test::child_bboxes_are_item_unions(build.m_tree, build.m_ordering, bboxes, 0, root_bbox);
    }

    template <typename AABB>
    std::vector<AABB> random_boxes(const std::size_t count)
    {
        typedef typename AABB::ValueType T;
        // Default-constructed on each call, so the same count gives the same boxes every time. The
        // tests that compare two builds or two scalar types rely on this.
        Xoroshiro128plus rng;
        std::vector<AABB> bboxes;

        for (std::size_t i = 0; i < count; ++i)
        {
            const Vector3d center(rand_double1(rng), rand_double1(rng), rand_double1(rng));
            const Vector3d half_extent(rand_double1(rng, 0.0, 0.02), rand_double1(rng, 0.0, 0.02), rand_double1(rng, 0.0, 0.02));
            // The corners are computed in double and converted afterwards, so float boxes are
            // rounded versions of the double ones.
            bboxes.push_back(AABB(Vector<T, 3>(center - half_extent), Vector<T, 3>(center + half_extent)));
        }

        return bboxes;
    }

    // Each box much larger than all the previous ones: the heuristic peels one item off
    // at each level.
    AABB3dVector growing_boxes(const std::size_t count)
    {
        AABB3dVector bboxes;
        for (std::size_t i = 0; i < count; ++i)
        {
            // The start grows by half at each step while the size is about a hundredth of it: item
            // 0 spans 1 to 2.01. For 1000 items x reaches about 1e176, which fits in a double but
            // is far beyond the range of a float.
            const double x = std::pow(1.5, static_cast<double>(i));
            bboxes.push_back(AABB3d(Vector3d(x, 0.0, 0.0), Vector3d(1.01 * x + 1.0, 1.0, 1.0)));
        }
        return bboxes;
    }

    TEST_CASE(Build_StoresNodesOnCacheLinesWithSixteenByteAlignedChildBoxes)
    {
        typedef bvh_test::TestTree3d::NodeType NodeType;

        // Two cache lines per node, so that a node never straddles three of them.
        EXPECT_EQ(128u, sizeof(NodeType));
        // The type itself asks for 16 bytes only. The alignment of the array to 64 checked below
        // therefore has to come from the way the tree allocates its nodes.
        EXPECT_EQ(16u, alignof(NodeType));

        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(random_boxes<AABB3d>(100), 1);
        const std::uintptr_t nodes = reinterpret_cast<std::uintptr_t>(build.m_tree.m_nodes.data());
        // Looks at node 1 rather than node 0, so that the stride between nodes is tested along
        // with the offset inside a node.
        const std::uintptr_t bbox_data = reinterpret_cast<std::uintptr_t>(build.m_tree.m_nodes[1].get_bbox_data());
        EXPECT_EQ(0u, nodes % 64);
        EXPECT_EQ(0u, bbox_data % 16);
        // The child boxes begin 32 bytes into the node: 128 + 32 = 160 from the start of the
        // array, a multiple of 16.
        EXPECT_EQ(sizeof(NodeType) + 32, bbox_data - nodes);

        // The leaves' user data is the child box area.
        EXPECT_EQ(bbox_data, reinterpret_cast<std::uintptr_t>(&build.m_tree.m_nodes[1].get_user_data<std::uint32_t>()));
    }

    TEST_CASE(Build_GivenNoItems_MakesSingleLeafWithoutItems)
    {
        const AABB3dVector bboxes;
        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(bboxes, 1);

        // Even an empty tree has a root, so node 0 can be examined without a check. The assertion
        // stops the test before an access out of bounds.
        ASSERT_EQ(1u, build.m_tree.m_nodes.size());
        EXPECT_TRUE(build.m_tree.m_nodes[0].is_leaf());
        EXPECT_EQ(0u, build.m_tree.m_nodes[0].get_item_count());
        EXPECT_EQ(0u, build.m_tree.m_nodes[0].get_item_index());
    }

    TEST_CASE(Build_GivenSingleItem_MakesSingleLeaf)
    {
        const AABB3dVector bboxes(1, unit_cube_at(5.0));
        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(bboxes, 1);

        ASSERT_EQ(1u, build.m_tree.m_nodes.size());
        EXPECT_EQ(1u, build.m_tree.m_nodes[0].get_item_count());
        EXPECT_EQ(0u, build.m_tree.m_nodes[0].get_item_index());
    }

    TEST_CASE(Build_TwoCubesTenUnitsApart_MakesRootAndTwoLeaves)
    {
        // The right-hand cube comes first, so that the build has to reorder the items.
        AABB3dVector bboxes;
        bboxes.push_back(unit_cube_at(10.0));
        bboxes.push_back(unit_cube_at(0.0));

        // The cost pairs of the assembly tree and of the curve tree.
        const double IntersectionCosts[] = { 10.0, 1.0 };

        // The node box has an area of 46 and each cube 6. With an intersection cost of 10 a split
        // comes to 1 + 10 * 12 / 46, about 3.6, against 20 for a leaf; with a cost of 1 it is
        // about 1.26 against 2. The split wins both times.
        for (const double intersection_cost : IntersectionCosts)
        {
            const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(bboxes, 1, 1.0, intersection_cost);
            const auto& nodes = build.m_tree.m_nodes;

            ASSERT_EQ(3u, nodes.size());
            ASSERT_TRUE(nodes[0].is_interior());
            // The two children are adjacent: the left one is node 1 and the right one node 2.
            EXPECT_EQ(1u, nodes[0].get_child_node_index());
            EXPECT_EQ(unit_cube_at(0.0), nodes[0].get_left_bbox());
            EXPECT_EQ(unit_cube_at(10.0), nodes[0].get_right_bbox());

            for (std::size_t i = 1; i <= 2; ++i)
            {
                EXPECT_TRUE(nodes[i].is_leaf());
                EXPECT_EQ(1u, nodes[i].get_item_count());
                // Leaf 1 refers to position 0 of the ordering, which holds box 1, and leaf 2 to
                // position 1, which holds box 0.
                EXPECT_EQ(i - 1, nodes[i].get_item_index());
            }

            const std::size_t ExpectedOrdering[] = { 1, 0 };
            EXPECT_ARRAY_EQ(ExpectedOrdering, build.m_ordering);
        }
    }

    TEST_CASE(Build_GivenIdenticalBoxes_MakesSingleLeafWhateverTheMaxLeafSize)
    {
        const AABB3dVector bboxes(3000, unit_cube_at(2.0));
        // Covers zero, values far below the item count, the exact count and one above it. The
        // maximum leaf size is not a hard limit: it says when splitting may stop, and a split that
        // does not pay off still leaves all 3000 items in one leaf.
        const std::size_t MaxLeafSizes[] = { 0, 1, 2, 16, 3000, 5000 };

        for (const std::size_t max_leaf_size : MaxLeafSizes)
        {
            const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(bboxes, max_leaf_size);

            ASSERT_EQ(1u, build.m_tree.m_nodes.size());
            EXPECT_EQ(3000u, build.m_tree.m_nodes[0].get_item_count());
            EXPECT_TRUE(is_sound(build, bboxes));
        }
    }

    TEST_CASE(Build_RandomBoxes_ReferencesEveryItemOnceUnderExactChildBoxes)
    {
        const AABB3dVector double_bboxes = random_boxes<AABB3d>(2000);
        // Same random sequence as the double boxes, so both sets describe the same scene up to
        // rounding.
        const AABB3fVector float_bboxes = random_boxes<AABB3f>(2000);
        const std::size_t MaxLeafSizes[] = { 1, 4 };

        for (const std::size_t max_leaf_size : MaxLeafSizes)
        {
            const SAHBuild<bvh_test::TestTree3d, AABB3dVector> double_build(double_bboxes, max_leaf_size);
            EXPECT_TRUE(is_sound(double_build, double_bboxes));
            EXPECT_LT(bvh::MaxTreeDepth, bvh_test::max_leaf_depth(double_build.m_tree));

            // Float items under double nodes, as in the triangle tree.
            const SAHBuild<bvh_test::TestTree3d, AABB3fVector> float_build(float_bboxes, max_leaf_size);
            EXPECT_TRUE(is_sound(float_build, float_bboxes));

            // Float items under float nodes, as in the curve tree.
            const SAHBuild<bvh_test::TestTree3f, AABB3fVector> curve_build(float_bboxes, max_leaf_size);
            EXPECT_TRUE(is_sound(curve_build, float_bboxes));
        }
    }

    TEST_CASE(Build_GivenMaxLeafSizeOfZero_BuildsAsWithOne)
    {
        const AABB3dVector bboxes = random_boxes<AABB3d>(500);

        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build0(bboxes, 0);
        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build1(bboxes, 1);

        // The sizes must agree before the comparison below, which reads the same number of bytes
        // from both arrays.
        ASSERT_EQ(build1.m_tree.m_nodes.size(), build0.m_tree.m_nodes.size());
        // Compares whole nodes byte by byte, including bytes that a leaf or an interior node
        // leaves unused. Those need a defined value too, or equal trees would compare as
        // different.
        EXPECT_EQ(0, std::memcmp(
            build0.m_tree.m_nodes.data(),
            build1.m_tree.m_nodes.data(),
            build1.m_tree.m_nodes.size() * sizeof(bvh_test::TestTree3d::NodeType)));
        EXPECT_TRUE(build0.m_ordering == build1.m_ordering);
    }

    TEST_CASE(Build_ChainOfGrowingBoxes_StopsSplittingAtMaxTreeDepth)
    {
        // Peeling off one item per level would take about a thousand levels to separate all the
        // boxes, so the depth limit is what ends the build.
        const AABB3dVector bboxes = growing_boxes(1000);
        const SAHBuild<bvh_test::TestTree3d, AABB3dVector> build(bboxes, 1);

        EXPECT_EQ(bvh::MaxTreeDepth, bvh_test::max_leaf_depth(build.m_tree));
        // The items left when the limit is reached stay together in a leaf larger than the maximum
        // of 1. They must all still be referenced.
        EXPECT_TRUE(is_sound(build, bboxes));
    }

    TEST_CASE(Build_Twice_GivesTheSameTree)
    {
        const AABB3dVector bboxes = random_boxes<AABB3d>(300);

        typedef bvh::SAHPartitioner<AABB3dVector> Partitioner;
        bvh_test::TestTree3d tree;
        // One builder and one tree serve both builds, so the second must replace the nodes of the
        // first instead of adding to them.
        bvh::Builder<bvh_test::TestTree3d, Partitioner> builder;

        Partitioner first_partitioner(bboxes, 1, 1.0, 1.0);
        builder.build<DefaultWallclockTimer>(tree, first_partitioner, bboxes.size(), 1);
        // Copied because the next build overwrites the tree.
        const std::vector<bvh_test::TestTree3d::NodeType> first(tree.m_nodes.begin(), tree.m_nodes.end());

        // A new partitioner starts from a fresh ordering. The first one has had its ordering
        // rearranged by the build.
        Partitioner second_partitioner(bboxes, 1, 1.0, 1.0);
        builder.build<DefaultWallclockTimer>(tree, second_partitioner, bboxes.size(), 1);

        ASSERT_EQ(first.size(), tree.m_nodes.size());
        EXPECT_EQ(0, std::memcmp(first.data(), tree.m_nodes.data(), first.size() * sizeof(bvh_test::TestTree3d::NodeType)));
        EXPECT_TRUE(builder.get_build_time() >= 0.0);
    }

    // Boxes on a lattice, whose centre sums are equal by the thousand: the order of
    // equal sums decides the tree.
    AABB3fVector lattice_boxes(const std::size_t side)
    {
        AABB3fVector bboxes;
        for (std::size_t i = 0; i < side * side * side; ++i)
        {
            // Turns the index into three lattice coordinates, x varying fastest. With a side of
            // 28, item 800 is at (16, 0, 1), since 800 = 1 * 784 + 0 * 28 + 16.
            const Vector3f corner(
                static_cast<float>(i % side),
                static_cast<float>(i / side % side),
                static_cast<float>(i / (side * side)));
            // Every third box is half as large, so the items are not all alike although many share
            // the same centre sum.
            bboxes.push_back(AABB3f(corner, corner + Vector3f(i % 3 == 0 ? 0.5f : 1.0f)));
        }
        return bboxes;
    }

    // Three evenly spaced clusters of equal boxes: splits after the first and after the
    // second cluster cost the same, thousands of positions apart.
    AABB3fVector cluster_boxes()
    {
        AABB3fVector bboxes;
        for (std::size_t i = 0; i < 15000; ++i)
        {
            // Consecutive items fall into different clusters at x = 0, 10 and 20, with 5000 in
            // each. The tied splits are at positions 5000 and 10000, which separate threads may
            // evaluate, so the choice between them must not depend on which finishes first.
            const float x = 10.0f * static_cast<float>(i % 3);
            bboxes.push_back(AABB3f(Vector3f(x, 0.0f, 0.0f), Vector3f(x + 1.0f, 1.0f, 1.0f)));
        }
        return bboxes;
    }

    // Node arrays that resize() fills with value-initialized nodes and ones that it
    // leaves unwritten, where the parallel build writes every node itself.
    TEST_CASE(Build_OnAnyNumberOfThreads_GivesTheTreeOfTheSerialBuild)
    {
        typedef bvh::SAHPartitioner<AABB3fVector> Partitioner;

        // The lattice has 28 * 28 * 28 = 21952 boxes. The three sets cover scattered items, equal
        // sort keys and equal split costs.
        const AABB3fVector cases[] = { random_boxes<AABB3f>(30000), lattice_boxes(28), cluster_boxes() };

        // The pointer only carries the tree type into the lambda. It is null and never
        // dereferenced.
        const auto check = [&](auto* tree_type)
        {
            typedef typename std::remove_pointer<decltype(tree_type)>::type Tree;
            typedef typename Tree::NodeType NodeType;

            for (const AABB3fVector& bboxes : cases)
            {
                // The reference is built without a loop and always in a TestTree3d, whatever the
                // type under test. The byte comparison below thus needs both tree types to use the
                // same node layout.
                const SAHBuild<bvh_test::TestTree3d, AABB3fVector> serial(bboxes, 2);

                // One thread still goes through the build that takes a loop, and 15 does not
                // divide the work into powers of two.
                for (const std::size_t thread_count : { 1, 2, 4, 15 })
                {
                    Logger logger;
                    // Declared before the partitioner, which is given its address, so that the
                    // loop is destroyed after it.
                    ParallelLoop loop(logger, thread_count);
                    Partitioner partitioner(bboxes, 2, 1.0f, 1.0f, &loop);
                    Tree tree;
                    bvh::Builder<Tree, Partitioner> builder;
                    builder.template build<DefaultWallclockTimer>(tree, partitioner, bboxes.size(), 2, loop);

                    ASSERT_EQ(serial.m_tree.m_nodes.size(), tree.m_nodes.size());
                    // In the tree whose nodes start out unwritten, any byte that the parallel
                    // build forgets keeps an arbitrary value and can make this comparison fail.
                    EXPECT_EQ(0, std::memcmp(serial.m_tree.m_nodes.data(), tree.m_nodes.data(), tree.m_nodes.size() * sizeof(NodeType)));
                    // Equal nodes are not enough: leaves hold positions, so a different ordering
                    // would make the same nodes refer to other items.
                    EXPECT_TRUE(serial.m_ordering == partitioner.get_item_ordering());
                }
            }
        };

        check(static_cast<bvh_test::TestTree3d*>(nullptr));
        check(static_cast<bvh_test::UnwrittenTestTree<AABB3d>*>(nullptr));
    }
}
