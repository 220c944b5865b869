#pragma once

#include "foundation/math/aabb.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace foundation {
namespace bvh {

// Deepest level (the root is at level 0) at which the builders still split a node; a
// node there is a leaf whatever its items. A traversal therefore never keeps more than
// this many nodes pending, one per interior ancestor of the current node.
constexpr std::size_t MaxTreeDepth = 64;


//
// A node of a bounding volume hierarchy, stored by value in the tree's node array.
//
// An interior node holds the index of its left child (the right child is the next node)
// and the boxes of both children, interleaved per axis as (left, right) pairs of the min
// bounds, then of the max bounds: left min x, right min x, left max x, right max x,
// left min y, and so on; this lets the traversal test both children with two-lane loads.
// A node never stores its own box. A leaf holds the number and the position of its
// items in the tree's item ordering, and the children's box area is its user data.
//
// Interior nodes also carry the motion box references of their children: a count of 1
// means that the child's box is the stored one, a count c > 1 that it is interpolated
// between c consecutive boxes of the tree's motion boxes.
//
// A value-initialized node is a leaf without items.
//

template <typename AABB>
class Node
{
  public:
    using AABBType = AABB;
    using ValueType = typename AABBType::ValueType;
    using VectorType = typename AABBType::VectorType;

    static constexpr std::size_t Dimension = AABBType::Dimension;
    static constexpr std::size_t UserDataSize = 4 * Dimension * sizeof(ValueType);

    // The item count of an interior node.
    static constexpr std::uint32_t InteriorMarker = 0xFFFFFFFFu;

    bool is_interior() const
    {
        return m_info == InteriorMarker;
    }

    bool is_leaf() const
    {
        return m_info != InteriorMarker;
    }

    void make_interior()
    {
        m_info = InteriorMarker;
    }

    // Leaves only.
    void set_item_count(const std::size_t count);
    std::size_t get_item_count() const;

    void set_item_index(const std::size_t index);
    std::size_t get_item_index() const;

    // Interior nodes only.
    void set_child_node_index(const std::size_t index);
    std::size_t get_child_node_index() const;

    void set_left_bbox(const AABBType& bbox);
    void set_right_bbox(const AABBType& bbox);
    AABBType get_left_bbox() const;
    AABBType get_right_bbox() const;

    // The interleaved child bounds, 4 * Dimension scalars, 16-byte aligned.
    const ValueType* get_bbox_data() const
    {
        return reinterpret_cast<const ValueType*>(m_bbox_data);
    }

    void set_left_bbox_index(const std::size_t index);
    void set_left_bbox_count(const std::size_t count);
    void set_right_bbox_index(const std::size_t index);
    void set_right_bbox_count(const std::size_t count);
    std::size_t get_left_bbox_index() const     { return m_left_bbox_index; }
    std::size_t get_left_bbox_count() const     { return m_left_bbox_count; }
    std::size_t get_right_bbox_index() const    { return m_right_bbox_index; }
    std::size_t get_right_bbox_count() const    { return m_right_bbox_count; }

    // The leaf's user data, UserDataSize bytes, 16-byte aligned; its meaning belongs to
    // the tree type. It is only accessed as U, never through the child box accessors.
    template <typename U>
    U& get_user_data()
    {
        static_assert(sizeof(U) <= UserDataSize, "user data too large for a node");
        return *reinterpret_cast<U*>(m_bbox_data);
    }

    template <typename U>
    const U& get_user_data() const
    {
        static_assert(sizeof(U) <= UserDataSize, "user data too large for a node");
        return *reinterpret_cast<const U*>(m_bbox_data);
    }

  private:
    std::uint32_t   m_info;
    std::uint32_t   m_index;
    std::uint32_t   m_left_bbox_index;
    std::uint32_t   m_left_bbox_count;
    std::uint32_t   m_right_bbox_index;
    std::uint32_t   m_right_bbox_count;

    // Bytes rather than scalars, so that zero-filling a node and writing user data of
    // another type never alias the scalars as different types.
    alignas(16) unsigned char m_bbox_data[UserDataSize];

    void set_bbox(const std::size_t side, const AABBType& bbox);
    AABBType get_bbox(const std::size_t side) const;
};


//
// Node class implementation.
//

template <typename AABB>
inline void Node<AABB>::set_item_count(const std::size_t count)
{
    assert(count < InteriorMarker);
    m_info = static_cast<std::uint32_t>(count);
}

template <typename AABB>
inline std::size_t Node<AABB>::get_item_count() const
{
    assert(is_leaf());
    return m_info;
}

template <typename AABB>
inline void Node<AABB>::set_item_index(const std::size_t index)
{
    assert(index <= 0xFFFFFFFFu);
    m_index = static_cast<std::uint32_t>(index);
}

template <typename AABB>
inline std::size_t Node<AABB>::get_item_index() const
{
    assert(is_leaf());
    return m_index;
}

template <typename AABB>
inline void Node<AABB>::set_child_node_index(const std::size_t index)
{
    assert(index < 0xFFFFFFFFu);
    m_index = static_cast<std::uint32_t>(index);
}

template <typename AABB>
inline std::size_t Node<AABB>::get_child_node_index() const
{
    assert(is_interior());
    return m_index;
}

template <typename AABB>
inline void Node<AABB>::set_left_bbox(const AABBType& bbox)
{
    set_bbox(0, bbox);
}

template <typename AABB>
inline void Node<AABB>::set_right_bbox(const AABBType& bbox)
{
    set_bbox(1, bbox);
}

template <typename AABB>
inline AABB Node<AABB>::get_left_bbox() const
{
    return get_bbox(0);
}

template <typename AABB>
inline AABB Node<AABB>::get_right_bbox() const
{
    return get_bbox(1);
}

template <typename AABB>
inline void Node<AABB>::set_left_bbox_index(const std::size_t index)
{
    m_left_bbox_index = static_cast<std::uint32_t>(index);
}

template <typename AABB>
inline void Node<AABB>::set_left_bbox_count(const std::size_t count)
{
    m_left_bbox_count = static_cast<std::uint32_t>(count);
}

template <typename AABB>
inline void Node<AABB>::set_right_bbox_index(const std::size_t index)
{
    m_right_bbox_index = static_cast<std::uint32_t>(index);
}

template <typename AABB>
inline void Node<AABB>::set_right_bbox_count(const std::size_t count)
{
    m_right_bbox_count = static_cast<std::uint32_t>(count);
}

template <typename AABB>
inline void Node<AABB>::set_bbox(const std::size_t side, const AABBType& bbox)
{
    ValueType* data = reinterpret_cast<ValueType*>(m_bbox_data);

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        data[4 * d + side] = bbox.min[d];
        data[4 * d + 2 + side] = bbox.max[d];
    }
}

template <typename AABB>
inline AABB Node<AABB>::get_bbox(const std::size_t side) const
{
    const ValueType* data = get_bbox_data();

    AABBType bbox;
    for (std::size_t d = 0; d < Dimension; ++d)
    {
        bbox.min[d] = data[4 * d + side];
        bbox.max[d] = data[4 * d + 2 + side];
    }

    return bbox;
}

}   // namespace bvh
}   // namespace foundation
