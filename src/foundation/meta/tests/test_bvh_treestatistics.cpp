/*
 * Builds small BVHs by hand and checks the text that bvh::TreeStatistics prints for them. The
 * nodes sit in one array with the root at index 0, and an interior node stores the boxes of its
 * two children, which are neighbours in the array. The tests fill that array, hand the tree and a
 * root box to TreeStatistics, and compare single printed entries through entry(). The expected
 * strings therefore pin rounding and spacing as well as the numbers.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_statistics.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_TreeStatistics)
{
    typedef bvh_test::TestTree3d Tree;
    typedef Tree::NodeType NodeType;

    AABB3d box(const double x0, const double y0, const double z0, const double x1, const double y1, const double z1)
    {
        return AABB3d(Vector3d(x0, y0, z0), Vector3d(x1, y1, z1));
    }

    // A root over two leaves of the given boxes and item counts.
    void make_two_leaf_tree(Tree& tree, const AABB3d& left, const AABB3d& right)
    {
        // assign() drops the nodes of an earlier case, so one Tree can serve a whole table of
        // cases. Fresh nodes count as leaves until make_interior() is called on them.
        tree.m_nodes.assign(3, NodeType());
        tree.m_nodes[0].make_interior();
        // One index covers both children: the left one is node 1 and the right one is the node
        // after it.
        tree.m_nodes[0].set_child_node_index(1);
        tree.m_nodes[0].set_left_bbox(left);
        tree.m_nodes[0].set_right_bbox(right);
        tree.m_nodes[1].set_item_count(2);
        tree.m_nodes[2].set_item_count(3);
        tree.m_nodes[2].set_item_index(2);
    }

    // The printed value of the named entry.
    std::string entry(const Tree& tree, const AABB3d& bbox, const std::string& name)
    {
        // The name column is 30 wide; the 32 below is that width plus the two leading spaces, so
        // the two numbers must change together.
        const std::string text = bvh::TreeStatistics<Tree>(tree, bbox).get_statistics().to_string(30);

        // The two spaces in front keep a search for "size" from stopping at "leaf size", where a
        // single space precedes the word.
        std::string header = "  " + name;
        header.resize(32, ' ');

        const std::size_t begin = text.find(header);
        if (begin == std::string::npos)
            return "(missing)";

        // The last entry may end without a newline; npos is then passed on as the length and
        // substr() takes the rest of the text.
        const std::size_t end = text.find('\n', begin);
        return text.substr(begin + header.size(), end == std::string::npos ? end : end - begin - header.size());
    }

    TEST_CASE(Constructor_GivenSingleLeaf_ReportsOneLeafAtDepthOne)
    {
        // The root is itself the leaf, so its depth is 1, and the box passed in stands for the
        // leaf box as well: 6 over 6 gives 100.0%.
        Tree tree;
        tree.m_nodes.assign(1, NodeType());
        tree.m_nodes[0].set_item_count(7);

        const AABB3d bbox = box(0.0, 0.0, 0.0, 1.0, 2.0, 3.0);

        EXPECT_EQ(pretty_size(tree.get_memory_size(), 1), entry(tree, bbox, "size"));
        EXPECT_EQ("total 1  interior 0  leaves 1", entry(tree, bbox, "nodes"));
        EXPECT_EQ("100.0%", entry(tree, bbox, "leaf volume"));
        EXPECT_EQ("avg 1.0  min 1  max 1  dev 0.0", entry(tree, bbox, "leaf depth"));
        EXPECT_EQ("avg 7.0  min 7  max 7  dev 0.0", entry(tree, bbox, "leaf size"));

        const std::string text = bvh::TreeStatistics<Tree>(tree, bbox).get_statistics().to_string(30);
        const char* Names[] = { "size", "nodes", "leaf volume", "leaf depth", "leaf size", "sibling overlap" };
        std::size_t previous = 0;
        for (const char* name : Names)
        {
            // Each search starts at the beginning of the text, so an entry printed too early
            // yields a position below the previous one and fails.
            const std::size_t position = text.find("  " + std::string(name) + " ");
            EXPECT_TRUE(position != std::string::npos && position >= previous);
            previous = position;
        }
    }

    TEST_CASE(Constructor_GivenSiblingBoxes_ReportsTheirOverlapAsThePercentageOfTheSmallerExtents)
    {
        // The percentage is the product, over the three axes, of the shared length divided by the
        // shorter of the two extents. In the last case this is 1/2 * 1/2 * 1/1 = 25%. A box inside
        // its sibling gives 100% however large the sibling is, and boxes that merely touch give
        // 0%.
        const struct
        {
            AABB3d      m_left;
            AABB3d      m_right;
            const char* m_expected;
        } Cases[] =
        {
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(1.0, 0.0, 0.0, 2.0, 1.0, 1.0), "avg 0.0%  min 0.0%  max 0.0%  dev 0.0%" },
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(5.0, 5.0, 5.0, 6.0, 6.0, 6.0), "avg 0.0%  min 0.0%  max 0.0%  dev 0.0%" },
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), "avg 100.0%  min 100.0%  max 100.0%  dev 0.0%" },
            { box(0.0, 0.0, 0.0, 4.0, 4.0, 4.0), box(1.0, 1.0, 1.0, 2.0, 3.0, 2.0), "avg 100.0%  min 100.0%  max 100.0%  dev 0.0%" },
            { box(0.0, 0.0, 0.0, 2.0, 1.0, 1.0), box(1.0, 0.0, 0.0, 3.0, 1.0, 1.0), "avg 50.0%  min 50.0%  max 50.0%  dev 0.0%" },
            { box(0.0, 0.0, 0.0, 2.0, 2.0, 1.0), box(1.0, 1.0, 0.0, 3.0, 3.0, 1.0), "avg 25.0%  min 25.0%  max 25.0%  dev 0.0%" },
        };

        Tree tree;

        for (const auto& c : Cases)
        {
            make_two_leaf_tree(tree, c.m_left, c.m_right);
            AABB3d root_bbox = c.m_left;
            root_bbox.insert(c.m_right);

            EXPECT_EQ(c.m_expected, entry(tree, root_bbox, "sibling overlap"));
            EXPECT_EQ("total 3  interior 1  leaves 2", entry(tree, root_bbox, "nodes"));
            EXPECT_EQ("avg 2.0  min 2  max 2  dev 0.0", entry(tree, root_bbox, "leaf depth"));
            // Leaf sizes 2 and 3 lie 0.5 from their mean, and the deviation divides by the number
            // of leaves; dividing by one less would print 0.7.
            EXPECT_EQ("avg 2.5  min 2  max 3  dev 0.5", entry(tree, root_bbox, "leaf size"));
        }
    }

    TEST_CASE(Constructor_GivenLeafAndRootBoxes_ReportsTheLeafVolumeCappedAtTheRootVolume)
    {
        // The entry divides the summed volume of the leaf boxes by the volume of the root box. The
        // first case is (1 + 1) / 4 = 50%; the second would be 8 / 4 and is capped.
        const struct
        {
            AABB3d      m_left;
            AABB3d      m_right;
            AABB3d      m_root;
            const char* m_expected;
        } Cases[] =
        {
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(3.0, 0.0, 0.0, 4.0, 1.0, 1.0), box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0), "50.0%" },
            // Overlapping leaves add up to more than the root.
            { box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0), box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0), box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0), "100.0%" },
            // Leaves without volume.
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 0.0), box(3.0, 0.0, 0.0, 4.0, 1.0, 0.0), box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0), "0.0%" },
            // A flat or invalid root box has no volume: 0 over 0.
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(3.0, 0.0, 0.0, 4.0, 1.0, 1.0), box(0.0, 0.0, 0.0, 4.0, 1.0, 0.0), "n/a" },
            { box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(3.0, 0.0, 0.0, 4.0, 1.0, 1.0), AABB3d::invalid(), "n/a" },
        };

        Tree tree;

        for (const auto& c : Cases)
        {
            make_two_leaf_tree(tree, c.m_left, c.m_right);
            EXPECT_EQ(c.m_expected, entry(tree, c.m_root, "leaf volume"));
        }
    }

    TEST_CASE(Constructor_GivenDeeperTree_CountsEveryLeafAtItsDepth)
    {
        // Root, then a leaf and an interior node over two more leaves.
        Tree tree;
        make_two_leaf_tree(tree, box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0), box(2.0, 0.0, 0.0, 4.0, 1.0, 1.0));
        tree.m_nodes.resize(5);
        // Node 2 was set up as a leaf by the helper; it becomes interior here, with the new nodes
        // 3 and 4 as its children.
        tree.m_nodes[2].make_interior();
        tree.m_nodes[2].set_child_node_index(3);
        tree.m_nodes[2].set_left_bbox(box(2.0, 0.0, 0.0, 3.0, 1.0, 1.0));
        tree.m_nodes[2].set_right_bbox(box(3.0, 0.0, 0.0, 4.0, 1.0, 1.0));
        tree.m_nodes[3].set_item_count(1);
        tree.m_nodes[4].set_item_count(1);

        const AABB3d root_bbox = box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0);

        EXPECT_EQ("total 5  interior 2  leaves 3", entry(tree, root_bbox, "nodes"));
        // The depths are 2, 3 and 3: the mean is 8/3 and the deviation is the square root of 2/9,
        // about 0.47.
        EXPECT_EQ("avg 2.7  min 2  max 3  dev 0.5", entry(tree, root_bbox, "leaf depth"));
        EXPECT_EQ("avg 1.3  min 1  max 2  dev 0.5", entry(tree, root_bbox, "leaf size"));
        // Three leaf boxes of volume 1 fill 3 of 4 units. The box of interior node 2 must not be
        // added, or the sum would reach 5.
        EXPECT_EQ("75.0%", entry(tree, root_bbox, "leaf volume"));
    }
}
