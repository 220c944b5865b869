#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/fp.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace foundation {
namespace bvh {

//
// A half of a node of the compact form of a static binary hierarchy, for traversal
// only. A node has up to eight children, their boxes in single precision rounded
// outwards, in one or two halves of four laid out lane by lane, so that one 4-wide SIMD
// test covers a half. A half takes two cache lines: a node of four children or less is
// one half, a node of more two halves side by side, four lines (against two lines for
// two children in the binary form). Eight children a node make the walk a third as deep
// as the binary one, and the walk, whose time goes mostly to fetching nodes, fetches no
// more than it tests, from an array no larger than the nodes need.
//
// A child is an interior node (the index of its first half in the compact node array,
// with Wide set when the node has a second half) or a leaf (Leaf set, the other bits the
// tree's own reference to the leaf's items). Children fill the lanes in order, the first
// half's, then the second's; a missing child has an inverted box, which no ray enters.
//

class alignas(64) CompactNode
{
  public:
    static constexpr std::size_t Width = 8;
    static constexpr std::size_t HalfWidth = 4;
    static constexpr std::uint32_t Leaf = 0x80000000u;
    static constexpr std::uint32_t Wide = 0x40000000u;

    // Bounds per axis, min then max, one lane per child: m_bounds[2 * axis + side][lane].
    float           m_bounds[6][HalfWidth];
    std::uint32_t   m_children[HalfWidth];

    CompactNode()
    {
        for (std::size_t lane = 0; lane < HalfWidth; ++lane)
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                m_bounds[2 * a][lane] = std::numeric_limits<float>::infinity();
                m_bounds[2 * a + 1][lane] = -std::numeric_limits<float>::infinity();
            }
            m_children[lane] = 0;
        }
    }

    // Child lane of the node whose first half is this one.
    template <typename T>
    void set_child(const std::size_t lane, const AABB<T, 3>& bbox, const std::uint32_t child);
};

// The float next to f towards minus or plus infinity, for f not a NaN, by a step of its
// bits (the library's nextafter is a call).
inline float float_below(const float f)
{
    if (f == 0.0f)
        return -FP<float>::from_bits(1);

    const std::uint32_t b = FP<float>::bits(f);
    return FP<float>::from_bits(f > 0.0f ? b - 1 : b + 1);
}

inline float float_above(const float f)
{
    if (f == 0.0f)
        return FP<float>::from_bits(1);

    const std::uint32_t b = FP<float>::bits(f);
    return FP<float>::from_bits(f > 0.0f ? b + 1 : b - 1);
}

// The largest float not above x, and the smallest float not below it.
inline float round_down_to_float(const double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? float_below(f) : f;
}

inline float round_up_to_float(const double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) < x ? float_above(f) : f;
}

inline float round_down_to_float(const float x)
{
    return x;
}

inline float round_up_to_float(const float x)
{
    return x;
}


//
// Builds the compact form of a binary tree (a foundation::bvh::Tree whose root is node
// 0) from the top: each compact node takes the two children of a binary node and opens
// its largest interior children until it has eight. The children of a node are stored
// side by side, after it. The root is node 0 and always has both halves. A subtree of at most LeafItems
// items becomes one leaf, however many binary leaves it holds, unless its children's boxes
// have, together, much less area than their union.
//
// The tree's item data is the caller's: make_leaf(leaves, leaf_count) receives the
// binary leaves of a compact leaf, in the binary tree's order, and returns the 31-bit
// reference that the compact leaf keeps. The root is always a compact node: a tree that
// is one leaf gets a root whose only child is that leaf, with an unbounded box.
//

template <typename BinaryTree, typename MakeLeaf>
class CompactTreeBuilder
{
  public:
    typedef typename BinaryTree::NodeType BinaryNodeType;
    typedef typename BinaryNodeType::AABBType AABBType;

    CompactTreeBuilder(
        const BinaryTree&           tree,
        const std::size_t           leaf_items,
        MakeLeaf&                   make_leaf)
      : m_tree(tree)
      , m_leaf_items(leaf_items)
      , m_make_leaf(make_leaf)
    {
    }

    // Replaces the nodes; the root is node 0.
    template <typename NodeVector>
    void build(NodeVector& nodes)
    {
        nodes.clear();
        count_items(0);

        nodes.emplace_back();
        nodes.emplace_back();

        if (m_item_counts[0] <= m_leaf_items || m_tree.m_nodes[0].is_leaf())
        {
            const double inf = std::numeric_limits<double>::infinity();
            nodes[0].set_child(0, AABB<double, 3>(Vector<double, 3>(-inf), Vector<double, 3>(inf)), make_leaf(0));
        }
        else fill_node(nodes, 0, 0);
    }

  private:
    struct Child
    {
        std::size_t m_node_index;
        AABBType    m_bbox;
    };

    const BinaryTree&                       m_tree;
    const std::size_t                       m_leaf_items;
    MakeLeaf&                               m_make_leaf;
    std::vector<std::size_t>                m_item_counts;
    std::vector<const BinaryNodeType*>      m_leaves;

    std::size_t count_items(const std::size_t node_index)
    {
        if (m_item_counts.empty())
            m_item_counts.resize(m_tree.m_nodes.size());

        const BinaryNodeType& node = m_tree.m_nodes[node_index];
        const std::size_t count =
            node.is_leaf()
                ? node.get_item_count()
                : count_items(node.get_child_node_index()) + count_items(node.get_child_node_index() + 1);

        m_item_counts[node_index] = count;
        return count;
    }

    // A subtree of more than LeafItems items is opened, and so is a smaller one whose
    // children's boxes have, together, less than 4/5 of the area of their union:
    // apart, its children are entered less often and each holds fewer items.
    // Neighbouring pieces of a curved or bumpy surface, whose union is not much larger
    // than they are, stay in one leaf, which keeps the packets full.
    bool is_opened(const std::size_t node_index) const
    {
        const BinaryNodeType& node = m_tree.m_nodes[node_index];
        if (!node.is_interior())
            return false;

        if (m_item_counts[node_index] > m_leaf_items)
            return true;

        AABBType bbox = node.get_left_bbox();
        bbox.insert(node.get_right_bbox());
        return 1.25 * (half_area(node.get_left_bbox()) + half_area(node.get_right_bbox())) < half_area(bbox);
    }

    static double half_area(const AABBType& bbox)
    {
        const double ex = static_cast<double>(bbox.max[0]) - static_cast<double>(bbox.min[0]);
        const double ey = static_cast<double>(bbox.max[1]) - static_cast<double>(bbox.min[1]);
        const double ez = static_cast<double>(bbox.max[2]) - static_cast<double>(bbox.min[2]);
        return ex * ey + ex * ez + ey * ez;
    }

    // The children of the compact node of a binary interior node; returns their count.
    std::size_t choose_children(const std::size_t binary_index, Child children[CompactNode::Width]) const
    {
        const BinaryNodeType& node = m_tree.m_nodes[binary_index];

        std::size_t child_count = 2;
        children[0] = Child{ node.get_child_node_index(), node.get_left_bbox() };
        children[1] = Child{ node.get_child_node_index() + 1, node.get_right_bbox() };

        // Open the largest child that is still to be split, while there is room.
        while (child_count < CompactNode::Width)
        {
            std::size_t best = child_count;
            double best_area = -1.0;

            for (std::size_t i = 0; i < child_count; ++i)
            {
                if (is_opened(children[i].m_node_index))
                {
                    const double area = half_area(children[i].m_bbox);
                    if (area > best_area)
                    {
                        best_area = area;
                        best = i;
                    }
                }
            }

            if (best == child_count)
                break;

            const BinaryNodeType& opened = m_tree.m_nodes[children[best].m_node_index];
            children[child_count++] = Child{ opened.get_child_node_index() + 1, opened.get_right_bbox() };
            children[best] = Child{ opened.get_child_node_index(), opened.get_left_bbox() };
        }

        return child_count;
    }

    // Fills the compact node whose first half is compact_index from the children of the
    // binary interior node; the halves of its interior children are added after the
    // nodes, one each or two for more than four children.
    template <typename NodeVector>
    void fill_node(NodeVector& nodes, const std::size_t compact_index, const std::size_t binary_index)
    {
        Child children[CompactNode::Width];
        const std::size_t child_count = choose_children(binary_index, children);

        std::size_t child_nodes[CompactNode::Width];

        for (std::size_t i = 0; i < child_count; ++i)
        {
            const std::size_t child_index = children[i].m_node_index;

            if (is_opened(child_index))
            {
                Child grandchildren[CompactNode::Width];
                const bool wide = choose_children(child_index, grandchildren) > CompactNode::HalfWidth;

                child_nodes[i] = nodes.size();
                nodes.emplace_back();
                if (wide)
                    nodes.emplace_back();

                const std::uint32_t reference = static_cast<std::uint32_t>(child_nodes[i]) | (wide ? CompactNode::Wide : 0);
                nodes[compact_index].set_child(i, children[i].m_bbox, reference);
            }
            else nodes[compact_index].set_child(i, children[i].m_bbox, make_leaf(child_index));
        }

        for (std::size_t i = 0; i < child_count; ++i)
        {
            if (is_opened(children[i].m_node_index))
                fill_node(nodes, child_nodes[i], children[i].m_node_index);
        }
    }

    // The leaf reference of the binary subtree.
    std::uint32_t make_leaf(const std::size_t binary_index)
    {
        m_leaves.clear();
        collect_leaves(binary_index);
        return CompactNode::Leaf | m_make_leaf(m_leaves.data(), m_leaves.size());
    }

    void collect_leaves(const std::size_t node_index)
    {
        const BinaryNodeType& node = m_tree.m_nodes[node_index];

        if (node.is_leaf())
            m_leaves.push_back(&node);
        else
        {
            collect_leaves(node.get_child_node_index());
            collect_leaves(node.get_child_node_index() + 1);
        }
    }
};


//
// CompactNode class implementation.
//

template <typename T>
inline void CompactNode::set_child(const std::size_t lane, const AABB<T, 3>& bbox, const std::uint32_t child)
{
    CompactNode& half = this[lane / HalfWidth];

    for (std::size_t a = 0; a < 3; ++a)
    {
        half.m_bounds[2 * a][lane % HalfWidth] = round_down_to_float(bbox.min[a]);
        half.m_bounds[2 * a + 1][lane % HalfWidth] = round_up_to_float(bbox.max[a]);
    }

    half.m_children[lane % HalfWidth] = child;
}

}   // namespace bvh
}   // namespace foundation
