#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// Clipping of geometry to the slab slab_min <= x[d] <= slab_max between two planes
// perpendicular to axis d, as the spatial-split builders need it. Each function returns
// the bounding box of the part that lies within the slab, never reaching beyond the slab
// on axis d, and the invalid box when nothing reaches the slab.
//

// The box cut down to the slab on axis d only.
template <typename T>
AABB<T, 3> clip_aabb_to_slab(
    AABB<T, 3>                  bbox,
    const std::size_t           d,
    const T                     slab_min,
    const T                     slab_max)
{
    if (bbox.min[d] < slab_min) bbox.min[d] = slab_min;
    if (bbox.max[d] > slab_max) bbox.max[d] = slab_max;
    return bbox;
}

// The exact bounding box of the convex polygon in which the triangle meets the slab:
// its vertices within the slab and the crossings of its edges with the two planes.
template <typename T>
AABB<T, 3> clip_triangle_to_slab(
    const Vector<T, 3>&         v0,
    const Vector<T, 3>&         v1,
    const Vector<T, 3>&         v2,
    const std::size_t           d,
    const T                     slab_min,
    const T                     slab_max)
{
    const Vector<T, 3>* vertices[3] = { &v0, &v1, &v2 };

    AABB<T, 3> bbox = AABB<T, 3>::invalid();

    for (std::size_t i = 0; i < 3; ++i)
    {
        const Vector<T, 3>& v = *vertices[i];
        if (slab_min <= v[d] && v[d] <= slab_max)
            bbox.insert(v);
    }

    for (std::size_t i = 0; i < 3; ++i)
    {
        const Vector<T, 3>& p = *vertices[i];
        const Vector<T, 3>& q = *vertices[(i + 1) % 3];

        const bool crosses_min = (p[d] >= slab_min) != (q[d] >= slab_min);
        const bool crosses_max = (slab_max >= p[d]) != (slab_max >= q[d]);

        if (!crosses_min && !crosses_max)
            continue;

        // The endpoints lie on both sides of a plane: no division by zero.
        const T r = T(1.0) / (q[d] - p[d]);

        if (crosses_min)
        {
            const T t = (slab_min - p[d]) * r;
            bbox.insert(p * (T(1.0) - t) + q * t);
        }

        if (crosses_max)
        {
            const T t = (slab_max - p[d]) * r;
            bbox.insert(p * (T(1.0) - t) + q * t);
        }
    }

    // Interpolated crossings may round outward.
    return clip_aabb_to_slab(bbox, d, slab_min, slab_max);
}

// The point where the segment from p to q meets the plane x[d] = abscissa, lying
// exactly on the plane; p when the segment is parallel to the plane.
template <typename T>
Vector<T, 3> segment_plane_intersection(
    const Vector<T, 3>&         p,
    const Vector<T, 3>&         q,
    const std::size_t           d,
    const T                     abscissa)
{
    const T delta = q[d] - p[d];
    if (delta == T(0.0))
        return p;

    const T t = (abscissa - p[d]) / delta;
    Vector<T, 3> result = p * (T(1.0) - t) + q * t;
    result[d] = abscissa;
    return result;
}

}   // namespace foundation
