/*
 * Grows a tree from a single root leaf. The build step sets the box and node 0, then subdivision
 * pops the most urgent leaf from a queue, has the splitter choose a plane and share out the items,
 * and turns that leaf's node into an interior one with two new leaves, which are offered to the
 * queue in turn. The caller's priorities thus steer the order, and the work ends when the item
 * budget is reached or no queued leaf remains.
 */
#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/bsp/bsptree.h"
#include "foundation/math/split.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

namespace foundation {
namespace bsp {

// An entry of the builder's queue; the record of highest priority comes first.
template <typename T, std::size_t N>
class LeafRecord
{
  public:
    // An index rather than a pointer, because the node array may reallocate while the record waits
    // in the queue.
    std::size_t         m_node_index;
    LeafInfo<T, N>      m_leaf_info;
    double              m_priority;

    LeafRecord(const std::size_t node_index, const LeafInfo<T, N>& leaf_info, const double priority)
      : m_node_index(node_index)
      , m_leaf_info(leaf_info)
      , m_priority(priority)
    {
    }

    // std::priority_queue keeps the greatest element on top, so plain less-than on priorities
    // yields the highest first. NaN would break this ordering, but such priorities are never
    // queued.
    bool operator<(const LeafRecord& rhs) const
    {
        return m_priority < rhs.m_priority;
    }
};


//
// Builds a BSP tree by splitting leaves, highest priority first, as long as the total
// number of items (items straddling a split count once per leaf) stays below the root's
// count times the maximum duplication. The caller's types:
//
//   LeafFactory    std::unique_ptr<Leaf> create_leaf();
//   LeafSplitter   double get_priority(const Leaf&, const LeafInfo&);    (not above 0: never split)
//                  Split<T> get_split(const Leaf&, const LeafInfo&);
//                  void sort(const Leaf&, const LeafInfo&, const Split<T>&,
//                            Leaf& left, const LeafInfo&, Leaf& right, const LeafInfo&);
//   Leaf           AABB get_bbox() const; std::size_t get_size() const;
//
// Leaves at depth MaxTreeDepth are not split.
//

template <typename TreeType, typename LeafFactory, typename LeafSplitter, typename Timer>
class Builder
{
  public:
    using ValueType = typename TreeType::ValueType;
    using LeafType = typename TreeType::LeafType;
    using NodeType = typename TreeType::NodeType;
    using AABBType = typename TreeType::AABBType;
    static constexpr std::size_t Dimension = TreeType::Dimension;
    using LeafInfoType = LeafInfo<ValueType, Dimension>;
    using LeafRecordType = LeafRecord<ValueType, Dimension>;

    Builder()
      : m_build_time(0.0)
    {
    }

    // The tree takes the root leaf over.
    void build(
        TreeType&                   tree,
        std::unique_ptr<LeafType>   root_leaf,
        LeafFactory&                factory,
        LeafSplitter&               splitter,
        const double                max_duplication);

    // Seconds the last build took.
    double get_build_time() const
    {
        return m_build_time;
    }

  private:
    using LeafQueue = std::priority_queue<LeafRecordType, std::vector<LeafRecordType>>;

    // Zero until the first build completes.
    double m_build_time;

    // Expects the tree to hold just the root, as node 0 and leaf 0, with its box already set.
    static void subdivide(
        TreeType&                   tree,
        LeafFactory&                factory,
        LeafSplitter&               splitter,
        const double                max_duplication);

    static void insert_leaf_record(
        LeafSplitter&               splitter,
        LeafQueue&                  queue,
        const LeafInfoType&         leaf_info,
        const std::size_t           node_index,
        const LeafType&             leaf);
};


//
// Builder class implementation.
//

template <typename TreeType, typename LeafFactory, typename LeafSplitter, typename Timer>
void Builder<TreeType, LeafFactory, LeafSplitter, Timer>::build(
    TreeType&                       tree,
    std::unique_ptr<LeafType>       root_leaf,
    LeafFactory&                    factory,
    LeafSplitter&                   splitter,
    const double                    max_duplication)
{
    Stopwatch<Timer> stopwatch;
    stopwatch.start();

    // The root is written below as leaf 0 and node 0, so both arrays must be empty by then.
    tree.clear();

    // A valid box is enlarged a little so that items on its faces lie strictly inside.
    tree.m_bbox = root_leaf->get_bbox();
    // An invalid box, as an empty root may give, is kept as it is.
    if (tree.m_bbox.is_valid())
    {
        for (std::size_t i = 0; i < Dimension; ++i)
        {
            const ValueType extent = tree.m_bbox.max[i] - tree.m_bbox.min[i];
            const ValueType center = std::abs((tree.m_bbox.min[i] + tree.m_bbox.max[i]) / ValueType(2.0));
            // Relative to the largest of 1, the extent and the distance of the centre from zero.
            // In double, an axis spanning 1000 to 1010 gives 1e-9 * 1005, about 1e-6 on each side.
            const ValueType margin = ValueType(1.0e-9) * std::max(std::max(ValueType(1.0), extent), center);
            tree.m_bbox.min[i] -= margin;
            tree.m_bbox.max[i] += margin;
        }
    }

    NodeType root;
    root.make_leaf();
    root.set_leaf_index(0);
    // The size has to be read before the next line moves the leaf away.
    root.set_leaf_size(root_leaf->get_size());
    tree.m_leaves.push_back(std::move(root_leaf));
    tree.m_nodes.push_back(root);

    subdivide(tree, factory, splitter, max_duplication);

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename TreeType, typename LeafFactory, typename LeafSplitter, typename Timer>
void Builder<TreeType, LeafFactory, LeafSplitter, Timer>::subdivide(
    TreeType&                       tree,
    LeafFactory&                    factory,
    LeafSplitter&                   splitter,
    const double                    max_duplication)
{
    LeafQueue queue;
    // The root's priority is asked for before any size test, so the splitter must accept an empty
    // leaf here.
    insert_leaf_record(splitter, queue, LeafInfoType(tree.m_bbox, 0), 0, *tree.m_leaves[0]);

    const std::size_t root_size = tree.m_leaves[0]->get_size();
    // With 10 items and a maximum duplication of 1.5, splitting goes on while the total is below
    // 15. A factor of 1 or less, or an empty root, gives no split at all.
    const std::size_t max_size = static_cast<std::size_t>(static_cast<double>(root_size) * max_duplication);
    std::size_t total_size = root_size;

    // The total is tested before each split, so the last split may carry it past the limit.
    while (total_size < max_size && !queue.empty())
    {
        // Copied, since pop destroys the element that top refers to.
        const LeafRecordType record = queue.top();
        queue.pop();

        // The node is still a leaf here: a node is queued at most once, on creation, and turns
        // interior only after its record is popped.
        const std::size_t leaf_index = tree.m_nodes[record.m_node_index].get_leaf_index();
        const LeafType& leaf = *tree.m_leaves[leaf_index];
        const Split<ValueType> split = splitter.get_split(leaf, record.m_leaf_info);

        // Both halves start as the parent's box and share the split plane: 0 to 8 cut at 3 gives 0
        // to 3 and 3 to 8.
        AABBType left_bbox = record.m_leaf_info.m_bbox;
        AABBType right_bbox = record.m_leaf_info.m_bbox;
        left_bbox.max[split.m_dimension] = split.m_abscissa;
        right_bbox.min[split.m_dimension] = split.m_abscissa;

        const LeafInfoType left_leaf_info(left_bbox, record.m_leaf_info.m_depth + 1);
        const LeafInfoType right_leaf_info(right_bbox, record.m_leaf_info.m_depth + 1);

        std::unique_ptr<LeafType> left_leaf = factory.create_leaf();
        std::unique_ptr<LeafType> right_leaf = factory.create_leaf();
        splitter.sort(
            leaf, record.m_leaf_info, split,
            *left_leaf, left_leaf_info,
            *right_leaf, right_leaf_info);

        // All sizes are taken now, because filling the slot below destroys the split leaf and
        // leaves this reference dangling.
        const std::size_t old_size = leaf.get_size();
        const std::size_t left_size = left_leaf->get_size();
        const std::size_t right_size = right_leaf->get_size();

        // The left leaf takes the slot of the split one, the right leaf goes last.
        tree.m_leaves[leaf_index] = std::move(left_leaf);
        tree.m_leaves.push_back(std::move(right_leaf));
        const std::size_t right_leaf_index = tree.m_leaves.size() - 1;

        // An interior node stores only its left child's index, so the two children must be
        // appended back to back, left first. Splitting the root gives nodes 1 and 2, the next
        // split 3 and 4.
        const std::size_t left_node_index = tree.m_nodes.size();
        const std::size_t right_node_index = left_node_index + 1;

        // This reference must not be used after the appends below, which may move the nodes.
        NodeType& node = tree.m_nodes[record.m_node_index];
        node.make_interior();
        node.set_split_dim(split.m_dimension);
        node.set_split_abs(split.m_abscissa);
        node.set_child_node_index(left_node_index);

        NodeType left_node;
        left_node.make_leaf();
        left_node.set_leaf_index(leaf_index);
        left_node.set_leaf_size(left_size);
        tree.m_nodes.push_back(left_node);

        NodeType right_node;
        right_node.make_leaf();
        right_node.set_leaf_index(right_leaf_index);
        right_node.set_leaf_size(right_size);
        tree.m_nodes.push_back(right_node);

        // Only straddling items raise the total: 10 items sorted into 6 and 7 add 3.
        total_size = total_size + left_size + right_size - old_size;

        insert_leaf_record(splitter, queue, left_leaf_info, left_node_index, *tree.m_leaves[leaf_index]);
        insert_leaf_record(splitter, queue, right_leaf_info, right_node_index, *tree.m_leaves[right_leaf_index]);
    }
}

template <typename TreeType, typename LeafFactory, typename LeafSplitter, typename Timer>
void Builder<TreeType, LeafFactory, LeafSplitter, Timer>::insert_leaf_record(
    LeafSplitter&                   splitter,
    LeafQueue&                      queue,
    const LeafInfoType&             leaf_info,
    const std::size_t               node_index,
    const LeafType&                 leaf)
{
    // A leaf at the limit has MaxTreeDepth interior nodes above it, and the ray walk defers at
    // most one child for each, which is what lets its fixed stack suffice.
    if (leaf_info.m_depth >= MaxTreeDepth)
        return;

    const double priority = splitter.get_priority(leaf, leaf_info);

    // NaN fails this test too, so the splitter is asked for a plane only where it reported a
    // positive priority.
    if (priority > 0.0)
        queue.push(LeafRecordType(node_index, leaf_info, priority));
}

}   // namespace bsp
}   // namespace foundation
