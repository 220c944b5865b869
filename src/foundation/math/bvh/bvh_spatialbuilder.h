#pragma once

#include "foundation/math/bvh/bvh_node.h"
#include "foundation/utility/stopwatch.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace foundation {
namespace bvh {

//
// Top-down builder of a spatial-split hierarchy: the partitioner splits the references
// of a node (its LeafType) into two child leaves, one item possibly referenced by both.
// Children of one node are adjacent and the left subtree is built before the right one.
// Once the tree is built, the partitioner's item ordering receives the references of
// every leaf, leaf by leaf in node order, and each leaf node its position there.
//
// Nodes at MaxTreeDepth are leaves whatever the partitioner would do. A build runs on
// one thread; memory exhaustion propagates.
//

template <typename Tree, typename Partitioner>
class SpatialBuilder
{
  public:
    using NodeType = typename Tree::NodeType;
    using AABBType = typename NodeType::AABBType;
    using LeafType = typename Partitioner::LeafType;

    template <typename Timer>
    void build(
        Tree&                       tree,
        Partitioner&                partitioner,
        std::unique_ptr<LeafType>   root_leaf,
        const AABBType&             root_bbox);

    // Duration of the last build, in seconds; 0 before the first one.
    double get_build_time() const
    {
        return m_build_time;
    }

  private:
    using LeafVector = std::vector<std::unique_ptr<LeafType>>;

    double m_build_time = 0.0;

    void subdivide_recurse(
        Tree&                       tree,
        Partitioner&                partitioner,
        LeafVector&                 pending_leaves,
        std::unique_ptr<LeafType>   leaf,
        const AABBType&             bbox,
        const std::size_t           node_index,
        const std::size_t           depth);
};


//
// SpatialBuilder class implementation.
//

template <typename Tree, typename Partitioner>
template <typename Timer>
void SpatialBuilder<Tree, Partitioner>::build(
    Tree&                           tree,
    Partitioner&                    partitioner,
    std::unique_ptr<LeafType>       root_leaf,
    const AABBType&                 root_bbox)
{
    Stopwatch<Timer> stopwatch;
    stopwatch.start();

    tree.m_nodes.clear();
    tree.m_nodes.push_back(NodeType());

    LeafVector pending_leaves;
    subdivide_recurse(tree, partitioner, pending_leaves, std::move(root_leaf), root_bbox, 0, 0);

    auto& ordering = partitioner.get_item_ordering();

    for (NodeType& node : tree.m_nodes)
    {
        if (node.is_interior())
            continue;

        std::unique_ptr<LeafType> leaf(std::move(pending_leaves[node.get_item_index()]));
        node.set_item_index(ordering.size());
        ordering.insert(ordering.end(), leaf->m_indices[0].begin(), leaf->m_indices[0].end());
    }

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename Tree, typename Partitioner>
void SpatialBuilder<Tree, Partitioner>::subdivide_recurse(
    Tree&                           tree,
    Partitioner&                    partitioner,
    LeafVector&                     pending_leaves,
    std::unique_ptr<LeafType>       leaf,
    const AABBType&                 bbox,
    const std::size_t               node_index,
    const std::size_t               depth)
{
    std::unique_ptr<LeafType> left_leaf(new LeafType());
    std::unique_ptr<LeafType> right_leaf(new LeafType());
    AABBType left_bbox, right_bbox;

    if (depth < MaxTreeDepth &&
        partitioner.split(*leaf, bbox, *left_leaf, left_bbox, *right_leaf, right_bbox))
    {
        leaf.reset();

        const std::size_t child_index = tree.m_nodes.size();

        NodeType& node = tree.m_nodes[node_index];
        node.make_interior();
        node.set_child_node_index(child_index);
        node.set_left_bbox(left_bbox);
        node.set_right_bbox(right_bbox);

        // The reference to the node is not used past this point: appending may move it.
        tree.m_nodes.push_back(NodeType());
        tree.m_nodes.push_back(NodeType());

        subdivide_recurse(tree, partitioner, pending_leaves, std::move(left_leaf), left_bbox, child_index, depth + 1);
        subdivide_recurse(tree, partitioner, pending_leaves, std::move(right_leaf), right_bbox, child_index + 1, depth + 1);
    }
    else
    {
        NodeType& node = tree.m_nodes[node_index];
        node.set_item_count(leaf->size());
        node.set_item_index(pending_leaves.size());
        pending_leaves.push_back(std::move(leaf));
    }
}

}   // namespace bvh
}   // namespace foundation
