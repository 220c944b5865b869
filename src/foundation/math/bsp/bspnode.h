#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation {
namespace bsp {

//
// Node of a BSP tree: a leaf holds the index and the size of its leaf; an interior node
// holds its split dimension and abscissa and the index of its first child, the second
// child being the next node. A node is created as a leaf of index 0 and size 0.
//

template <typename T>
class Node
{
  public:
    using ValueType = T;

    static constexpr std::size_t MaxLeafIndex = 0x7FFFFFFFu;
    static constexpr std::size_t MaxChildNodeIndex = (1u << 29) - 1;

    Node()
      : m_value(0)
      , m_info(0)
    {
    }

    void make_leaf()                        { m_info &= ~InteriorFlag; }
    void make_interior()                    { m_info |= InteriorFlag; }
    bool is_leaf() const                    { return (m_info & InteriorFlag) == 0; }
    bool is_interior() const                { return (m_info & InteriorFlag) != 0; }

    // Leaf nodes.
    void set_leaf_index(const std::size_t index)
    {
        assert(index <= MaxLeafIndex);
        m_info = (m_info & InteriorFlag) | static_cast<std::uint32_t>(index);
    }

    std::size_t get_leaf_index() const      { return m_info & ~InteriorFlag; }

    void set_leaf_size(const std::size_t size)
    {
        m_value = static_cast<std::uint64_t>(size);
    }

    std::size_t get_leaf_size() const       { return static_cast<std::size_t>(m_value); }

    // Interior nodes.
    void set_split_dim(const std::size_t dim)
    {
        assert(dim < 4);
        m_info = (m_info & ~3u) | static_cast<std::uint32_t>(dim);
    }

    std::size_t get_split_dim() const       { return m_info & 3u; }

    void set_split_abs(const T abscissa)
    {
        static_assert(sizeof(T) <= sizeof(m_value), "the abscissa shares the 8-byte field");
        m_value = 0;
        std::memcpy(&m_value, &abscissa, sizeof(T));
    }

    T get_split_abs() const
    {
        T abscissa;
        std::memcpy(&abscissa, &m_value, sizeof(T));
        return abscissa;
    }

    void set_child_node_index(const std::size_t index)
    {
        assert(index <= MaxChildNodeIndex);
        m_info = (m_info & (InteriorFlag | 3u)) | (static_cast<std::uint32_t>(index) << 2);
    }

    std::size_t get_child_node_index() const
    {
        return (m_info & ~InteriorFlag) >> 2;
    }

  private:
    static constexpr std::uint32_t InteriorFlag = 0x80000000u;

    std::uint64_t   m_value;    // leaf size, or split abscissa
    std::uint32_t   m_info;
};

}   // namespace bsp
}   // namespace foundation
