#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/bsp/bspnode.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace foundation {
namespace bsp {

//
// BSP tree over leaves of items in N dimensions, filled by a Builder and walked by an
// Intersector. The tree owns its leaves; a leaf node's leaf index is a position in
// m_leaves. Node 0 is the root.
//

template <typename T, std::size_t N, typename Leaf>
class Tree
{
  public:
    using ValueType = T;
    using LeafType = Leaf;
    using NodeType = Node<T>;
    using AABBType = AABB<T, N>;
    static constexpr std::size_t Dimension = N;

    AABBType                            m_bbox;
    std::vector<NodeType>               m_nodes;
    std::vector<std::unique_ptr<Leaf>>  m_leaves;

    Tree()
      : m_bbox(AABBType::invalid())
    {
    }

    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void clear()
    {
        m_bbox.invalidate();
        m_nodes.clear();
        m_leaves.clear();
    }
};

// What the builder knows of a leaf: its box and its depth (0 for the root).
template <typename T, std::size_t N>
class LeafInfo
{
  public:
    using AABBType = AABB<T, N>;

    AABBType        m_bbox;
    std::size_t     m_depth;

    LeafInfo(const AABBType& bbox, const std::size_t depth)
      : m_bbox(bbox)
      , m_depth(depth)
    {
    }
};

// Leaves deeper than this are never split: a walk then defers at most this many nodes.
constexpr std::size_t MaxTreeDepth = 64;

}   // namespace bsp
}   // namespace foundation
