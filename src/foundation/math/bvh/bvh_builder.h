#pragma once

#include "foundation/math/bvh/bvh_node.h"
#include "foundation/platform/system.h"
#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <vector>

namespace foundation {
namespace bvh {

//
// Top-down builder of a bounding volume hierarchy over the items of a partitioner,
// which decides at every node whether and where to split the node's range of items.
// The node array holds the root first, siblings side by side, and the whole subtree of
// a left child before anything below its right sibling. Child boxes are the exact
// unions of their items' boxes, computed in the item precision and widened to the
// node precision; the partitioner gives each node's box as it partitions the node, so
// that no pass over the items computes them apart.
//
// Nodes at MaxTreeDepth are leaves whatever the partitioner would do, so that chains of
// unbalanced splits never make a tree deeper than its traversal can follow.
//
// The build on a loop's threads gives the same tree, to the bit, whatever the thread
// count: the nodes of many items are split one after the other, each with all the
// threads (the partitioner's forms that take a loop), then the subtrees below them are
// built at once, one per thread at a time, each into nodes of its own, and the
// subtrees' nodes are finally laid out as the serial build lays them out. The
// partitioner must allow disjoint ranges to be split at once.
//
// Memory exhaustion propagates and leaves the node array in an unspecified state.
//

template <typename Tree, typename Partitioner>
class Builder
{
  public:
    using NodeType = typename Tree::NodeType;
    using AABBType = typename NodeType::AABBType;
    using ItemAABBType = typename Partitioner::AABBType;

    // Rebuilds the tree's nodes over the partitioner's first size items, on the calling
    // thread. The maximum leaf size only sizes the node reservation; 0 is taken as 1.
    template <typename Timer>
    void build(
        Tree&               tree,
        Partitioner&        partitioner,
        const std::size_t   size,
        const std::size_t   max_leaf_size);

    // The same, on the loop's threads.
    template <typename Timer>
    void build(
        Tree&               tree,
        Partitioner&        partitioner,
        const std::size_t   size,
        const std::size_t   max_leaf_size,
        ParallelLoop&       loop);

    // Duration of the last build, in seconds; 0 before the first one.
    double get_build_time() const
    {
        return m_build_time;
    }

  private:
    double m_build_time = 0.0;

    // A subtree left to a thread of the parallel build: its range and its depth, then
    // its box and its nodes, its root first, laid out as in the serial build.
    struct Subtree
    {
        std::size_t             m_begin;
        std::size_t             m_end;
        std::size_t             m_depth;
        ItemAABBType            m_bbox;
        std::vector<NodeType>   m_nodes;
        std::size_t             m_root_index;
        std::size_t             m_first_index;
    };

    // A node of the top of the tree in the parallel build: an interior node over two
    // children of the top, with its box, or a subtree.
    struct TopNode
    {
        ItemAABBType    m_bbox;
        std::size_t     m_children[2];
        std::size_t     m_subtree;
    };

    static constexpr std::size_t NoSubtree = ~std::size_t(0);

    // Builds the node over [begin, end) and its subtree; returns the node's box.
    template <typename NodeVector>
    static ItemAABBType subdivide_recurse(
        NodeVector&         nodes,
        Partitioner&        partitioner,
        const std::size_t   node_index,
        const std::size_t   begin,
        const std::size_t   end,
        const std::size_t   depth);

    // Splits the nodes of more than grain items with all threads; returns the top node.
    static std::size_t split_top(
        std::vector<TopNode>&   top,
        std::vector<Subtree>&   subtrees,
        Partitioner&            partitioner,
        ParallelLoop&           loop,
        const std::size_t       grain,
        const std::size_t       begin,
        const std::size_t       end,
        const std::size_t       depth);

    // Places the top node at the tree's node index as the serial build would: writes the
    // interior nodes of the top and gives each subtree the indices of its root and of
    // its other nodes. node_count is the number of nodes placed so far.
    static void lay_out(
        Tree&                       tree,
        const std::vector<TopNode>& top,
        std::vector<Subtree>&       subtrees,
        const std::size_t           top_index,
        const std::size_t           node_index,
        std::size_t&                node_count);

    // Copies the subtrees' nodes to where lay_out() placed them and frees their own.
    static void copy_subtrees(Tree& tree, std::vector<Subtree>& subtrees, ParallelLoop& loop);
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

    subdivide_recurse(tree.m_nodes, partitioner, 0, 0, size, 0);

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename Tree, typename Partitioner>
template <typename Timer>
void Builder<Tree, Partitioner>::build(
    Tree&                   tree,
    Partitioner&            partitioner,
    const std::size_t       size,
    const std::size_t       max_leaf_size,
    ParallelLoop&           loop)
{
    const std::size_t thread_count = loop.get_thread_count();

    if (thread_count <= 1)
    {
        build<Timer>(tree, partitioner, size, max_leaf_size);
        return;
    }

    Stopwatch<Timer> stopwatch;
    stopwatch.start();

    // Subtrees of a few times fewer items than a thread's share keep the threads busy
    // until the end.
    const std::size_t grain = std::max<std::size_t>(size / (4 * thread_count), 4096);

    std::vector<TopNode> top;
    std::vector<Subtree> subtrees;
    const std::size_t root = split_top(top, subtrees, partitioner, loop, grain, 0, size, 0);

    // The largest subtrees first.
    std::vector<std::size_t> order(subtrees.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&subtrees](const std::size_t lhs, const std::size_t rhs)
    {
        const std::size_t lhs_size = subtrees[lhs].m_end - subtrees[lhs].m_begin;
        const std::size_t rhs_size = subtrees[rhs].m_end - subtrees[rhs].m_begin;
        return lhs_size > rhs_size || (lhs_size == rhs_size && lhs < rhs);
    });

    loop.run(order.size(), [&](const std::size_t i)
    {
        // A subtree of n items has at most 2 n - 1 nodes; the pages not written to take
        // no memory.
        Subtree& subtree = subtrees[order[i]];
        subtree.m_nodes.reserve(2 * (subtree.m_end - subtree.m_begin));
        subtree.m_nodes.push_back(NodeType());
        subtree.m_bbox =
            subdivide_recurse(subtree.m_nodes, partitioner, 0, subtree.m_begin, subtree.m_end, subtree.m_depth);
    });

    std::size_t node_count = 1 + 2 * (top.size() - subtrees.size());
    for (const Subtree& subtree : subtrees)
        node_count += subtree.m_nodes.size() - 1;

    // An allocator that leaves the nodes of resize() unwritten spares the array a pass of
    // its own: its fresh pages are mapped as the subtrees are copied.
    tree.m_nodes.clear();
    tree.m_nodes.resize(node_count);
    std::size_t placed = 1;
    lay_out(tree, top, subtrees, root, 0, placed);
    assert(placed == node_count);

    // The subtrees' builds leave freed memory in the threads' heaps.
    System::release_free_heap_memory();
    copy_subtrees(tree, subtrees, loop);

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename Tree, typename Partitioner>
template <typename NodeVector>
typename Builder<Tree, Partitioner>::ItemAABBType Builder<Tree, Partitioner>::subdivide_recurse(
    NodeVector&             nodes,
    Partitioner&            partitioner,
    const std::size_t       node_index,
    const std::size_t       begin,
    const std::size_t       end,
    const std::size_t       depth)
{
    assert(begin <= end);

    ItemAABBType bbox;
    std::size_t pivot = end;

    if (end - begin >= 2 && depth < MaxTreeDepth)
        pivot = partitioner.partition(begin, end, bbox);
    else bbox = partitioner.compute_bbox(begin, end);

    if (pivot == end)
    {
        NodeType& node = nodes[node_index];
        node.set_item_count(end - begin);
        node.set_item_index(begin);
        return bbox;
    }

    assert(begin < pivot && pivot < end);

    const std::size_t child_index = nodes.size();

    // Appending may move the nodes: they are referred to by index.
    nodes.push_back(NodeType());
    nodes.push_back(NodeType());

    const ItemAABBType left_bbox = subdivide_recurse(nodes, partitioner, child_index, begin, pivot, depth + 1);
    const ItemAABBType right_bbox = subdivide_recurse(nodes, partitioner, child_index + 1, pivot, end, depth + 1);

    NodeType& node = nodes[node_index];
    node.make_interior();
    node.set_child_node_index(child_index);
    node.set_left_bbox(AABBType(left_bbox));
    node.set_right_bbox(AABBType(right_bbox));

    return bbox;
}

template <typename Tree, typename Partitioner>
std::size_t Builder<Tree, Partitioner>::split_top(
    std::vector<TopNode>&   top,
    std::vector<Subtree>&   subtrees,
    Partitioner&            partitioner,
    ParallelLoop&           loop,
    const std::size_t       grain,
    const std::size_t       begin,
    const std::size_t       end,
    const std::size_t       depth)
{
    const std::size_t index = top.size();
    top.push_back(TopNode{ ItemAABBType(), { 0, 0 }, NoSubtree });

    // A node of fewer items, or one that is not split, goes to a thread as a whole.
    ItemAABBType bbox;
    const std::size_t pivot =
        end - begin > grain && depth < MaxTreeDepth
            ? partitioner.partition(begin, end, bbox, loop)
            : end;

    if (pivot == end)
    {
        top[index].m_subtree = subtrees.size();
        subtrees.push_back(Subtree{ begin, end, depth, ItemAABBType(), std::vector<NodeType>(), 0, 0 });
        return index;
    }

    top[index].m_bbox = bbox;

    const std::size_t left = split_top(top, subtrees, partitioner, loop, grain, begin, pivot, depth + 1);
    const std::size_t right = split_top(top, subtrees, partitioner, loop, grain, pivot, end, depth + 1);
    top[index].m_children[0] = left;
    top[index].m_children[1] = right;

    return index;
}

template <typename Tree, typename Partitioner>
void Builder<Tree, Partitioner>::lay_out(
    Tree&                       tree,
    const std::vector<TopNode>& top,
    std::vector<Subtree>&       subtrees,
    const std::size_t           top_index,
    const std::size_t           node_index,
    std::size_t&                node_count)
{
    const TopNode& top_node = top[top_index];

    if (top_node.m_subtree != NoSubtree)
    {
        // The subtree's root goes where its parent put it, the rest after the nodes so far.
        Subtree& subtree = subtrees[top_node.m_subtree];
        subtree.m_root_index = node_index;
        subtree.m_first_index = node_count;
        node_count += subtree.m_nodes.size() - 1;
        return;
    }

    // The boxes of subtrees are known once they are built.
    const auto bbox_of = [&top, &subtrees](const std::size_t index)
    {
        return top[index].m_subtree != NoSubtree ? subtrees[top[index].m_subtree].m_bbox : top[index].m_bbox;
    };

    // Value-initialized, as the serial build's nodes are.
    const std::size_t child_index = node_count;
    NodeType node = NodeType();
    node.make_interior();
    node.set_child_node_index(child_index);
    node.set_left_bbox(AABBType(bbox_of(top_node.m_children[0])));
    node.set_right_bbox(AABBType(bbox_of(top_node.m_children[1])));
    tree.m_nodes[node_index] = node;
    node_count += 2;

    lay_out(tree, top, subtrees, top_node.m_children[0], child_index, node_count);
    lay_out(tree, top, subtrees, top_node.m_children[1], child_index + 1, node_count);
}

template <typename Tree, typename Partitioner>
void Builder<Tree, Partitioner>::copy_subtrees(Tree& tree, std::vector<Subtree>& subtrees, ParallelLoop& loop)
{
    // Small blocks, so that the threads share the page faults of even a small subtree.
    // The blocks of every subtree, in order, make one loop, which the threads take in
    // order: the subtrees are copied one after the other by all of them, with no wait
    // between two subtrees. Subtree s has the blocks from first_blocks[s] on.
    const std::size_t NodesPerBlock = 2048;
    std::vector<std::size_t> first_blocks(subtrees.size() + 1, 0);
    std::vector<std::atomic<std::size_t>> blocks_left(subtrees.size());

    for (std::size_t s = 0; s < subtrees.size(); ++s)
    {
        const std::size_t block_count = (subtrees[s].m_nodes.size() + NodesPerBlock - 1) / NodesPerBlock;
        first_blocks[s + 1] = first_blocks[s] + block_count;
        blocks_left[s].store(block_count, std::memory_order_relaxed);
    }

    loop.run(first_blocks.back(), [&](const std::size_t block)
    {
        // Every subtree has a block at least, its root's.
        const std::size_t s =
            static_cast<std::size_t>(std::upper_bound(first_blocks.begin(), first_blocks.end(), block) - first_blocks.begin()) - 1;
        Subtree& subtree = subtrees[s];

        // Local node j > 0 becomes node first + j - 1.
        const std::vector<NodeType>& nodes = subtree.m_nodes;
        const std::size_t root_index = subtree.m_root_index;
        const std::size_t offset = subtree.m_first_index - 1;
        const std::size_t begin = (block - first_blocks[s]) * NodesPerBlock;
        const std::size_t end = std::min(nodes.size(), begin + NodesPerBlock);

        for (std::size_t j = begin; j < end; ++j)
        {
            NodeType& copied = tree.m_nodes[j > 0 ? offset + j : root_index];
            copied = nodes[j];
            if (copied.is_interior())
                copied.set_child_node_index(copied.get_child_node_index() + offset);
        }

        // Freed, a subtree's pages would stay in its thread's heap. The pages that lie
        // within the block go back to the system as soon as it is copied, so that hardly
        // any node is held twice, and those it shares with its neighbours once the
        // subtree's last block is copied, by the thread that copied it.
        System::release_pages(nodes.data() + begin, (end - begin) * sizeof(NodeType));
        if (blocks_left[s].fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            System::release_pages(nodes.data(), nodes.size() * sizeof(NodeType));
            std::vector<NodeType>().swap(subtree.m_nodes);
        }
    });
}

}   // namespace bvh
}   // namespace foundation
