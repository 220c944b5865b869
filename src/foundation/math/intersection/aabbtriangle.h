#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace foundation
{

//
// Exact test of whether a triangle, edges and vertices included, and a closed
// axis-aligned box share a point, with all arithmetic in the precision of the inputs.
// The stages go from cheapest to dearest: vertex outcodes settle a vertex inside the box
// and a triangle beyond one face plane; then each edge is crossed with the face planes
// its endpoints straddle; last, the box diagonal that spans the box furthest along the
// triangle's normal is tested against the triangle, which settles a cut through the
// triangle's interior only.
//

namespace aabbtriangle_impl
{
    // Whether the closed segment [p, q] meets the triangle (v0, v0 + e1, v0 + e2):
    // Moller-Trumbore without divisions, bounds inclusive. A segment lying in the
    // triangle's plane (zero determinant) does not meet it.
    template <typename T>
    bool check_segment_triangle(
        const Vector<T, 3>&     p,
        const Vector<T, 3>&     q,
        const Vector<T, 3>&     v0,
        const Vector<T, 3>&     e1,
        const Vector<T, 3>&     e2)
    {
        const Vector<T, 3> w = q - p;
        const Vector<T, 3> h = cross(w, e2);
        const T det = dot(e1, h);

        if (det == T(0.0))
            return false;

        const Vector<T, 3> s = p - v0;
        const T u = dot(s, h);
        const Vector<T, 3> k = cross(s, e1);
        const T v = dot(w, k);
        const T t = dot(e2, k);

        return det > T(0.0)
            ? u >= T(0.0) && u <= det && v >= T(0.0) && u + v <= det && t >= T(0.0) && t <= det
            : u <= T(0.0) && u >= det && v <= T(0.0) && u + v >= det && t <= T(0.0) && t >= det;
    }

    // Bit a: v[a] >= min[a]; bit 3 + a: v[a] <= max[a].
    template <typename T>
    inline std::uint32_t outcode(const AABB<T, 3>& bbox, const Vector<T, 3>& v)
    {
        std::uint32_t code = 0;
        for (std::size_t a = 0; a < 3; ++a)
        {
            if (v[a] >= bbox.min[a]) code |= 1u << a;
            if (v[a] <= bbox.max[a]) code |= 8u << a;
        }
        return code;
    }

    // Whether the edge [p, q] crosses a face plane of the box within the face.
    template <typename T>
    bool check_edge_faces(
        const AABB<T, 3>&       bbox,
        const Vector<T, 3>&     p,
        const Vector<T, 3>&     q,
        const std::uint32_t     p_code,
        const std::uint32_t     q_code)
    {
        const std::uint32_t crossed = p_code ^ q_code;

        for (std::size_t plane = 0; plane < 6; ++plane)
        {
            if (!(crossed & (1u << plane)))
                continue;

            const std::size_t a = plane % 3;
            const T t = (bbox[plane / 3][a] - p[a]) / (q[a] - p[a]);

            // The lower of the two other axes first.
            const std::size_t b = a == 0 ? 1 : 0;
            const T xb = p[b] + t * (q[b] - p[b]);
            if (xb < bbox.min[b] || xb > bbox.max[b])
                continue;

            const std::size_t c = a == 2 ? 1 : 2;
            const T xc = p[c] + t * (q[c] - p[c]);
            if (xc < bbox.min[c] || xc > bbox.max[c])
                continue;

            return true;
        }

        return false;
    }
}

template <typename T>
bool intersect(
    const AABB<T, 3>&           bbox,
    const Vector<T, 3>&         v0,
    const Vector<T, 3>&         v1,
    const Vector<T, 3>&         v2)
{
    using namespace aabbtriangle_impl;

    const std::uint32_t Inside = 63;

    const std::uint32_t code0 = outcode(bbox, v0);
    if (code0 == Inside)
        return true;

    const std::uint32_t code1 = outcode(bbox, v1);
    if (code1 == Inside)
        return true;

    const std::uint32_t code2 = outcode(bbox, v2);
    if (code2 == Inside)
        return true;

    // All three vertices beyond one face plane.
    if ((code0 | code1 | code2) != Inside)
        return false;

    if (check_edge_faces(bbox, v0, v1, code0, code1) ||
        check_edge_faces(bbox, v0, v2, code0, code2) ||
        check_edge_faces(bbox, v1, v2, code1, code2))
        return true;

    const Vector<T, 3> e1 = v1 - v0;
    const Vector<T, 3> e2 = v2 - v0;
    const Vector<T, 3> n = cross(e1, e2);

    Vector<T, 3> lowest_corner, highest_corner;
    T lowest = std::numeric_limits<T>::max();
    T highest = -std::numeric_limits<T>::max();

    for (std::size_t i = 0; i < 8; ++i)
    {
        const Vector<T, 3> corner(
            bbox[(i >> 2) & 1].x,
            bbox[(i >> 1) & 1].y,
            bbox[i & 1].z);

        const T value = dot(n, corner);

        if (value < lowest)
        {
            lowest = value;
            lowest_corner = corner;
        }

        if (value > highest)
        {
            highest = value;
            highest_corner = corner;
        }
    }

    return check_segment_triangle(lowest_corner, highest_corner, v0, e1, e2);
}

}   // namespace foundation
