#pragma once

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>

namespace foundation
{

//
// Ray-sphere intersection. Only roots t with tmin <= t < tmax count. The direction
// need not be unit length: distances are in units of it.
//

namespace raysphere_impl
{
    // Roots of the quadratic in t, nearest first; false when the line misses.
    template <typename T>
    inline bool roots(
        const Ray<T, 3>&        ray,
        const Vector<T, 3>&     center,
        const T                 radius,
        T&                      t0,
        T&                      t1)
    {
        const Vector<T, 3> oc = center - ray.m_org;
        const T a = dot(ray.m_dir, ray.m_dir);
        const T b = dot(ray.m_dir, oc);
        const T m = dot(oc, oc) - radius * radius;
        const T disc = b * b - a * m;

        if (disc < T(0.0))
            return false;

        const T sqrt_disc = std::sqrt(disc);
        t0 = (b - sqrt_disc) / a;
        t1 = (b + sqrt_disc) / a;
        return true;
    }

    template <typename T>
    inline bool inside(const Ray<T, 3>& ray, const T t)
    {
        return t >= ray.m_tmin && t < ray.m_tmax;
    }
}

template <typename T>
inline bool intersect_sphere(
    const Ray<T, 3>&            ray,
    const Vector<T, 3>&         center,
    const T                     radius)
{
    T t0, t1;
    if (!raysphere_impl::roots(ray, center, radius, t0, t1))
        return false;

    return raysphere_impl::inside(ray, t0) || raysphere_impl::inside(ray, t1);
}

// Writes the nearest root inside the segment; distance is untouched on a miss.
template <typename T>
inline bool intersect_sphere(
    const Ray<T, 3>&            ray,
    const Vector<T, 3>&         center,
    const T                     radius,
    T&                          distance)
{
    T t0, t1;
    if (!raysphere_impl::roots(ray, center, radius, t0, t1))
        return false;

    if (raysphere_impl::inside(ray, t0))
    {
        distance = t0;
        return true;
    }

    if (raysphere_impl::inside(ray, t1))
    {
        distance = t1;
        return true;
    }

    return false;
}

// Writes the roots inside the segment in increasing order and returns their number;
// elements of t_out beyond it are untouched.
template <typename T>
inline std::size_t intersect_sphere(
    const Ray<T, 3>&            ray,
    const Vector<T, 3>&         center,
    const T                     radius,
    T                           t_out[2])
{
    T t0, t1;
    if (!raysphere_impl::roots(ray, center, radius, t0, t1))
        return 0;

    std::size_t hits = 0;

    if (raysphere_impl::inside(ray, t0))
        t_out[hits++] = t0;

    if (raysphere_impl::inside(ray, t1))
        t_out[hits++] = t1;

    return hits;
}

// The boolean test for a ray whose direction has unit length.
template <typename T>
inline bool intersect_sphere_unit_direction(
    const Ray<T, 3>&            ray,
    const Vector<T, 3>&         center,
    const T                     radius)
{
    const Vector<T, 3> oc = center - ray.m_org;
    const T b = dot(ray.m_dir, oc);
    const T m = dot(oc, oc) - radius * radius;
    const T disc = b * b - m;

    if (disc < T(0.0))
        return false;

    const T sqrt_disc = std::sqrt(disc);

    return
        raysphere_impl::inside(ray, b - sqrt_disc) ||
        raysphere_impl::inside(ray, b + sqrt_disc);
}

}   // namespace foundation
