#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/stopwatch.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace foundation {
namespace voxel {

//
// A binary space-partitioning tree of axis-aligned voxels, built once by a Builder from
// the boxes of what it voxelises, then read-only: any number of threads may trace it at
// once. Leaves are solid or empty. The depth of the tree is at most MaxDepth levels (the
// root is level 1), which bounds the traversal stack.
//

// Two 32-bit fields: the split position of an interior node, and its info word (bits
// 0-1: split axis, or 3 for a leaf; bits 2-30: index of the first child, the second
// being the next node; bit 31: solid flag of a leaf).
template <typename T>
class Node
{
  public:
    // An empty leaf with every child-index bit set.
    Node()
      : m_split(T(0.0))
      , m_info(0x7fffffffu)
    {
    }

    bool is_leaf() const                { return (m_info & 3u) == 3u; }
    bool is_interior() const            { return !is_leaf(); }
    bool is_solid() const               { return (m_info & 0x80000000u) != 0; }
    std::size_t get_split_dim() const   { return m_info & 3u; }
    std::size_t get_child_index() const { return (m_info >> 2) & 0x1fffffffu; }
    T get_split_value() const           { return m_split; }
    std::uint32_t get_info() const      { return m_info; }

    void set_solid()                    { m_info |= 0x80000000u; }

    // Keeps the solid bit.
    void make_interior(const std::size_t dim, const std::size_t child_index, const T split)
    {
        assert(dim < 3);
        m_info = (m_info & 0x80000000u) | (static_cast<std::uint32_t>(child_index) << 2) | static_cast<std::uint32_t>(dim);
        m_split = split;
    }

    // A solid leaf; the child index bits stay.
    void make_solid_leaf()
    {
        m_info |= 0x80000000u | 3u;
    }

  private:
    T               m_split;
    std::uint32_t   m_info;
};

template <typename T, std::size_t N>
class Tree
{
  public:
    using NodeType = Node<T>;
    using AABBType = AABB<T, N>;

    static constexpr std::size_t MaxDepth = 64;

    AABBType                m_bbox;
    std::vector<NodeType>   m_nodes;
    T                       m_max_diag;

    Tree()
      : m_bbox(AABBType::invalid())
      , m_max_diag(T(0.0))
    {
    }

    std::size_t get_memory_size() const
    {
        return sizeof(*this) + m_nodes.capacity() * sizeof(NodeType);
    }

    // The bounding box, the node count (64 bits) and every node's info word and split,
    // little-endian. False when the file cannot be opened.
    bool dump_tree_to_disk(const char* filename) const
    {
        BufferedFile file(filename, BufferedFile::Binary, BufferedFile::Write, 32 * 1024);
        if (!file.is_open())
            return false;

        for (std::size_t i = 0; i < N; ++i)
            file.write(m_bbox.min[i]);
        for (std::size_t i = 0; i < N; ++i)
            file.write(m_bbox.max[i]);

        file.write(static_cast<std::uint64_t>(m_nodes.size()));

        for (const NodeType& node : m_nodes)
        {
            file.write(node.get_info());
            file.write(node.get_split_value());
        }

        return true;
    }

    // Calls visitor(node index, node box) for every node, lower child first.
    template <typename Visitor>
    void visit(Visitor& visitor) const
    {
        if (!m_nodes.empty())
            visit_recurse(visitor, 0, m_bbox);
    }

    // The child boxes of a box split along dim at split.
    static void split_box(const AABBType& box, const std::size_t dim, const T split, AABBType& lower, AABBType& upper)
    {
        lower = box;
        upper = box;
        lower.max[dim] = split;
        upper.min[dim] = split;
    }

  private:
    template <typename Visitor>
    bool visit_recurse(Visitor& visitor, const std::size_t index, const AABBType& box) const
    {
        const NodeType& node = m_nodes[index];

        if (!visitor(index, box))
            return false;

        if (node.is_interior())
        {
            AABBType lower, upper;
            split_box(box, node.get_split_dim(), node.get_split_value(), lower, upper);
            const std::size_t child = node.get_child_index();
            return visit_recurse(visitor, child, lower) && visit_recurse(visitor, child + 1, upper);
        }

        return true;
    }
};

//
// Voxelises boxes into a tree: every finest voxel (no extent above the maximum voxel
// extent) that a pushed box touches becomes solid. Nodes at the tree's maximum depth are
// finest whatever their extent. The build time is measured from construction.
//

template <typename TreeType, typename Timer>
class Builder
{
  public:
    using ValueType = decltype(TreeType::m_max_diag);
    using AABBType = typename TreeType::AABBType;
    using NodeType = typename TreeType::NodeType;

    Builder(TreeType& tree, const AABBType& bbox, const ValueType max_voxel_extent)
      : m_tree(tree)
      , m_max_voxel_extent(max_voxel_extent)
      , m_stopwatch(0)
    {
        m_stopwatch.start();

        m_tree.m_bbox = bbox;
        m_tree.m_nodes.clear();
        m_tree.m_nodes.push_back(NodeType());
        m_tree.m_max_diag = ValueType(0.0);
    }

    void insert(const AABBType& bbox)
    {
        push_recurse(bbox, 0, m_tree.m_bbox, 1);
    }

    // Merges subtrees whose two halves are solid and finds the largest solid leaf.
    void complete()
    {
        trim_recurse(0);
        ValueType max_square_diag(0.0);
        compute_max_diagonal_recurse(0, m_tree.m_bbox, max_square_diag);
        m_tree.m_max_diag = std::sqrt(max_square_diag);
        m_stopwatch.measure();
    }

    double get_build_time() const
    {
        return m_stopwatch.get_seconds();
    }

  private:
    TreeType&               m_tree;
    const ValueType         m_max_voxel_extent;
    Stopwatch<Timer>        m_stopwatch;

    static bool overlap(const AABBType& a, const AABBType& b)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            if (a.max[i] < b.min[i] || b.max[i] < a.min[i])
                return false;
        }

        return true;
    }

    void push_recurse(const AABBType& bbox, const std::size_t index, const AABBType& node_bbox, const std::size_t depth)
    {
        const auto extent = node_bbox.extent();
        const std::size_t dim =
            extent[2] > extent[0] && extent[2] > extent[1] ? 2 :
            extent[1] > extent[0] ? 1 : 0;

        // Without the depth bound, a box at the scale of a float's precision would
        // split until the traversal stack overflowed.
        if (!(extent[dim] > m_max_voxel_extent) || depth == TreeType::MaxDepth)
        {
            m_tree.m_nodes[index].set_solid();
            return;
        }

        const ValueType split = (node_bbox.min[dim] + node_bbox.max[dim]) * ValueType(0.5);

        if (m_tree.m_nodes[index].is_leaf())
        {
            const std::size_t child_index = m_tree.m_nodes.size();
            m_tree.m_nodes.push_back(NodeType());
            m_tree.m_nodes.push_back(NodeType());
            m_tree.m_nodes[index].make_interior(dim, child_index, split);
        }

        const std::size_t child_index = m_tree.m_nodes[index].get_child_index();

        AABBType lower, upper;
        TreeType::split_box(node_bbox, dim, split, lower, upper);

        if (overlap(lower, bbox))
            push_recurse(bbox, child_index, lower, depth + 1);
        if (overlap(upper, bbox))
            push_recurse(bbox, child_index + 1, upper, depth + 1);
    }

    bool trim_recurse(const std::size_t index)
    {
        NodeType& node = m_tree.m_nodes[index];

        if (node.is_leaf())
            return node.is_solid();

        const std::size_t child_index = node.get_child_index();

        if (trim_recurse(child_index) && trim_recurse(child_index + 1))
        {
            m_tree.m_nodes[index].make_solid_leaf();
            return true;
        }

        return false;
    }

    void compute_max_diagonal_recurse(const std::size_t index, const AABBType& bbox, ValueType& max_square_diag) const
    {
        const NodeType& node = m_tree.m_nodes[index];

        if (node.is_leaf())
        {
            if (node.is_solid())
            {
                const ValueType d = bbox.square_diameter();
                if (max_square_diag < d)
                    max_square_diag = d;
            }
            return;
        }

        AABBType lower, upper;
        TreeType::split_box(bbox, node.get_split_dim(), node.get_split_value(), lower, upper);
        compute_max_diagonal_recurse(node.get_child_index(), lower, max_square_diag);
        compute_max_diagonal_recurse(node.get_child_index() + 1, upper, max_square_diag);
    }
};

//
// Leaf counts, empty space and leaf depths of a tree (the root at depth 1).
//

template <typename TreeType>
class TreeStatistics
{
  public:
    std::size_t     m_leaf_count = 0;
    std::size_t     m_empty_leaf_count = 0;
    double          m_empty_volume = 0.0;
    std::size_t     m_min_depth = 0;
    std::size_t     m_max_depth = 0;
    double          m_mean_depth = 0.0;
    double          m_depth_m2 = 0.0;

    explicit TreeStatistics(const TreeType& tree)
    {
        if (!tree.m_nodes.empty())
            collect(tree, 0, tree.m_bbox, 1);
    }

    double get_depth_dev() const
    {
        return m_leaf_count > 0 ? std::sqrt(m_depth_m2 / m_leaf_count) : 0.0;
    }

  private:
    void collect(const TreeType& tree, const std::size_t index, const typename TreeType::AABBType& bbox, const std::size_t depth)
    {
        const typename TreeType::NodeType& node = tree.m_nodes[index];

        if (node.is_leaf())
        {
            ++m_leaf_count;

            if (!node.is_solid())
            {
                ++m_empty_leaf_count;
                if (bbox.is_valid())
                    m_empty_volume += static_cast<double>(bbox.volume());
            }

            if (m_leaf_count == 1 || depth < m_min_depth)
                m_min_depth = depth;
            if (depth > m_max_depth)
                m_max_depth = depth;

            const double d = static_cast<double>(depth);
            const double old_mean = m_mean_depth;
            m_mean_depth += (d - old_mean) / static_cast<double>(m_leaf_count);
            m_depth_m2 += (d - m_mean_depth) * (d - old_mean);

            return;
        }

        typename TreeType::AABBType lower, upper;
        TreeType::split_box(bbox, node.get_split_dim(), node.get_split_value(), lower, upper);
        collect(tree, node.get_child_index(), lower, depth + 1);
        collect(tree, node.get_child_index() + 1, upper, depth + 1);
    }
};

//
// Front-to-back traversal of a tree for the first leaf whose solid flag is the one asked
// for. Holds no state: any number of threads may trace one tree at once.
//

template <typename TreeType>
class Intersector
{
  public:
    explicit Intersector(const TreeType& tree)
      : m_tree(tree)
    {
    }

    // The ray's interval clipped to the tree box by the slab method; false on a miss.
    bool clip(const Ray<double, 3>& ray, double& t_near, double& t_far) const
    {
        t_near = ray.m_tmin;
        t_far = ray.m_tmax;

        for (std::size_t i = 0; i < 3; ++i)
        {
            const double rcp = 1.0 / ray.m_dir[i];
            const double lo = static_cast<double>(m_tree.m_bbox.min[i]);
            const double hi = static_cast<double>(m_tree.m_bbox.max[i]);
            const double t0 = ((rcp >= 0.0 ? lo : hi) - ray.m_org[i]) * rcp;
            const double t1 = ((rcp >= 0.0 ? hi : lo) - ray.m_org[i]) * rcp;
            if (t0 > t_near) t_near = t0;
            if (t1 < t_far) t_far = t1;
        }

        return !(t_far < ray.m_tmin || ray.m_tmax <= t_near || t_far < t_near);
    }

    bool trace(const Ray<double, 3>& ray, const bool solid, double& distance) const
    {
        double t_near, t_far;
        if (!clip(ray, t_near, t_far))
            return false;

        struct Entry
        {
            std::size_t m_node;
            double      m_t_far;
        };

        // The builder bounds the depth, so at most one entry per level above the leaves.
        Entry stack[TreeType::MaxDepth];
        std::size_t stack_size = 0;

        std::size_t index = 0;

        while (true)
        {
            const typename TreeType::NodeType& node = m_tree.m_nodes[index];

            if (node.is_interior())
            {
                const std::size_t dim = node.get_split_dim();
                const double rcp = 1.0 / ray.m_dir[dim];
                const double t_split = (static_cast<double>(node.get_split_value()) - ray.m_org[dim]) * rcp;
                const std::size_t near_child = node.get_child_index() + (rcp >= 0.0 ? 0 : 1);
                const std::size_t far_child = node.get_child_index() + (rcp >= 0.0 ? 1 : 0);

                if (t_near > t_split)
                    index = far_child;
                else
                {
                    if (t_far > t_split)
                    {
                        assert(stack_size < TreeType::MaxDepth);
                        stack[stack_size++] = Entry{ far_child, t_far };
                        t_far = t_split;
                    }

                    index = near_child;
                }

                continue;
            }

            if (node.is_solid() == solid)
            {
                distance = t_near;
                return true;
            }

            if (stack_size == 0)
                break;

            const Entry& entry = stack[--stack_size];
            t_near = t_far;
            t_far = entry.m_t_far;
            index = entry.m_node;
        }

        if (solid)
            return false;

        // No empty leaf along the ray: the clipped interval's start, when it has length.
        if (clip(ray, t_near, t_far) && t_far > t_near)
        {
            distance = t_near;
            return true;
        }

        return false;
    }

  private:
    const TreeType& m_tree;
};

}   // namespace voxel
}   // namespace foundation
