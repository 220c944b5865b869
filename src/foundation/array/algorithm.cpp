/*
 * Narrows integer arrays, bounds point arrays and tallies face side counts, reading each Array
 * through a typed ArrayView. The public functions test array.type() to pick the element type,
 * because the helper templates take it as a template argument and don't check it themselves.
 * Narrowing replaces the caller's array, while the other functions only read theirs.
 */
#include "foundation/array/algorithm.h"

#include "foundation/array/exception.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace foundation
{

namespace
{
    template <typename Source, typename Target>
    Array convert(const Array& array)
    {
        const ArrayView<Source> source(array);

        Array result(ArrayElementType<Target>::Value);
        result.reserve(source.size());

        for (const Source value : source)
        {
            // The cast loses nothing, since the caller has compared the maximum with the target's
            // range. push_back takes an address, hence the named local.
            const Target narrowed = static_cast<Target>(value);
            result.push_back(&narrowed);
        }

        return result;
    }

    // The array must not be empty: max_element would return the end, which can't be dereferenced.
    template <typename T>
    T max_value(const Array& array)
    {
        const ArrayView<T> view(array);
        return *std::max_element(view.begin(), view.end());
    }

    template <typename T>
    void accumulate_face_sides(const Array& array, FaceSidesInfo& info)
    {
        for (const T sides : ArrayView<T>(array))
        {
            ++info.m_face_count;

            // Sides of 0, 1 and 2 land here and still count as faces, so the four categories add
            // up to m_face_count.
            if (sides <= 2)
                ++info.m_degenerate_count;
            else if (sides == 3)
                ++info.m_triangle_count;
            else if (sides == 4)
                ++info.m_quad_count;
            else ++info.m_ngon_count;

            info.m_max_face_sides = std::max<std::uint64_t>(info.m_max_face_sides, sides);
        }
    }
}

void convert_to_smallest_type(Array& array)
{
    if (array.empty())
        return;

    if (array.type() == UInt32Type)
    {
        const std::uint32_t max = max_value<std::uint32_t>(array);

        if (max > 65535)
            return;

        // A maximum of 300 gives UInt16Type, 255 gives UInt8Type, and 70000 has already returned
        // above.
        array = max > 255
            ? convert<std::uint32_t, std::uint16_t>(array)
            : convert<std::uint32_t, std::uint8_t>(array);
    }
    else if (array.type() == UInt16Type)
    {
        if (max_value<std::uint16_t>(array) > 255)
            return;

        array = convert<std::uint16_t, std::uint8_t>(array);
    }
}

AABB3f compute_bounding_box(const Array& array)
{
    AABB3f box;
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The box starts inverted so that the first ordinary point replaces both bounds; an empty
        // array returns it still inverted.
        box.min[i] = std::numeric_limits<float>::max();
        box.max[i] = -std::numeric_limits<float>::max();
    }

    return compute_bounding_box(array, box);
}

AABB3f compute_bounding_box(const Array& array, const AABB3f& initial_box)
{
    if (array.type() != Vector3fType)
        throw BadArrayTypeException();

    AABB3f box = initial_box;

    for (const Vector3f& p : ArrayView<Vector3f>(array))
    {
        // Comparisons with a NaN are false: it changes nothing.
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Two separate tests, not an else: the first point must be able to set both min and
            // max.
            if (p[i] < box.min[i])
                box.min[i] = p[i];
            if (p[i] > box.max[i])
                box.max[i] = p[i];
        }
    }

    return box;
}

FaceSidesInfo get_face_sides_info(const Array& array)
{
    FaceSidesInfo info;

    switch (array.type())
    {
      case UInt8Type: accumulate_face_sides<std::uint8_t>(array, info); break;
      case UInt16Type: accumulate_face_sides<std::uint16_t>(array, info); break;
      case UInt32Type: accumulate_face_sides<std::uint32_t>(array, info); break;
      default: throw BadArrayTypeException();
    }

    return info;
}

}   // namespace foundation
