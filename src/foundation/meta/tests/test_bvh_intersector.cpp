/*
 * Checks which leaves bvh::Intersector hands to its visitor, in which order, and when it stops.
 * The first cases lay out trees by hand with make_two_leaf_tree and add_children, trace a ray and
 * compare the recorded node indices with the expected ones. The later cases let RandomRayChecker
 * build trees with the SAH partitioner and compare closest hits with a test of every box. A node's
 * box is stored in its parent, so the root itself has none.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_Intersector)
{
    typedef bvh_test::TestTree3d Tree;
    typedef Tree::NodeType NodeType;
    typedef bvh_test::RecordingVisitor<Tree> RecordingVisitor;
    typedef bvh::Intersector<Tree, RecordingVisitor, Ray3d> RecordingIntersector;

    AABB3d box(const double x0, const double y0, const double z0, const double x1, const double y1, const double z1)
    {
        return AABB3d(Vector3d(x0, y0, z0), Vector3d(x1, y1, z1));
    }

    // Makes node_index interior over two new leaves with the given boxes.
    template <typename TreeType>
    void add_children(TreeType& tree, const std::size_t node_index, const AABB3d& left, const AABB3d& right)
    {
        typedef typename TreeType::AABBType AABBType;

        // The new leaves go side by side at the end of the array, because the parent stores one
        // child index and the right child sits at that index plus one.
        const std::size_t child_index = tree.m_nodes.size();
        tree.m_nodes.resize(child_index + 2);

        // The reference is taken only after the resize, which may reallocate m_nodes and would
        // leave an earlier reference dangling.
        auto& node = tree.m_nodes[node_index];
        node.make_interior();
        node.set_child_node_index(child_index);
        node.set_left_bbox(AABBType(left));
        node.set_right_bbox(AABBType(right));
        // A count of 1 marks a child that does not move: its box is the one stored in this node.
        // The motion case below raises the left count to 3.
        node.set_left_bbox_count(1);
        node.set_right_bbox_count(1);
    }

    // A root (node 0) over two leaves (nodes 1 and 2).
    template <typename TreeType>
    void make_two_leaf_tree(TreeType& tree, const AABB3d& left, const AABB3d& right)
    {
        // Drops the nodes of an earlier tree, so one tree object can serve a whole table of cases.
        // Motion boxes are left as they were.
        tree.m_nodes.assign(1, typename TreeType::NodeType());
        add_children(tree, 0, left, right);
    }

    // The ray is converted to the tree's own value type, so one table of double precision cases
    // can drive both precisions. The visitor comes by value, which leaves the caller's object
    // unchanged.
    template <typename TreeType>
    std::vector<std::size_t> visited_leaves(
        const TreeType&                             tree,
        const Ray3d&                                ray,
        bvh_test::RecordingVisitor<TreeType>        visitor)
    {
        typedef typename TreeType::NodeType::ValueType T;
        typedef bvh::Intersector<TreeType, bvh_test::RecordingVisitor<TreeType>, Ray<T, 3>> Intersector;

        const Ray<T, 3> typed_ray(ray);
        Intersector::intersect_no_motion(tree, typed_ray, RayInfo<T, 3>(typed_ray), visitor);
        return visitor.m_visited;
    }

    template <typename TreeType>
    std::vector<std::size_t> visited_leaves(const TreeType& tree, const Ray3d& ray)
    {
        return visited_leaves(tree, ray, bvh_test::RecordingVisitor<TreeType>(tree));
    }

    TEST_CASE(Intersect_TreeWhoseRootIsLeaf_VisitsItOnceWithoutBoxTest)
    {
        Tree tree;
        tree.m_nodes.assign(1, NodeType());

        // The ray starts far from everything and is one unit long. The root must be visited all
        // the same, because no parent holds a box to test for it.
        const Ray3d ray(Vector3d(1.0e9), Vector3d(0.0, 0.0, 1.0), 0.0, 1.0);
        const std::vector<std::size_t> Expected = { 0 };
        EXPECT_TRUE(Expected == visited_leaves(tree, ray));
    }

    TEST_CASE(Intersect_GivenChildBoxesAndRays_EntersExactlyTheChildrenTheSlabsAdmit)
    {
        const AABB3d UnitCube = box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
        const AABB3d FarCube = box(10.0, 10.0, 10.0, 11.0, 11.0, 11.0);
        // This is the largest float, not the largest double, so that the limit stays finite when
        // the ray is converted to single precision.
        const double Inf = std::numeric_limits<float>::max();
        const std::vector<std::size_t> Left = { 1 }, Right = { 2 }, None, RightThenLeft = { 2, 1 }, LeftThenRight = { 1, 2 };

        // From x = -1 with direction 1, the unit cube spans t = 1 to 2. A far end of 1 rejects it,
        // since the entry must lie strictly below the limit, and a start of 2.5 is past the exit.
        // In the edge case x is inside for t = 0 to 1 and y for t = 1 to 2: the single common
        // value t = 1 still counts as a hit.
        const struct
        {
            AABB3d                      m_left;
            AABB3d                      m_right;
            Vector3d                    m_org;
            // With a zero component the reciprocal is infinite, and an origin on the slab's plane
            // gives 0 times infinity, which is NaN. The cases expect such a ray to be admitted,
            // for -0.0 as well.
            Vector3d                    m_dir;
            double                      m_tmin;
            double                      m_tmax;
            // Node indices in visiting order, 1 for the left child and 2 for the right one, so a
            // wrong order fails as well.
            std::vector<std::size_t>    m_expected;
        } Cases[] =
        {
            // A ray that misses both children.
            { UnitCube, FarCube, Vector3d(-1.0, 5.0, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, Inf, None },
            // A zero direction component with the origin inside, outside and on the child's slab.
            { UnitCube, FarCube, Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, Inf, Left },
            { UnitCube, FarCube, Vector3d(-1.0, 1.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, Inf, None },
            { UnitCube, FarCube, Vector3d(-1.0, 1.0, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, Inf, Left },
            { UnitCube, FarCube, Vector3d(-1.0, 0.0, 0.0), Vector3d(1.0, -0.0, 0.0), 0.0, Inf, Left },
            // A box touched at one parameter only, through its edge.
            { UnitCube, FarCube, Vector3d(0.0, 2.0, 0.5), Vector3d(1.0, -1.0, 0.0), 0.0, Inf, Left },
            // Entry distance at and just below the ray's far end.
            { UnitCube, FarCube, Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, 1.0, None },
            { UnitCube, FarCube, Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, std::nextafter(1.0, 2.0), Left },
            // Exit distance before the ray's start.
            { UnitCube, FarCube, Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 2.5, Inf, None },
            // Both children entered: the nearer first, the right one on equal entry distances.
            { FarCube, UnitCube, Vector3d(-1.0, -1.0, -1.0), Vector3d(1.0, 1.0, 1.0), 0.0, Inf, RightThenLeft },
            { UnitCube, FarCube, Vector3d(-1.0, -1.0, -1.0), Vector3d(1.0, 1.0, 1.0), 0.0, Inf, LeftThenRight },
            { UnitCube, box(0.0, 0.0, 0.0, 2.0, 1.0, 1.0), Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, Inf, RightThenLeft },
            // From inside a child, backward.
            { FarCube, UnitCube, Vector3d(0.5, 0.5, 0.5), Vector3d(-1.0, -2.0, -3.0), 0.0, Inf, Right },
        };

        // Two lanes in double precision, one child after the other in single precision.
        Tree tree;
        bvh_test::TestTree3f float_tree;

        for (const auto& c : Cases)
        {
            const Ray3d ray(c.m_org, c.m_dir, c.m_tmin, c.m_tmax);

            make_two_leaf_tree(tree, c.m_left, c.m_right);
            EXPECT_TRUE(c.m_expected == visited_leaves(tree, ray));

            // The ray's far end just above 1 is 1 in single precision.
            if (c.m_tmax != std::nextafter(1.0, 2.0))
            {
                make_two_leaf_tree(float_tree, c.m_left, c.m_right);
                EXPECT_TRUE(c.m_expected == visited_leaves(float_tree, ray));
            }
        }
    }

    TEST_CASE(Intersect_VisitorReturningFalse_EndsTheTraversal)
    {
        Tree tree;
        // Both boxes lie on the ray, entered at t = 1 and t = 3, so leaf 2 is missing from the
        // record only because the visitor stopped at leaf 1.
        make_two_leaf_tree(tree, box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(2.0, 0.0, 0.0, 3.0, 1.0, 1.0));

        const Ray3d ray(Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0));
        const std::vector<std::size_t> Expected = { 1 };
        EXPECT_TRUE(Expected == visited_leaves(tree, ray, RecordingVisitor(tree, 1)));
    }

    TEST_CASE(Intersect_FarLimitShrinkingAfterAPush_StillVisitsPendingLeavesButPrunesPendingSubtrees)
    {
        // Node 1 is a near leaf; node 2 is a far interior node over leaves 3 and 4.
        Tree tree;
        make_two_leaf_tree(tree, box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(5.0, 0.0, 0.0, 8.0, 1.0, 1.0));
        add_children(tree, 2, box(5.0, 0.0, 0.0, 6.0, 1.0, 1.0), box(7.0, 0.0, 0.0, 8.0, 1.0, 1.0));

        const Ray3d ray(Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0));

        // Without a hit every leaf is reached, nearest first.
        const std::vector<std::size_t> All = { 1, 3, 4 };
        EXPECT_TRUE(All == visited_leaves(tree, ray));

        // A hit at 2 prunes the children of node 2, tested after it is popped.
        const std::vector<std::size_t> NearOnly = { 1 };
        // The largest index matches no node, so this visitor does not stop the traversal. Node 2,
        // entered at t = 6, was pushed under the old limit; its children, entered at 6 and 8, then
        // fail against the new limit of 2.
        EXPECT_TRUE(NearOnly == visited_leaves(tree, ray, RecordingVisitor(tree, ~std::size_t(0), 2.0)));

        // A pending leaf is visited even when a hit shrank the limit below its entry.
        make_two_leaf_tree(tree, box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(5.0, 0.0, 0.0, 8.0, 1.0, 1.0));
        const std::vector<std::size_t> Both = { 1, 2 };
        // A leaf has no child boxes whose test could reject it after the pop. Visitors must
        // therefore expect leaves that lie beyond the hit they already hold.
        EXPECT_TRUE(Both == visited_leaves(tree, ray, RecordingVisitor(tree, ~std::size_t(0), 2.0)));
    }

    TEST_CASE(IntersectMotion_GivenMovingChild_InterpolatesItsBoxAtTheRayTime)
    {
        // The left child moves through three boxes; its stored box is not used.
        Tree tree;
        // The stored left box covers the whole path from 0 to 21. If the traversal used it, the
        // ray at x = 10.5 and time 0 would hit instead of missing.
        make_two_leaf_tree(tree, box(0.0, 0.0, 0.0, 21.0, 1.0, 1.0), box(100.0, 0.0, 0.0, 101.0, 1.0, 1.0));
        tree.m_motion_bboxes.push_back(box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0));
        tree.m_motion_bboxes.push_back(box(10.0, 0.0, 0.0, 11.0, 1.0, 1.0));
        tree.m_motion_bboxes.push_back(box(20.0, 0.0, 0.0, 21.0, 1.0, 1.0));
        // Index of the first motion box, then their number: boxes 0, 1 and 2 stand for times 0,
        // 0.5 and 1.
        tree.m_nodes[0].set_left_bbox_index(0);
        tree.m_nodes[0].set_left_bbox_count(3);

        const std::vector<std::size_t> Left = { 1 }, Right = { 2 }, None;

        // At time 0.25 the box is halfway between the first two, x = 5 to 6, so 5.5 hits and 0.5
        // misses. At 0.5 it is the second box, so a ray just below x = 10 misses. At 0.7 only the
        // unmoving right child lies at 100.5.
        const struct
        {
            double                      m_time;
            double                      m_x;
            std::vector<std::size_t>    m_expected;
        } Cases[] =
        {
            { 0.0, 0.5, Left },
            { 0.0, 10.5, None },
            { 0.25, 5.5, Left },
            { 0.25, 0.5, None },
            { 0.5, 10.5, Left },
            { 0.5, 10.0 - 1.0e-9, None },
            { 1.0, 20.5, Left },
            { 1.0, 10.5, None },
            { 0.7, 100.5, Right },
        };

        for (const auto& c : Cases)
        {
            // Along y, across the boxes' x slabs.
            const Ray3d ray(Vector3d(c.m_x, -5.0, 0.5), Vector3d(0.0, 1.0, 0.0));
            RecordingVisitor visitor(tree);
            RecordingIntersector::intersect_motion(tree, ray, RayInfo3d(ray), c.m_time, visitor);
            EXPECT_TRUE(c.m_expected == visitor.m_visited);
        }
    }

    // Closest hits and probes of random rays through a tree over random boxes agree with
    // a test of every box.
    template <typename T, std::size_t N>
    struct RandomRayChecker
    {
        typedef bvh_test::TestTree<AABB<T, N>> TreeType;
        typedef std::vector<AABB<T, N>> AABBVector;
        typedef bvh::SAHPartitioner<AABBVector> Partitioner;
        typedef bvh_test::ClosestBoxVisitor<TreeType, AABBVector> Visitor;
        typedef bvh::Intersector<TreeType, Visitor, Ray<T, N>, 64, N> Intersector;

        AABBVector                  m_bboxes;
        TreeType                    m_tree;
        // Maps the item positions stored in the leaves to indices in m_bboxes, since the
        // partitioner reorders items while building.
        std::vector<std::size_t>    m_ordering;

        explicit RandomRayChecker(const AABBVector& bboxes)
          : m_bboxes(bboxes)
        {
            Partitioner partitioner(m_bboxes, 1, T(1.0), T(1.0));
            bvh::Builder<TreeType, Partitioner> builder;
            builder.template build<DefaultWallclockTimer>(m_tree, partitioner, m_bboxes.size(), 1);
            // The ordering is copied after the build, which settles it, and before the local
            // partitioner goes away.
            m_ordering = partitioner.get_item_ordering();
        }

        // Centers fall between 0 and 1 and half extents below 0.03, so boxes may stick out of the
        // unit cube a little. Half extents are not negative, which keeps min at or below max.
        static AABBVector random_boxes(const std::size_t count, Xoroshiro128plus& rng)
        {
            AABBVector bboxes;
            for (std::size_t i = 0; i < count; ++i)
            {
                AABB<T, N> bbox;
                for (std::size_t d = 0; d < N; ++d)
                {
                    const T center = static_cast<T>(rand_double1(rng));
                    const T half_extent = static_cast<T>(rand_double1(rng, 0.0, 0.03));
                    bbox.min[d] = center - half_extent;
                    bbox.max[d] = center + half_extent;
                }
                bboxes.push_back(bbox);
            }
            return bboxes;
        }

        // Number of rays whose traversal disagrees with the test of every box.
        std::size_t count_mismatches(
            const std::size_t   ray_count,
            const T             origin_low,
            const T             origin_high,
            Xoroshiro128plus&   rng) const
        {
            std::size_t mismatches = 0;

            for (std::size_t i = 0; i < ray_count; ++i)
            {
                // The target lies in the unit cube among the boxes. The direction is not
                // normalized, so distances count in steps of target minus origin.
                Vector<T, N> org, target;
                for (std::size_t d = 0; d < N; ++d)
                {
                    org[d] = static_cast<T>(rand_double1(rng, origin_low, origin_high));
                    target[d] = static_cast<T>(rand_double1(rng));
                }

                // Some rays run parallel to an axis.
                Vector<T, N> dir = target - org;
                // One component becomes zero on an axis that changes each time: with N = 3, ray 0
                // zeroes axis 0, ray 7 axis 1 and ray 14 axis 2.
                if (i % 7 == 0)
                    dir[i % N] = T(0.0);

                const Ray<T, N> ray(org, dir);
                const RayInfo<T, N> ray_info(ray);
                const T expected = bvh_test::closest_box_hit(ray, m_bboxes);

                Visitor visitor(m_bboxes, m_ordering);
                Intersector::intersect_no_motion(m_tree, ray, ray_info, visitor);

                Visitor probe_visitor(m_bboxes, m_ordering, true);
                Intersector::intersect_no_motion(m_tree, ray, ray_info, probe_visitor);

                const bool expected_hit = expected != std::numeric_limits<T>::max();
                // Distances must match exactly, without tolerance. The probe is checked only for
                // having found some box, not for which one.
                if (visitor.m_distance != expected || (probe_visitor.m_item != ~std::size_t(0)) != expected_hit)
                    ++mismatches;
            }

            return mismatches;
        }
    };

    TEST_CASE(IntersectNoMotion_RandomRays_FindTheClosestBoxInEveryPrecisionAndDimension)
    {
        Xoroshiro128plus rng;

        const RandomRayChecker<double, 3> double_checker(RandomRayChecker<double, 3>::random_boxes(3000, rng));
        EXPECT_EQ(0u, double_checker.count_mismatches(2000, -1.0, 2.0, rng));
        EXPECT_EQ(0u, double_checker.count_mismatches(500, 0.0, 1.0, rng));

        const RandomRayChecker<float, 3> float_checker(RandomRayChecker<float, 3>::random_boxes(3000, rng));
        EXPECT_EQ(0u, float_checker.count_mismatches(2000, -1.0f, 2.0f, rng));

        const RandomRayChecker<double, 2> planar_checker(RandomRayChecker<double, 2>::random_boxes(1000, rng));
        EXPECT_EQ(0u, planar_checker.count_mismatches(1000, -1.0, 2.0, rng));
    }

    TEST_CASE(IntersectNoMotion_TreeCappedAtMaxTreeDepth_FindsEveryBoxWithoutOverflow)
    {
        // Each box much larger than all the previous ones: a chain as deep as the cap.
        std::vector<AABB3d> bboxes;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            // Box i starts at 1.5^i: box 2 spans x = 2.25 to 3.2725 and box 3 starts at 3.375.
            // From box 2 on they are disjoint. The last power is about 1e176, which a double still
            // holds.
            const double x = std::pow(1.5, static_cast<double>(i));
            bboxes.push_back(AABB3d(Vector3d(x, 0.0, 0.0), Vector3d(1.01 * x + 1.0, 1.0, 1.0)));
        }

        const RandomRayChecker<double, 3> checker(bboxes);
        // Without a leaf at exactly the cap, the rays below would not exercise the deepest
        // traversal, so the case stops here if the tree comes out shallower.
        ASSERT_EQ(bvh::MaxTreeDepth, bvh_test::max_leaf_depth(checker.m_tree));

        typedef RandomRayChecker<double, 3>::Visitor Visitor;
        typedef RandomRayChecker<double, 3>::Intersector Intersector;

        // Rays across the x slab of every box, from the far end back to the smallest one.
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < bboxes.size(); ++i)
        {
            const double x = 0.5 * (bboxes[i].min.x + bboxes[i].max.x);
            const Ray3d ray(Vector3d(x, -1.0, 0.5), Vector3d(0.0, 1.0, 0.0));

            Visitor visitor(bboxes, checker.m_ordering);
            Intersector::intersect_no_motion(checker.m_tree, ray, RayInfo3d(ray), visitor);
            if (visitor.m_distance != bvh_test::closest_box_hit(ray, bboxes))
                ++mismatches;
        }

        EXPECT_EQ(0u, mismatches);
    }

    TEST_CASE(IntersectNoMotion_ThousandsOfIdenticalBoxes_FindsThemInOneLeaf)
    {
        const std::vector<AABB3d> bboxes(5000, AABB3d(Vector3d(0.0), Vector3d(1.0)));
        const RandomRayChecker<double, 3> checker(bboxes);
        // No split can tell equal boxes apart, so all 5000 end up in the root, which stays a leaf.
        ASSERT_EQ(1u, checker.m_tree.m_nodes.size());

        const Ray3d ray(Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0));
        RandomRayChecker<double, 3>::Visitor visitor(bboxes, checker.m_ordering);
        RandomRayChecker<double, 3>::Intersector::intersect_no_motion(checker.m_tree, ray, RayInfo3d(ray), visitor);

        EXPECT_EQ(1u, visitor.m_visited_leaf_count);
        EXPECT_EQ(1.0, visitor.m_distance);
    }
}
