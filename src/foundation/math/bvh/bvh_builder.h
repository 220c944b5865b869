#pragma once

#include "foundation/math/bvh/bvh_node.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace foundation {
namespace bvh {

//
// Top-down builder of a bounding volume hierarchy over the items of a partitioner,
// which decides at every node whether and where to split the node's range of items.
// The node array holds the root first, siblings side by side, and the whole subtree of
// a left child before anything below its right sibling. Child boxes are the exact
// unions of their items' boxes, computed in the item precision and widened to the
// node precision.
//
// Nodes at MaxTreeDepth are leaves whatever the partitioner would do, so that chains of
// unbalanced splits never make a tree deeper than its traversal can follow.
//
// A build runs on one thread; memory exhaustion propagates and leaves the node array in
// an unspecified state.
//

template <typename Tree, typename Partitioner>
class Builder
{
  public:
    using NodeType = typename Tree::NodeType;
    using AABBType = typename NodeType::AABBType;
    using ItemAABBType = typename Partitioner::AABBType;

    // Rebuilds the tree's nodes over the partitioner's first size items. The maximum leaf
    // size only sizes the node reservation; 0 is taken as 1.
    template <typename Timer>
    void build(
        Tree&               tree,
        Partitioner&        partitioner,
        const std::size_t   size,
        const std::size_t   max_leaf_size);

    // Duration of the last build, in seconds; 0 before the first one.
    double get_build_time() const
    {
        return m_build_time;
    }

  private:
    double m_build_time = 0.0;

    void subdivide_recurse(
        Tree&               tree,
        Partitioner&        partitioner,
        const std::size_t   node_index,
        const std::size_t   begin,
        const std::size_t   end,
        const AABBType&     bbox,
        const std::size_t   depth);
};


//
// Builder class implementation.
//

template <typename Tree, typename Partitioner>
template <typename Timer>
void Builder<Tree, Partitioner>::build(
    Tree&                   tree,
    Partitioner&            partitioner,
    const std::size_t       size,
    const std::size_t       max_leaf_size)
{
    Stopwatch<Timer> stopwatch;
    stopwatch.start();

    const std::size_t leaf_size = std::max<std::size_t>(max_leaf_size, 1);

    tree.m_nodes.clear();
    if (leaf_size <= size)
        tree.m_nodes.reserve(2 * (size / leaf_size) - 1);

    tree.m_nodes.push_back(NodeType());

    const AABBType root_bbox(partitioner.compute_bbox(0, size));

    subdivide_recurse(tree, partitioner, 0, 0, size, root_bbox, 0);

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename Tree, typename Partitioner>
void Builder<Tree, Partitioner>::subdivide_recurse(
    Tree&                   tree,
    Partitioner&            partitioner,
    const std::size_t       node_index,
    const std::size_t       begin,
    const std::size_t       end,
    const AABBType&         bbox,
    const std::size_t       depth)
{
    assert(begin <= end);

    const std::size_t pivot =
        end - begin >= 2 && depth < MaxTreeDepth
            ? partitioner.partition(begin, end, ItemAABBType(bbox))
            : end;

    if (pivot == end)
    {
        NodeType& node = tree.m_nodes[node_index];
        node.set_item_count(end - begin);
        node.set_item_index(begin);
        return;
    }

    assert(begin < pivot && pivot < end);

    const AABBType left_bbox(partitioner.compute_bbox(begin, pivot));
    const AABBType right_bbox(partitioner.compute_bbox(pivot, end));

    const std::size_t child_index = tree.m_nodes.size();

    NodeType& node = tree.m_nodes[node_index];
    node.make_interior();
    node.set_child_node_index(child_index);
    node.set_left_bbox(left_bbox);
    node.set_right_bbox(right_bbox);

    // The reference to the node is not used past this point: appending may move it.
    tree.m_nodes.push_back(NodeType());
    tree.m_nodes.push_back(NodeType());

    subdivide_recurse(tree, partitioner, child_index, begin, pivot, left_bbox, depth + 1);
    subdivide_recurse(tree, partitioner, child_index + 1, pivot, end, right_bbox, depth + 1);
}

}   // namespace bvh
}   // namespace foundation
