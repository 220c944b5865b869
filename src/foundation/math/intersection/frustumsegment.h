#pragma once

#include "foundation/math/frustum.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

// Cuts the segment [a, b] down to its part inside the frustum, plane after plane; each
// end keeps its role. A point on a plane counts as inside. Returns false when the segment
// lies strictly outside one plane; a and b may then have been moved by earlier planes.
template <typename T, std::size_t N>
inline bool clip(const Frustum<T, N>& frustum, Vector<T, 3>& a, Vector<T, 3>& b)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const T da = frustum.get_plane_distance(i, a);
        const T db = frustum.get_plane_distance(i, b);

        const bool a_outside = da > T(0.0);
        const bool b_outside = db > T(0.0);

        if (a_outside && b_outside)
            return false;

        if (!a_outside && !b_outside)
            continue;

        const T t = da / (da - db);
        const Vector<T, 3> p(
            a[0] + (b[0] - a[0]) * t,
            a[1] + (b[1] - a[1]) * t,
            a[2] + (b[2] - a[2]) * t);

        if (a_outside)
            a = p;
        else b = p;
    }

    return true;
}

}   // namespace foundation
