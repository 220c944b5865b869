/*
 * Walks a k-d tree once, inside the constructor, and leaves the results as entries of the
 * Statistics base class. The recursion fills a leaf counter and two populations, so it has to
 * finish before the entries that use them are inserted. The number of interior nodes is derived
 * afterwards from the size of the node array.
 */
#pragma once

#include "foundation/math/population.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace foundation {
namespace knn {

//
// Statistics of a built k-d tree: points, memory size, node counts and the depths and
// sizes of its leaves. The tree must have at least its root node.
//

template <typename Tree>
class TreeStatistics
  : public Statistics
{
  public:
    explicit TreeStatistics(const Tree& tree);

  private:
    using NodeType = typename Tree::NodeType;

    std::uint64_t               m_leaf_count;
    Population<std::uint64_t>   m_leaf_depth;
    Population<std::uint64_t>   m_leaf_size;

    void collect_stats_recurse(const Tree& tree, const NodeType& node, const std::size_t depth);
};


//
// TreeStatistics class implementation.
//

template <typename Tree>
TreeStatistics<Tree>::TreeStatistics(const Tree& tree)
  : m_leaf_count(0)
{
    // The root counts as depth 1, so a tree made of a single leaf reports a leaf depth of 1, not
    // 0.
    collect_stats_recurse(tree, tree.m_nodes.front(), 1);

    // A node is either interior or a leaf, so subtracting the leaves gives the interior count: 5
    // nodes with 3 leaves leave 2.
    const std::uint64_t node_count = tree.m_nodes.size();

    insert<std::uint64_t>("points", tree.m_points.size());
    insert_size("size", tree.get_memory_size(), 1);
    insert<std::string>(
        "nodes",
        "total " + pretty_uint(node_count) +
        "  interior " + pretty_uint(node_count - m_leaf_count) +
        "  leaves " + pretty_uint(m_leaf_count));
    insert("leaf depth", m_leaf_depth, 1);
    insert("leaf size", m_leaf_size, 1);
}

template <typename Tree>
void TreeStatistics<Tree>::collect_stats_recurse(const Tree& tree, const NodeType& node, const std::size_t depth)
{
    if (node.is_interior())
    {
        const std::size_t child_index = node.get_child_node_index();
        collect_stats_recurse(tree, tree.m_nodes[child_index], depth + 1);
        collect_stats_recurse(tree, tree.m_nodes[child_index + 1], depth + 1);
    }
    else
    {
        ++m_leaf_count;
        m_leaf_depth.insert(depth);
        m_leaf_size.insert(node.get_point_count());
    }
}

}   // namespace knn
}   // namespace foundation
