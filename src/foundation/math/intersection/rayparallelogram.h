#pragma once

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

namespace foundation
{

//
// Ray-parallelogram intersection. The parallelogram is the set of points
// origin + u x + v y with u and v in [0, 1]; n is the normal of its plane (any length,
// not necessarily x cross y), and x and y are taken as orthogonal: u and v are the
// projections of the hit onto them. Only hits with tmin <= t < tmax count; t, u and v
// are written on a hit only. A ray parallel to the plane, and NaN values anywhere,
// never hit.
//

template <typename T>
inline bool intersect_parallelogram(
    const Ray<T, 3>&        ray,
    const Vector<T, 3>&     origin,
    const Vector<T, 3>&     x,
    const Vector<T, 3>&     y,
    const Vector<T, 3>&     n,
    T&                      t,
    T&                      u,
    T&                      v)
{
    const T den = dot(ray.m_dir, n);
    if (den == T(0.0))
        return false;

    // Negated tests, so that NaNs fail them.
    const T hit_t = dot(origin - ray.m_org, n) / den;
    if (!(hit_t >= ray.m_tmin && hit_t < ray.m_tmax))
        return false;

    const Vector<T, 3> q = ray.m_org + ray.m_dir * hit_t - origin;

    const T hit_u = dot(q, x) / dot(x, x);
    if (!(hit_u >= T(0.0) && hit_u <= T(1.0)))
        return false;

    const T hit_v = dot(q, y) / dot(y, y);
    if (!(hit_v >= T(0.0) && hit_v <= T(1.0)))
        return false;

    t = hit_t;
    u = hit_u;
    v = hit_v;
    return true;
}

}   // namespace foundation
