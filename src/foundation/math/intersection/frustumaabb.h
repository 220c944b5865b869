#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/frustum.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

// False when the box certainly lies outside the frustum: all eight corners strictly
// outside one plane. Conservative: a box near an edge or a corner of the frustum may be
// reported as intersecting, and a corner whose distance is NaN never counts as outside.
template <typename T, std::size_t N>
inline bool intersect(const Frustum<T, N>& frustum, const AABB<T, 3>& bbox)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        std::size_t outside = 0;

        // Every corner is counted, without branching on the plane's orientation.
        for (std::size_t c = 0; c < 8; ++c)
        {
            const Vector<T, 3> corner(
                bbox[c & 1][0],
                bbox[(c >> 1) & 1][1],
                bbox[(c >> 2) & 1][2]);

            outside += frustum.get_plane_distance(i, corner) > T(0.0) ? 1 : 0;
        }

        if (outside == 8)
            return false;
    }

    return true;
}

}   // namespace foundation
