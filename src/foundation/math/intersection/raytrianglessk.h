#pragma once

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstdint>

namespace foundation
{

//
// Shevtsov-Soupikov-Kapustin ray-triangle intersection: the triangle is stored in a
// projection onto the coordinate plane most facing its normal. Both faces are hit,
// edges and corners included, at distances tmin <= t < tmax. On a hit, t is the
// distance and u, v are the barycentric weights of the second and third vertices.
//

template <typename T>
class TriangleSSK
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;
    using RayType = Ray<T, 3>;

    T               m_nu;       // normal components on the projection axes, over the dominant one
    T               m_nv;
    T               m_nd;       // plane offset over the dominant normal component
    T               m_pu;       // first vertex on the projection axes
    T               m_pv;
    std::uint32_t   m_ci;       // dominant axis
    T               m_e0u;      // edges on the projection axes, over the projected area
    T               m_e0v;
    T               m_e1u;
    T               m_e1v;

    TriangleSSK() = default;

    TriangleSSK(const VectorType& p0, const VectorType& p1, const VectorType& p2)
    {
        const VectorType e0 = p1 - p0;
        const VectorType e1 = p2 - p0;
        const VectorType n = cross(e0, e1);

        std::uint32_t k = 0;
        if (std::abs(n.y) > std::abs(n.x)) k = 1;
        if (std::abs(n.z) > std::abs(n[k])) k = 2;

        const std::uint32_t a = k == 0 ? 1 : 0;
        const std::uint32_t b = k == 2 ? 1 : 2;

        const T r = T(1.0) / n[k];
        const T s = k == 1 ? -r : r;

        m_nu = n[a] * r;
        m_nv = n[b] * r;
        m_nd = m_nu * p0[a] + m_nv * p0[b] + p0[k];
        m_pu = p0[a];
        m_pv = p0[b];
        m_ci = k;
        m_e0u = e0[a] * s;
        m_e0v = e0[b] * s;
        m_e1u = e1[a] * s;
        m_e1v = e1[b] * s;
    }

    bool intersect(const RayType& ray) const
    {
        T det, t, b1, b2;
        if (!barycentric(ray, det, t, b1, b2))
            return false;

        const T distance = t / det;
        return distance >= ray.m_tmin && distance < ray.m_tmax;
    }

    // After a miss, t may hold the distance and u, v keep their values.
    bool intersect(const RayType& ray, T& t, T& u, T& v) const
    {
        T det, t_scaled, b1, b2;
        if (!barycentric(ray, det, t_scaled, b1, b2))
            return false;

        const T rcp_det = T(1.0) / det;

        t = t_scaled * rcp_det;
        if (t >= ray.m_tmax || t < ray.m_tmin)
            return false;

        u = b1 * rcp_det;
        v = b2 * rcp_det;
        return true;
    }

  private:
    // det times the distance and times the barycentric weights of the second and third
    // vertices; false when the ray's line misses the triangle.
    bool barycentric(const RayType& ray, T& det, T& t, T& b1, T& b2) const
    {
        const std::uint32_t k = m_ci;
        const std::uint32_t a = k == 0 ? 1 : 0;
        const std::uint32_t b = k == 2 ? 1 : 2;

        const VectorType& o = ray.m_org;
        const VectorType& d = ray.m_dir;

        det = m_nu * d[a] + m_nv * d[b] + d[k];
        t = m_nd - (m_nu * o[a] + m_nv * o[b] + o[k]);

        const T da = t * d[a] - det * (m_pu - o[a]);
        const T db = t * d[b] - det * (m_pv - o[b]);

        b1 = m_e1v * da - m_e1u * db;
        b2 = m_e0u * db - m_e0v * da;
        const T b0 = det - b1 - b2;

        return b1 * b2 >= T(0.0) && b1 * b0 >= T(0.0) && b2 * b0 >= T(0.0);
    }
};

using TriangleSSKf = TriangleSSK<float>;
using TriangleSSKd = TriangleSSK<double>;

}   // namespace foundation
