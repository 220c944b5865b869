#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/fp.h"
#include "foundation/utility/job/parallelloop.h"

#include <algorithm>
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
// The tree's item data is the caller's: a compact leaf takes ceil(items / SlotItems)
// consecutive slots of it, leaves in the order of a depth-first build, and
// make_leaf(leaves, leaf_count, first_slot) receives the binary leaves of a compact leaf,
// in the binary tree's order, and returns the 31-bit reference that the compact leaf
// keeps. The root is always a compact node: a tree that is one leaf gets a root whose
// only child is that leaf, with an unbounded box.
//
// Below the top of the tree, subtrees are measured, then filled into their own ranges of
// nodes and slots, on the loop's threads: make_leaf is called from any of them at once
// (for distinct leaves), and the result does not depend on the thread count.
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
        const std::size_t           slot_items,
        MakeLeaf&                   make_leaf)
      : m_tree(tree)
      , m_leaf_items(leaf_items)
      , m_slot_items(slot_items)
      , m_make_leaf(make_leaf)
    {
    }

    // Replaces the nodes; the root is node 0. Returns the number of slots of the leaves.
    template <typename NodeVector>
    std::size_t build(NodeVector& nodes, ParallelLoop& loop)
    {
        nodes.clear();
        m_item_counts.resize(m_tree.m_nodes.size());
        count_items(0);

        std::vector<const BinaryNodeType*> leaves;

        if (m_item_counts[0] <= m_leaf_items || m_tree.m_nodes[0].is_leaf())
        {
            nodes.resize(2);
            const double inf = std::numeric_limits<double>::infinity();
            nodes[0].set_child(0, AABB<double, 3>(Vector<double, 3>(-inf), Vector<double, 3>(inf)), make_leaf(0, 0, leaves));
            return leaf_slots(0);
        }

        // Below the top, each subtree of at most a 1024th of the items is a task of the loop.
        m_task_items = std::max(m_leaf_items, m_item_counts[0] / 1024);
        m_tasks.clear();
        Children root;
        choose_children(0, root);
        Extent extent = measure(root, &m_tasks);

        loop.run(m_tasks.size(), [this](const std::size_t t)
        {
            m_tasks[t].m_extent = measure(m_tasks[t].m_children, nullptr);
        });

        for (const Task& task : m_tasks)
        {
            extent.m_nodes += task.m_extent.m_nodes;
            extent.m_slots += task.m_extent.m_slots;
        }

        reserve_touched(nodes, 2 + extent.m_nodes, loop);
        nodes.resize(2 + extent.m_nodes);

        Extent cursor{ 2, 0 };
        std::size_t next_task = 0;
        fill_node(nodes, 0, root, cursor, &next_task, leaves);

        loop.run(m_tasks.size(), [this, &nodes](const std::size_t t)
        {
            std::vector<const BinaryNodeType*> task_leaves;
            Extent task_cursor = m_tasks[t].m_start;
            fill_node(nodes, m_tasks[t].m_compact_index, m_tasks[t].m_children, task_cursor, nullptr, task_leaves);
        });

        return cursor.m_slots;
    }

  private:
    // A child, with whether it is opened and, if so, its box's half area: worked out once,
    // as each pass looks at a child several times.
    struct Child
    {
        std::size_t m_node_index;
        AABBType    m_bbox;
        bool        m_opened;
        double      m_area;
    };

    // The children of the compact node of a binary interior node, chosen once and handed
    // to the passes over the node.
    struct Children
    {
        std::size_t m_count;
        Child       m_children[CompactNode::Width];

        std::size_t half_count() const
        {
            return m_count > CompactNode::HalfWidth ? 2 : 1;
        }
    };

    // Node halves and leaf slots.
    struct Extent
    {
        std::size_t m_nodes;
        std::size_t m_slots;
    };

    struct Task
    {
        Children    m_children; // of its node
        std::size_t m_compact_index;
        Extent      m_extent;   // of the subtree below its node
        Extent      m_start;
    };

    const BinaryTree&                       m_tree;
    const std::size_t                       m_leaf_items;
    const std::size_t                       m_slot_items;
    MakeLeaf&                               m_make_leaf;
    std::vector<std::size_t>                m_item_counts;
    std::size_t                             m_task_items;
    std::vector<Task>                       m_tasks;

    std::size_t count_items(const std::size_t node_index)
    {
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

        const AABBType left_bbox = node.get_left_bbox();
        const AABBType right_bbox = node.get_right_bbox();
        AABBType bbox = left_bbox;
        bbox.insert(right_bbox);
        return 1.25 * (half_area(left_bbox) + half_area(right_bbox)) < half_area(bbox);
    }

    Child make_child(const std::size_t node_index, const AABBType& bbox) const
    {
        const bool opened = is_opened(node_index);
        return Child{ node_index, bbox, opened, opened ? half_area(bbox) : 0.0 };
    }

    bool is_task(const std::size_t node_index) const
    {
        return m_item_counts[node_index] <= m_task_items;
    }

    std::size_t leaf_slots(const std::size_t node_index) const
    {
        return (m_item_counts[node_index] + m_slot_items - 1) / m_slot_items;
    }

    static double half_area(const AABBType& bbox)
    {
        const double ex = static_cast<double>(bbox.max[0]) - static_cast<double>(bbox.min[0]);
        const double ey = static_cast<double>(bbox.max[1]) - static_cast<double>(bbox.min[1]);
        const double ez = static_cast<double>(bbox.max[2]) - static_cast<double>(bbox.min[2]);
        return ex * ey + ex * ez + ey * ez;
    }

    // The children of the compact node of a binary interior node.
    void choose_children(const std::size_t binary_index, Children& chosen) const
    {
        Child* children = chosen.m_children;
        const BinaryNodeType& node = m_tree.m_nodes[binary_index];

        std::size_t child_count = 2;
        children[0] = make_child(node.get_child_node_index(), node.get_left_bbox());
        children[1] = make_child(node.get_child_node_index() + 1, node.get_right_bbox());

        // Open the largest child that is still to be split, while there is room.
        while (child_count < CompactNode::Width)
        {
            std::size_t best = child_count;
            double best_area = -1.0;

            for (std::size_t i = 0; i < child_count; ++i)
            {
                if (children[i].m_opened && children[i].m_area > best_area)
                {
                    best_area = children[i].m_area;
                    best = i;
                }
            }

            if (best == child_count)
                break;

            const BinaryNodeType& opened = m_tree.m_nodes[children[best].m_node_index];
            children[child_count++] = make_child(opened.get_child_node_index() + 1, opened.get_right_bbox());
            children[best] = make_child(opened.get_child_node_index(), opened.get_left_bbox());
        }

        chosen.m_count = child_count;
    }

    // The halves and slots below the compact node of the children. With tasks, the
    // subtrees below the nodes of tasks are left out and their tasks appended instead, in
    // the order of the fill.
    Extent measure(const Children& node, std::vector<Task>* tasks) const
    {
        Extent extent{ 0, 0 };

        for (std::size_t i = 0; i < node.m_count; ++i)
        {
            const std::size_t child_index = node.m_children[i].m_node_index;

            if (node.m_children[i].m_opened)
            {
                Children below_children;
                choose_children(child_index, below_children);
                extent.m_nodes += below_children.half_count();

                if (tasks != nullptr && is_task(child_index))
                    tasks->push_back(Task{ below_children, 0, Extent{ 0, 0 }, Extent{ 0, 0 } });
                else
                {
                    const Extent below = measure(below_children, tasks);
                    extent.m_nodes += below.m_nodes;
                    extent.m_slots += below.m_slots;
                }
            }
            else extent.m_slots += leaf_slots(child_index);
        }

        return extent;
    }

    // Fills the compact node whose first half is compact_index from its children; the
    // halves of its interior children are taken from the cursor, one each or two for
    // more than four children, then the nodes below them. With next_task, the tasks from
    // it on are given their node and ranges instead.
    template <typename NodeVector>
    void fill_node(
        NodeVector&                         nodes,
        const std::size_t                   compact_index,
        const Children&                     node,
        Extent&                             cursor,
        std::size_t*                        next_task,
        std::vector<const BinaryNodeType*>& leaves)
    {
        const std::size_t child_count = node.m_count;
        const Child* children = node.m_children;

        std::size_t child_nodes[CompactNode::Width];
        Children below_children[CompactNode::Width];

        for (std::size_t i = 0; i < child_count; ++i)
        {
            const std::size_t child_index = children[i].m_node_index;

            if (children[i].m_opened)
            {
                choose_children(child_index, below_children[i]);
                const bool wide = below_children[i].half_count() == 2;

                child_nodes[i] = cursor.m_nodes;
                cursor.m_nodes += wide ? 2 : 1;

                const std::uint32_t reference = static_cast<std::uint32_t>(child_nodes[i]) | (wide ? CompactNode::Wide : 0);
                nodes[compact_index].set_child(i, children[i].m_bbox, reference);
            }
            else
            {
                nodes[compact_index].set_child(i, children[i].m_bbox, make_leaf(child_index, cursor.m_slots, leaves));
                cursor.m_slots += leaf_slots(child_index);
            }
        }

        for (std::size_t i = 0; i < child_count; ++i)
        {
            const std::size_t child_index = children[i].m_node_index;

            if (children[i].m_opened)
            {
                if (next_task != nullptr && is_task(child_index))
                {
                    Task& task = m_tasks[(*next_task)++];
                    task.m_compact_index = child_nodes[i];
                    task.m_start = cursor;
                    cursor.m_nodes += task.m_extent.m_nodes;
                    cursor.m_slots += task.m_extent.m_slots;
                }
                else fill_node(nodes, child_nodes[i], below_children[i], cursor, next_task, leaves);
            }
        }
    }

    // The leaf reference of the binary subtree.
    std::uint32_t make_leaf(const std::size_t binary_index, const std::size_t first_slot, std::vector<const BinaryNodeType*>& leaves)
    {
        leaves.clear();
        collect_leaves(binary_index, leaves);
        return CompactNode::Leaf | m_make_leaf(leaves.data(), leaves.size(), first_slot);
    }

    void collect_leaves(const std::size_t node_index, std::vector<const BinaryNodeType*>& leaves) const
    {
        const BinaryNodeType& node = m_tree.m_nodes[node_index];

        if (node.is_leaf())
            leaves.push_back(&node);
        else
        {
            collect_leaves(node.get_child_node_index(), leaves);
            collect_leaves(node.get_child_node_index() + 1, leaves);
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
