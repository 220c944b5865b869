#pragma once

#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace foundation {
namespace knn {

//
// Node of a k-d tree: an interior node splits its range of points by a plane orthogonal
// to one axis; a leaf holds the points of its range. Both carry their range, so a
// subtree is scanned as one run of points. The two children of an interior node are
// adjacent in the node array. A node is created zero-filled, as a leaf of no point.
//

template <typename T>
class Node
{
  public:
    using ValueType = T;

    // Interior nodes address their first child in 29 bits.
    static constexpr std::uint32_t MaxChildNodeIndex = (1u << 29) - 1;

    Node()
      : m_split_abs(T(0))
      , m_info(0)
      , m_point_index(0)
      , m_point_count(0)
    {
    }

    void make_leaf(const std::uint32_t point_index, const std::uint32_t point_count)
    {
        m_info = 0;
        m_point_index = point_index;
        m_point_count = point_count;
    }

    void make_interior(
        const std::uint32_t split_dim,
        const T             split_abs,
        const std::uint32_t child_node_index,
        const std::uint32_t point_index,
        const std::uint32_t point_count)
    {
        m_split_abs = split_abs;
        m_info = InteriorFlag | (child_node_index << 2) | split_dim;
        m_point_index = point_index;
        m_point_count = point_count;
    }

    bool is_leaf() const                        { return (m_info & InteriorFlag) == 0; }
    bool is_interior() const                    { return (m_info & InteriorFlag) != 0; }

    std::uint32_t get_point_index() const       { return m_point_index; }
    std::uint32_t get_point_count() const       { return m_point_count; }

    // Interior nodes only.
    std::uint32_t get_split_dim() const         { return m_info & 3u; }
    std::uint32_t get_child_node_index() const  { return (m_info & ~InteriorFlag) >> 2; }
    T get_split_abs() const                     { return m_split_abs; }

  private:
    static constexpr std::uint32_t InteriorFlag = 0x80000000u;

    T               m_split_abs;
    std::uint32_t   m_info;
    std::uint32_t   m_point_index;
    std::uint32_t   m_point_count;
};


//
// k-d tree over points, one point per leaf, built once by a Builder and then only read
// (any number of threads may query it at once). After the build m_points is in tree
// order, so that every node's points form one contiguous run; m_indices maps each
// position of m_points back to the point's position in the builder's input.
//

template <typename T, std::size_t N>
class Tree
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    using NodeType = Node<T>;
    static constexpr std::size_t Dimension = N;

    // A tree over n points has 2n - 1 nodes, and child indices have 29 bits.
    static constexpr std::size_t MaxPointCount = std::size_t(1) << 28;

    std::vector<VectorType>     m_points;
    std::vector<std::uint64_t>  m_indices;
    std::vector<NodeType>       m_nodes;    // node 0 is the root

    bool empty() const
    {
        return m_points.empty();
    }

    // The tree object and the reserved capacity of its arrays, in bytes.
    std::size_t get_memory_size() const
    {
        return
            sizeof(*this) +
            m_points.capacity() * sizeof(VectorType) +
            m_indices.capacity() * sizeof(std::uint64_t) +
            m_nodes.capacity() * sizeof(NodeType);
    }
};

using Tree3f = Tree<float, 3>;
using Tree3d = Tree<double, 3>;

}   // namespace knn
}   // namespace foundation
