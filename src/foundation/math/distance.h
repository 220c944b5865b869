#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

// Squared distance from a point to the nearest point of a box; 0 inside or on the box.
template <typename T, std::size_t N>
inline T square_distance(const Vector<T, N>& point, const AABB<T, N>& bbox)
{
    T d(0);

    for (std::size_t i = 0; i < N; ++i)
    {
        if (point[i] < bbox.min[i])
        {
            const T s = bbox.min[i] - point[i];
            d += s * s;
        }
        else if (point[i] > bbox.max[i])
        {
            const T s = bbox.max[i] - point[i];
            d += s * s;
        }
    }

    return d;
}

}   // namespace foundation
