#pragma once

#include "foundation/math/population.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace foundation {
namespace bvh {

//
// Measures a finished tree for its build report: memory size, node counts, the volume
// of the leaves relative to the root box (capped at 100%), the depths (the root has
// depth 1) and item counts of the leaves, and the overlap of sibling boxes: per axis
// the overlap length over the smaller of the two extents, multiplied over the axes, in
// percent. One recursive pass over the nodes, on the thread that built the tree.
//

template <typename Tree>
class TreeStatistics
{
  public:
    using NodeType = typename Tree::NodeType;
    using AABBType = typename NodeType::AABBType;
    using ValueType = typename AABBType::ValueType;

    // bbox is the root's box, in the precision of the nodes.
    TreeStatistics(const Tree& tree, const AABBType& bbox);

    // Entries "size", "nodes", "leaf volume", "leaf depth", "leaf size", "sibling overlap".
    const Statistics& get_statistics() const
    {
        return m_stats;
    }

  private:
    Statistics                  m_stats;
    double                      m_leaf_volume;
    std::uint64_t               m_leaf_count;
    Population<std::uint64_t>   m_leaf_depth;
    Population<std::uint64_t>   m_leaf_size;
    Population<double>          m_sibling_overlap;

    void collect_stats_recurse(
        const Tree&         tree,
        const NodeType&     node,
        const AABBType&     bbox,
        const std::size_t   depth);

    static ValueType overlap_percentage(const AABBType& left, const AABBType& right);
};


//
// TreeStatistics class implementation.
//

template <typename Tree>
TreeStatistics<Tree>::TreeStatistics(const Tree& tree, const AABBType& bbox)
  : m_leaf_volume(0.0)
  , m_leaf_count(0)
{
    collect_stats_recurse(tree, tree.m_nodes[0], bbox, 1);

    const double tree_volume = bbox.is_valid() ? static_cast<double>(bbox.volume()) : 0.0;
    if (m_leaf_volume > tree_volume)
        m_leaf_volume = tree_volume;

    const std::uint64_t node_count = tree.m_nodes.size();

    m_stats.insert_size("size", tree.get_memory_size(), 1);
    m_stats.insert<std::string>(
        "nodes",
        "total " + pretty_uint(node_count) +
        "  interior " + pretty_uint(node_count - m_leaf_count) +
        "  leaves " + pretty_uint(m_leaf_count));
    m_stats.insert_percent("leaf volume", m_leaf_volume, tree_volume, 1);
    m_stats.insert("leaf depth", m_leaf_depth, 1);
    m_stats.insert("leaf size", m_leaf_size, 1);
    m_stats.insert(
        std::unique_ptr<Statistics::PopulationEntry<double>>(
            new Statistics::PopulationEntry<double>("sibling overlap", "%", m_sibling_overlap, 1)));
}

template <typename Tree>
void TreeStatistics<Tree>::collect_stats_recurse(
    const Tree&             tree,
    const NodeType&         node,
    const AABBType&         bbox,
    const std::size_t       depth)
{
    if (node.is_interior())
    {
        const AABBType left_bbox = node.get_left_bbox();
        const AABBType right_bbox = node.get_right_bbox();

        m_sibling_overlap.insert(static_cast<double>(overlap_percentage(left_bbox, right_bbox)));

        const std::size_t child_index = node.get_child_node_index();
        collect_stats_recurse(tree, tree.m_nodes[child_index], left_bbox, depth + 1);
        collect_stats_recurse(tree, tree.m_nodes[child_index + 1], right_bbox, depth + 1);
    }
    else
    {
        m_leaf_depth.insert(depth);
        m_leaf_size.insert(node.get_item_count());
        ++m_leaf_count;

        if (bbox.is_valid())
            m_leaf_volume += static_cast<double>(bbox.volume());
    }
}

template <typename Tree>
typename TreeStatistics<Tree>::ValueType TreeStatistics<Tree>::overlap_percentage(
    const AABBType&         left,
    const AABBType&         right)
{
    ValueType percentage(100);

    for (std::size_t a = 0; a < AABBType::Dimension; ++a)
    {
        const ValueType lo = left.min[a] > right.min[a] ? left.min[a] : right.min[a];
        const ValueType hi = left.max[a] < right.max[a] ? left.max[a] : right.max[a];
        const ValueType length = hi - lo;

        if (!(length > ValueType(0)))
            return ValueType(0);

        const ValueType left_extent = left.max[a] - left.min[a];
        const ValueType right_extent = right.max[a] - right.min[a];
        percentage *= length / (left_extent < right_extent ? left_extent : right_extent);
    }

    return percentage;
}

}   // namespace bvh
}   // namespace foundation
