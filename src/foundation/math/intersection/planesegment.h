#pragma once

#include "foundation/math/plane.h"
#include "foundation/math/vector.h"

namespace foundation
{

// Keeps the part of the segment [a, b] in the closed negative half-space of the plane
// (the side opposite to its normal) by moving the end point on the positive side onto
// the plane. Returns false, leaving both end points untouched, when the whole segment
// lies strictly on the positive side.
template <typename T>
inline bool clip(const Plane<T>& plane, Vector<T, 3>& a, Vector<T, 3>& b)
{
    const T da = plane.signed_distance(a);
    const T db = plane.signed_distance(b);

    // Parallel to the plane, or wholly on one side.
    if (da == db || da * db > T(0.0))
        return da <= T(0.0);

    const T t = da / (da - db);
    const Vector<T, 3> p = a + (b - a) * t;

    if (da > T(0.0))
        a = p;
    else b = p;

    return true;
}

}   // namespace foundation
