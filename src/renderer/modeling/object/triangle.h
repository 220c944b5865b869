#pragma once

#include <cstddef>
#include <cstdint>

namespace renderer
{

//
// One mesh triangle: ten 32-bit indices stored contiguously, in field order. In the
// normal, attribute and material slot fields, NoIndex (all bits set) means none.
//

class Triangle
{
  public:
    static constexpr std::uint32_t NoIndex = ~std::uint32_t(0);

    std::uint32_t   m_v0, m_v1, m_v2;       // vertex positions
    std::uint32_t   m_n0, m_n1, m_n2;       // vertex normals
    std::uint32_t   m_a0, m_a1, m_a2;       // texture coordinates (vertex attributes)
    std::uint32_t   m_pa;                   // material slot

    // Fields are left undefined. The other constructors narrow their arguments to 32
    // bits and set the fields they are not given to NoIndex.
    Triangle() = default;

    Triangle(
        const std::size_t   v0,
        const std::size_t   v1,
        const std::size_t   v2);

    Triangle(
        const std::size_t   v0,
        const std::size_t   v1,
        const std::size_t   v2,
        const std::size_t   pa);

    Triangle(
        const std::size_t   v0,
        const std::size_t   v1,
        const std::size_t   v2,
        const std::size_t   n0,
        const std::size_t   n1,
        const std::size_t   n2,
        const std::size_t   pa);

    Triangle(
        const std::size_t   v0,
        const std::size_t   v1,
        const std::size_t   v2,
        const std::size_t   n0,
        const std::size_t   n1,
        const std::size_t   n2,
        const std::size_t   a0,
        const std::size_t   a1,
        const std::size_t   a2,
        const std::size_t   pa);

    // True when none of the three texture coordinate indices is NoIndex.
    bool has_vertex_attributes() const;
};

static_assert(sizeof(Triangle) == 10 * sizeof(std::uint32_t), "Triangle must hold exactly its ten indices");


//
// Triangle class implementation.
//

inline Triangle::Triangle(
    const std::size_t   v0,
    const std::size_t   v1,
    const std::size_t   v2)
  : Triangle(v0, v1, v2, NoIndex, NoIndex, NoIndex, NoIndex, NoIndex, NoIndex, NoIndex)
{
}

inline Triangle::Triangle(
    const std::size_t   v0,
    const std::size_t   v1,
    const std::size_t   v2,
    const std::size_t   pa)
  : Triangle(v0, v1, v2, NoIndex, NoIndex, NoIndex, NoIndex, NoIndex, NoIndex, pa)
{
}

inline Triangle::Triangle(
    const std::size_t   v0,
    const std::size_t   v1,
    const std::size_t   v2,
    const std::size_t   n0,
    const std::size_t   n1,
    const std::size_t   n2,
    const std::size_t   pa)
  : Triangle(v0, v1, v2, n0, n1, n2, NoIndex, NoIndex, NoIndex, pa)
{
}

inline Triangle::Triangle(
    const std::size_t   v0,
    const std::size_t   v1,
    const std::size_t   v2,
    const std::size_t   n0,
    const std::size_t   n1,
    const std::size_t   n2,
    const std::size_t   a0,
    const std::size_t   a1,
    const std::size_t   a2,
    const std::size_t   pa)
  : m_v0(static_cast<std::uint32_t>(v0))
  , m_v1(static_cast<std::uint32_t>(v1))
  , m_v2(static_cast<std::uint32_t>(v2))
  , m_n0(static_cast<std::uint32_t>(n0))
  , m_n1(static_cast<std::uint32_t>(n1))
  , m_n2(static_cast<std::uint32_t>(n2))
  , m_a0(static_cast<std::uint32_t>(a0))
  , m_a1(static_cast<std::uint32_t>(a1))
  , m_a2(static_cast<std::uint32_t>(a2))
  , m_pa(static_cast<std::uint32_t>(pa))
{
}

inline bool Triangle::has_vertex_attributes() const
{
    return m_a0 != NoIndex && m_a1 != NoIndex && m_a2 != NoIndex;
}

}   // namespace renderer
