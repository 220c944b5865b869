#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// Ray-box intersection by slabs. A ray covers tmin <= t < tmax: one whose tmax equals
// the entry distance misses, one whose tmin equals the exit distance hits. A slab
// distance that is NaN (origin on a slab plane with a zero direction component) is
// skipped, so rays lying in a face plane or along an edge still hit.
//

namespace rayaabb_impl
{
    // Entry and exit distances clamped to the ray's interval; true when the ray meets the box.
    template <typename T, std::size_t N>
    inline bool slabs(
        const Ray<T, N>&        ray,
        const RayInfo<T, N>&    ray_info,
        const AABB<T, N>&       bbox,
        T                       near_values[N],
        T&                      tnear,
        T&                      tfar)
    {
        tnear = ray.m_tmin;
        tfar = ray.m_tmax;

        for (std::size_t a = 0; a < N; ++a)
        {
            const std::size_t sign = ray_info.m_sgn_dir[a];
            const T near_a = (bbox[1 - sign][a] - ray.m_org[a]) * ray_info.m_rcp_dir[a];
            const T far_a = (bbox[sign][a] - ray.m_org[a]) * ray_info.m_rcp_dir[a];

            near_values[a] = near_a;

            if (near_a > tnear) tnear = near_a;
            if (far_a < tfar) tfar = far_a;
        }

        return !(tfar < tnear || tfar < ray.m_tmin || ray.m_tmax <= tnear);
    }
}

template <typename T, std::size_t N>
inline bool intersect(
    const Ray<T, N>&            ray,
    const RayInfo<T, N>&        ray_info,
    const AABB<T, N>&           bbox)
{
    T near_values[N];
    T tnear, tfar;
    return rayaabb_impl::slabs(ray, ray_info, bbox, near_values, tnear, tfar);
}

// On a hit, distance receives the entry distance (at least tmin); unchanged on a miss.
template <typename T, std::size_t N>
inline bool intersect(
    const Ray<T, N>&            ray,
    const RayInfo<T, N>&        ray_info,
    const AABB<T, N>&           bbox,
    T&                          distance)
{
    T near_values[N];
    T tnear, tfar;
    if (!rayaabb_impl::slabs(ray, ray_info, bbox, near_values, tnear, tfar))
        return false;

    distance = tnear;
    return true;
}

// On a hit, also the outward normal of the face the ray enters; both outputs are
// unchanged on a miss.
template <typename T>
inline bool intersect(
    const Ray<T, 3>&            ray,
    const RayInfo<T, 3>&        ray_info,
    const AABB<T, 3>&           bbox,
    T&                          distance,
    Vector<T, 3>&               normal)
{
    T near_values[3];
    T tnear, tfar;
    if (!rayaabb_impl::slabs(ray, ray_info, bbox, near_values, tnear, tfar))
        return false;

    distance = tnear > ray.m_tmin ? tnear : ray.m_tmin;

    // Ties go to the later axis.
    std::size_t axis;
    if (near_values[0] > near_values[1])
        axis = near_values[0] <= near_values[2] ? 2 : 0;
    else axis = near_values[1] > near_values[2] ? 1 : 2;

    normal = Vector<T, 3>(T(0.0));
    normal[axis] = ray_info.m_sgn_dir[axis] == 1 ? T(-1.0) : T(1.0);

    return true;
}

// Narrows the ray's interval to the part inside the box; unchanged on a miss.
template <typename T, std::size_t N>
inline bool clip(
    Ray<T, N>&                  ray,
    const RayInfo<T, N>&        ray_info,
    const AABB<T, N>&           bbox)
{
    T near_values[N];
    T tnear, tfar;
    if (!rayaabb_impl::slabs(ray, ray_info, bbox, near_values, tnear, tfar))
        return false;

    ray.m_tmin = tnear;
    ray.m_tmax = tfar;
    return true;
}

}   // namespace foundation
