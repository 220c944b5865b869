/*
 * Tests the BSP tree from its packed nodes up to building and ray traversal. The first suite
 * writes node fields and reads them back. The second defines the leaf, factory, splitter and
 * visitor that the builder and intersector are given as template arguments, and shoots rays at a
 * tree of two leaves. The third reuses these types with a splitter that halves boxes, to check the
 * builder's stopping rules, item duplication and the order in which leaves are visited. In both, a
 * root leaf holding all the boxes is handed to the builder, and the visitor then records what a
 * ray meets.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bsp.h"
#include "foundation/math/intersection/rayaabb.h"
#include "foundation/math/ray.h"
#include "foundation/math/split.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BSP_Node)
{
    TEST_CASE(TestLeafNode)
    {
        bsp::Node<double> node;
        node.make_leaf();
        // The values have all their bits set, 31 for the index and 40 for the size, so a field
        // that is too narrow or overlaps another would not read back intact.
        node.set_leaf_index(0x7FFFFFFF);
        node.set_leaf_size(0xFFFFFFFFFFull);

        EXPECT_TRUE(node.is_leaf());
        EXPECT_FALSE(node.is_interior());
        EXPECT_EQ(0x7FFFFFFF, node.get_leaf_index());
        EXPECT_EQ(0xFFFFFFFFFFull, node.get_leaf_size());

        // Each field is written without disturbing the others.
        node.set_leaf_index(42);
        EXPECT_EQ(42, node.get_leaf_index());
        EXPECT_EQ(0xFFFFFFFFFFull, node.get_leaf_size());
        EXPECT_TRUE(node.is_leaf());
    }

    TEST_CASE(TestInteriorNode)
    {
        bsp::Node<double> node;
        node.make_interior();
        node.set_child_node_index((1 << 29) - 1);
        node.set_split_dim(2);
        // -66.25 is a sum of powers of two and so is held exactly in binary, which lets the test
        // compare it with plain equality.
        node.set_split_abs(-66.25);

        EXPECT_TRUE(node.is_interior());
        EXPECT_FALSE(node.is_leaf());
        EXPECT_EQ((1 << 29) - 1, node.get_child_node_index());
        EXPECT_EQ(2, node.get_split_dim());
        EXPECT_EQ(-66.25, node.get_split_abs());

        // Each field is written without disturbing the others.
        node.set_split_dim(1);
        EXPECT_EQ(1, node.get_split_dim());
        EXPECT_EQ((1 << 29) - 1, node.get_child_node_index());

        node.set_child_node_index(7);
        EXPECT_EQ(7, node.get_child_node_index());
        EXPECT_EQ(1, node.get_split_dim());

        node.set_split_abs(0.5);
        EXPECT_EQ(0.5, node.get_split_abs());
        EXPECT_TRUE(node.is_interior());
        EXPECT_EQ(7, node.get_child_node_index());
    }
}

TEST_SUITE(Foundation_Math_BSP_Intersector)
{
    typedef AABB<double, 3> AABB3dType;
    typedef Ray<double, 3> RayType;
    typedef RayInfo<double, 3> RayInfoType;

    class Leaf
    {
      public:
        std::vector<AABB3dType> m_boxes;

        std::size_t get_size() const
        {
            return m_boxes.size();
        }

        // Grows from the invalid box, so a leaf without items returns that invalid box. The test
        // of an empty root leaf expects to find it in the tree.
        AABB3dType get_bbox() const
        {
            AABB3dType bbox = AABB3dType::invalid();
            for (const AABB3dType& box : m_boxes)
                bbox.insert(box);
            return bbox;
        }
    };

    typedef bsp::Tree<double, 3, Leaf> TreeType;
    typedef bsp::LeafInfo<double, 3> LeafInfoType;

    class LeafFactory
    {
      public:
        std::unique_ptr<Leaf> create_leaf()
        {
            return std::unique_ptr<Leaf>(new Leaf());
        }
    };

    // Splits the root once, at x = 0.
    class LeafSplitter
    {
      public:
        LeafSplitter()
          : m_first_leaf(true)
        {
        }

        // Only the first call returns a priority above 0, so the root is split and its children
        // are not. The call changes the splitter, which therefore serves for one build only.
        double get_priority(const Leaf& leaf, const LeafInfoType& leaf_info)
        {
            const double priority = m_first_leaf ? 1.0 : 0.0;
            m_first_leaf = false;
            return priority;
        }

        Split<double> get_split(const Leaf& leaf, const LeafInfoType& leaf_info) const
        {
            return Split<double>(0, 0.0);
        }

        void sort(
            const Leaf&         leaf,
            const LeafInfoType& leaf_info,
            const Split<double>& split,
            Leaf&               left_leaf,
            const LeafInfoType& left_leaf_info,
            Leaf&               right_leaf,
            const LeafInfoType& right_leaf_info) const
        {
            // A box that just touches the plane goes to one side: with the plane at 0, [-1, 0]
            // goes left and [0, 1] goes right. A flat box lying in the plane goes left, because
            // that test comes first. A box cut by the plane is copied to both sides, so that a ray
            // through either leaf can find it; this is how the number of items grows.
            for (const AABB3dType& box : leaf.m_boxes)
            {
                if (box.max[split.m_dimension] <= split.m_abscissa)
                    left_leaf.m_boxes.push_back(box);
                else if (box.min[split.m_dimension] >= split.m_abscissa)
                    right_leaf.m_boxes.push_back(box);
                else
                {
                    left_leaf.m_boxes.push_back(box);
                    right_leaf.m_boxes.push_back(box);
                }
            }
        }

      private:
        bool m_first_leaf;
    };

    // Counts the leaves a ray visits and keeps the nearest hit among them. Both values build up
    // from call to call, so each ray needs a fresh visitor.
    class LeafVisitor
    {
      public:
        LeafVisitor()
          : m_visited_leaf_count(0)
          , m_closest_hit(std::numeric_limits<double>::max())
        {
        }

        void visit(const Leaf& leaf, const RayType& ray, const RayInfoType& ray_info, double& distance)
        {
            ++m_visited_leaf_count;

            for (const AABB3dType& box : leaf.m_boxes)
            {
                double box_distance;
                // box_distance is read only after intersect() has reported a hit, since it is not
                // initialised before.
                if (foundation::intersect(ray, ray_info, box, box_distance) && box_distance < m_closest_hit)
                    m_closest_hit = box_distance;
            }

            // Hands back the nearest hit over all leaves visited so far, not just this one. It
            // stays at the largest double until something is hit, so a miss never looks like a
            // near hit to the intersector.
            distance = m_closest_hit;
        }

        std::size_t get_visited_leaf_count() const
        {
            return m_visited_leaf_count;
        }

        double get_closest_hit() const
        {
            return m_closest_hit;
        }

      private:
        std::size_t m_visited_leaf_count;
        double      m_closest_hit;
    };

    struct Fixture
    {
        TreeType                                                    m_tree;
        LeafVisitor                                                 m_leaf_visitor;
        bsp::Intersector<double, TreeType, LeafVisitor, RayType, 64> m_intersector;

        Fixture()
        {
            std::unique_ptr<Leaf> leaf(new Leaf());
            // The boxes meet at x = 0, where LeafSplitter cuts: the first goes left and the second
            // right, with no duplicates. Their tops differ, at z = 0.2 and z = 0.7, so the hit
            // distance tells which box was found.
            leaf->m_boxes.push_back(AABB3dType(Vector3d(-1.0, -0.5, -0.2), Vector3d(0.0, 0.5, 0.2)));
            leaf->m_boxes.push_back(AABB3dType(Vector3d(0.0, -0.5, -0.7), Vector3d(1.0, 0.5, 0.7)));

            bsp::Builder<TreeType, LeafFactory, LeafSplitter, DefaultWallclockTimer> builder;
            LeafFactory factory;
            LeafSplitter splitter;
            // The root leaf is moved into build(), so the local pointer is empty afterwards.
            builder.build(m_tree, std::move(leaf), factory, splitter, 2.0);
        }
    };

    // The ray points down the z axis with a unit direction, so from z = 1 the hit distance is 1
    // minus the height of the box's top.
    RayType make_ray(const Vector3d& origin)
    {
        return RayType(origin, Vector3d(0.0, 0.0, -1.0), 0.0, std::numeric_limits<double>::max());
    }

    TEST_CASE_F(Intersect_GivenRayEmbeddedInSplitPlane_VisitsBothLeaves, Fixture)
    {
        const RayType ray = make_ray(Vector3d(0.0, 0.0, 1.0));
        const RayInfoType ray_info(ray);
        m_intersector.intersect(m_tree, ray, ray_info, m_leaf_visitor);

        // The ray runs inside the plane x = 0 and belongs to neither side, so both leaves must be
        // visited. The left box is hit at 1 - 0.2 = 0.8 and the right one at 1 - 0.7 = 0.3, and
        // the smaller distance is kept.
        EXPECT_EQ(2, m_leaf_visitor.get_visited_leaf_count());
        EXPECT_FEQ(1.0 - 0.7, m_leaf_visitor.get_closest_hit());
    }

    TEST_CASE_F(Intersect_GivenRayPiercingLeftNode_VisitsLeftNode, Fixture)
    {
        const RayType ray = make_ray(Vector3d(-0.5, 0.0, 1.0));
        const RayInfoType ray_info(ray);
        m_intersector.intersect(m_tree, ray, ray_info, m_leaf_visitor);

        EXPECT_EQ(1, m_leaf_visitor.get_visited_leaf_count());
        EXPECT_FEQ(1.0 - 0.2, m_leaf_visitor.get_closest_hit());
    }

    TEST_CASE_F(Intersect_GivenRayPiercingRightNode_VisitsRightNode, Fixture)
    {
        const RayType ray = make_ray(Vector3d(0.5, 0.0, 1.0));
        const RayInfoType ray_info(ray);
        m_intersector.intersect(m_tree, ray, ray_info, m_leaf_visitor);

        EXPECT_EQ(1, m_leaf_visitor.get_visited_leaf_count());
        EXPECT_FEQ(1.0 - 0.7, m_leaf_visitor.get_closest_hit());
    }
}

TEST_SUITE(Foundation_Math_BSP_Builder)
{
    // TEST_SUITE puts its contents in a scope named TestSuite plus the suite's name, through which
    // the helpers of the previous suite are reached here.
    typedef TestSuiteFoundation_Math_BSP_Intersector::Leaf Leaf;
    typedef TestSuiteFoundation_Math_BSP_Intersector::LeafFactory LeafFactory;
    typedef TestSuiteFoundation_Math_BSP_Intersector::LeafVisitor LeafVisitor;
    typedef TestSuiteFoundation_Math_BSP_Intersector::TreeType TreeType;
    typedef TestSuiteFoundation_Math_BSP_Intersector::LeafInfoType LeafInfoType;
    typedef TestSuiteFoundation_Math_BSP_Intersector::RayType RayType;
    typedef TestSuiteFoundation_Math_BSP_Intersector::RayInfoType RayInfoType;
    typedef AABB<double, 3> AABB3dType;

    // Splits every leaf of two items or more at the middle of its box along x; with
    // zero_priority set, splits nothing.
    class MidpointSplitter
      : public TestSuiteFoundation_Math_BSP_Intersector::LeafSplitter
    {
      public:
        bool m_zero_priority = false;

        // This hides the base class function rather than overriding it, as does get_split(), since
        // neither is virtual. It takes effect because the builder is instantiated with
        // MidpointSplitter itself; sort() is still the inherited one.
        double get_priority(const Leaf& leaf, const LeafInfoType& leaf_info) const
        {
            return !m_zero_priority && leaf.get_size() > 1 ? 1.0 : 0.0;
        }

        Split<double> get_split(const Leaf& leaf, const LeafInfoType& leaf_info) const
        {
            // m_bbox is the region the leaf covers, not the tight box of its items, so halving it
            // can leave one side empty.
            return Split<double>(0, (leaf_info.m_bbox.min[0] + leaf_info.m_bbox.max[0]) * 0.5);
        }
    };

    typedef bsp::Builder<TreeType, LeafFactory, MidpointSplitter, DefaultWallclockTimer> BuilderType;

    // Cubes of the given width whose minimum corners lie on the x axis.
    std::unique_ptr<Leaf> make_leaf(const std::vector<double>& xs, const double width)
    {
        std::unique_ptr<Leaf> leaf(new Leaf());
        for (const double x : xs)
            leaf->m_boxes.push_back(AABB3dType(Vector3d(x, 0.0, 0.0), Vector3d(x + width, width, width)));
        return leaf;
    }

    void build(TreeType& tree, std::unique_ptr<Leaf> leaf, const bool zero_priority, const double max_duplication)
    {
        BuilderType builder;
        LeafFactory factory;
        MidpointSplitter splitter;
        // The flag must be set before build(), which asks for priorities while it runs.
        splitter.m_zero_priority = zero_priority;
        builder.build(tree, std::move(leaf), factory, splitter, max_duplication);
    }

    // Returns the depth of the deepest leaf under a node, counting the starting node as depth, so
    // a tree of one leaf gives 0 when called with (tree, 0, 0).
    std::size_t max_leaf_depth(const TreeType& tree, const std::size_t node_index, const std::size_t depth)
    {
        const bsp::Node<double>& node = tree.m_nodes[node_index];
        if (node.is_leaf())
            return depth;

        return std::max(
            max_leaf_depth(tree, node.get_child_node_index(), depth + 1),
            max_leaf_depth(tree, node.get_child_node_index() + 1, depth + 1));
    }

    TEST_CASE(Build_GivenEmptyRootLeaf_StoresInvalidBoxAndOneLeaf)
    {
        TreeType tree;
        build(tree, make_leaf({}, 1.0), false, 2.0);

        EXPECT_EQ(AABB3dType::invalid().min, tree.m_bbox.min);
        EXPECT_EQ(AABB3dType::invalid().max, tree.m_bbox.max);
        // This has to hold before node 0 is read below.
        ASSERT_EQ(1, tree.m_nodes.size());
        EXPECT_TRUE(tree.m_nodes[0].is_leaf());
        EXPECT_EQ(0, tree.m_nodes[0].get_leaf_size());
    }

    TEST_CASE(Build_GivenItems_EnlargesTheirBoxRelatively)
    {
        TreeType tree;
        // Splitting is turned off because only the root box matters here. The x margin is 1e-9
        // times the centre 10.5, while y and z get a margin of 1e-9 although their centre is just
        // 0.5.
        build(tree, make_leaf({ 9.0, 11.0 }, 1.0), true, 2.0);

        // x spans [9, 12] around 10.5; y and z span [0, 1].
        EXPECT_FEQ(9.0 - 1.05e-8, tree.m_bbox.min[0]);
        EXPECT_FEQ(12.0 + 1.05e-8, tree.m_bbox.max[0]);
        EXPECT_FEQ(-1.0e-9, tree.m_bbox.min[1]);
        EXPECT_FEQ(1.0 + 1.0e-9, tree.m_bbox.max[2]);
    }

    TEST_CASE(Build_GivenNoSplitAllowed_LeavesOneLeaf)
    {
        const struct { bool m_zero_priority; double m_max_duplication; } Rows[] =
        {
            { true, 2.0 },      // no leaf has a priority above 0
            { false, 1.0 },     // the item limit is reached from the start
        };

        for (const auto& row : Rows)
        {
            TreeType tree;
            // The limit is the number of items times max_duplication, so 3 * 1.0 = 3 in the second
            // row. Without that limit the leaf would be split, as it holds more than one item.
            build(tree, make_leaf({ 0.0, 4.0, 8.0 }, 1.0), row.m_zero_priority, row.m_max_duplication);

            EXPECT_EQ(1, tree.m_nodes.size());
            EXPECT_EQ(1, tree.m_leaves.size());
            EXPECT_EQ(3, tree.m_nodes[0].get_leaf_size());
        }
    }

    TEST_CASE(Build_GivenStraddlingItems_DuplicatesThemUpToTheLimit)
    {
        // The first split, at x = 5, cuts the middle box: it goes both ways, and the
        // fourth item reaches the limit of 4.5.
        TreeType tree;
        // The limit is 3 * 1.5 = 4.5 items. The boxes span [0, 1], [4.5, 5.5] and [9, 10], so the
        // cut at 5 gives two leaves of two items. Each of them still has priority 1, so it is the
        // limit that ends the build.
        build(tree, make_leaf({ 0.0, 4.5, 9.0 }, 1.0), false, 1.5);

        std::size_t total = 0;
        for (const auto& leaf : tree.m_leaves)
            total += leaf->get_size();

        EXPECT_EQ(3, tree.m_nodes.size());
        EXPECT_EQ(4, total);
        EXPECT_EQ(2, tree.m_nodes[1].get_leaf_size());
        EXPECT_EQ(2, tree.m_nodes[2].get_leaf_size());
    }

    TEST_CASE(Build_GivenItemsCloserAndCloser_StopsAtMaximumDepth)
    {
        // Points at 100 / 2^i: every midpoint split peels off the rightmost one.
        std::vector<double> xs;
        for (int i = 0; i < 100; ++i)
            xs.push_back(100.0 * std::ldexp(1.0, -i));

        TreeType tree;
        // Boxes of zero width are never cut by a plane, so nothing is duplicated, and a limit of
        // 100 * 100 items leaves the depth as the only bound. The first split, near x = 50, sends
        // the point at 100 right and the other 99 left.
        build(tree, make_leaf(xs, 0.0), false, 100.0);

        EXPECT_EQ(bsp::MaxTreeDepth, max_leaf_depth(tree, 0, 0));

        // A walk down the deepest path still finds the nearest box.
        const RayType ray(Vector3d(-1.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0));
        const RayInfoType ray_info(ray);
        LeafVisitor visitor;
        bsp::Intersector<double, TreeType, LeafVisitor, RayType> intersector;
        intersector.intersect(tree, ray, ray_info, visitor);

        // The nearest point is the last one, at 100 / 2^99. It shares the deepest leaf with the
        // other points not yet peeled off, so the visitor has to scan them all to find it.
        EXPECT_FEQ(1.0 + 100.0 * std::ldexp(1.0, -99), visitor.get_closest_hit());
    }

    TEST_CASE(Intersect_GivenHitInNearLeaf_StopsBeforeFartherLeavesAndSkipsEmptyOnes)
    {
        // Cubes at x = 0, 0.2 and 10: separating the first two leaves four empty leaves
        // between x = 0.3156 and x = 5.05.
        TreeType tree;
        // The root spans about [0, 10.1] and is cut at 5.05, then at 2.525, 1.2625, 0.63125 and
        // 0.3156, each of the last four leaving an empty right side. The cut at 0.1578 finally
        // separates the two left cubes, which makes three leaves with items.
        build(tree, make_leaf({ 0.0, 0.2, 10.0 }, 0.1), false, 2.0);

        const double Miss = std::numeric_limits<double>::max();

        // The third ray starts at x = 8, inside the leaf of the cube at 10 but moving away from
        // it: it visits that leaf in vain, passes the empty ones and hits the cube at 0.2 on its
        // far face, 8 - 0.3 = 7.7. The last ray, at y = 5, misses even the box of the tree, yet
        // the three leaves with items are expected to be visited: intersect() leaves the test
        // against that box to its caller.
        const struct { Vector3d m_origin; Vector3d m_direction; std::size_t m_visited; double m_hit; } Rows[] =
        {
            { Vector3d(-2.0, 0.05, 0.05), Vector3d(1.0, 0.0, 0.0), 1, 2.0 },
            { Vector3d(20.0, 0.05, 0.05), Vector3d(-1.0, 0.0, 0.0), 1, 9.9 },
            { Vector3d(8.0, 0.05, 0.05), Vector3d(-1.0, 0.0, 0.0), 2, 7.7 },
            { Vector3d(-2.0, 5.0, 0.05), Vector3d(1.0, 0.0, 0.0), 3, Miss }
        };

        for (const auto& row : Rows)
        {
            const RayType ray(row.m_origin, row.m_direction);
            const RayInfoType ray_info(ray);
            // A new visitor for each row starts the count at 0 and the hit at the largest double,
            // which is the value Miss stands for.
            LeafVisitor visitor;
            bsp::Intersector<double, TreeType, LeafVisitor, RayType> intersector;
            intersector.intersect(tree, ray, ray_info, visitor);

            EXPECT_EQ(row.m_visited, visitor.get_visited_leaf_count());
            EXPECT_FEQ(row.m_hit, visitor.get_closest_hit());
        }
    }
}
