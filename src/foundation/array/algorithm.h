#pragma once

#include "foundation/array/applyvisitor.h"
#include "foundation/array/array.h"
#include "foundation/array/arrayview.h"
#include "foundation/math/aabb.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

// Narrows a UInt16Type or UInt32Type array to the smallest unsigned integer type
// that holds all its values; other arrays are left unchanged.
void convert_to_smallest_type(Array& array);

// The box of a Vector3fType array, from the empty box or from the given one;
// NaN coordinates change nothing. Other types throw BadArrayTypeException.
AABB3f compute_bounding_box(const Array& array);
AABB3f compute_bounding_box(const Array& array, const AABB3f& initial_box);

// Statistics of an array of per-face side counts (UInt8Type, UInt16Type or
// UInt32Type; other types throw BadArrayTypeException).
struct FaceSidesInfo
{
    std::uint64_t m_face_count = 0;
    std::uint64_t m_triangle_count = 0;
    std::uint64_t m_quad_count = 0;
    std::uint64_t m_ngon_count = 0;         // more than 4 sides
    std::uint64_t m_degenerate_count = 0;   // fewer than 3 sides
    std::uint64_t m_max_face_sides = 0;
};

FaceSidesInfo get_face_sides_info(const Array& array);

namespace detail
{
    // Appends the source's elements at the indices, in the order of the indices.
    template <typename Index>
    class CopyIndexedVisitor
    {
      public:
        CopyIndexedVisitor(const Array& source, const Index* indices_begin, const Index* indices_end)
          : m_source(source)
          , m_indices_begin(indices_begin)
          , m_indices_end(indices_end)
        {
        }

        template <typename T>
        void operator()(MutableArrayView<T> destination)
        {
            const ArrayView<T> source(m_source);

            for (const Index* i = m_indices_begin; i != m_indices_end; ++i)
                destination.push_back(source[static_cast<std::size_t>(*i)]);
        }

      private:
        const Array&    m_source;
        const Index*    m_indices_begin;
        const Index*    m_indices_end;
    };
}

// A new array of the source's type holding its elements at the indices (not range-checked).
template <typename Index>
Array copy_indexed(const Array& source, const Index* indices, const std::size_t index_count)
{
    Array result(source.type());
    result.reserve(index_count);

    detail::CopyIndexedVisitor<Index> visitor(source, indices, indices + index_count);
    apply_visitor(result, visitor);

    return result;
}

}   // namespace foundation
