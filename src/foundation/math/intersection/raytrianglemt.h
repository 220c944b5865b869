#pragma once

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

namespace foundation
{

//
// Moller-Trumbore ray-triangle intersection. Both faces are hit, edges and corners
// included, at distances tmin <= t < tmax. On a hit, t is the distance and u, v are the
// barycentric weights of the second and third vertices: the hit point is
// p0 + u (p1 - p0) + v (p2 - p0).
//

template <typename T>
class TriangleMT
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;
    using RayType = Ray<T, 3>;

    VectorType m_p0;
    VectorType m_e0;
    VectorType m_e1;

    TriangleMT() = default;

    TriangleMT(const VectorType& p0, const VectorType& p1, const VectorType& p2)
      : m_p0(p0)
      , m_e0(p1 - p0)
      , m_e1(p2 - p0)
    {
    }

    bool intersect(const RayType& ray) const
    {
        T t, u, v;
        return intersect(ray, t, u, v);
    }

    // After a miss the outputs hold intermediate values.
    bool intersect(const RayType& ray, T& t, T& u, T& v) const
    {
        const VectorType p = cross(ray.m_dir, m_e1);
        const T det = dot(m_e0, p);
        const VectorType s = ray.m_org - m_p0;

        if (det > T(0.0))
        {
            u = dot(s, p);
            if (u < T(0.0) || u > det)
                return false;

            const VectorType q = cross(s, m_e0);

            v = dot(ray.m_dir, q);
            if (v < T(0.0) || u + v > det)
                return false;

            t = dot(m_e1, q);
            if (t >= det * ray.m_tmax || t < det * ray.m_tmin)
                return false;
        }
        else
        {
            // Also reached for a NaN determinant; a zero one never hits.
            u = dot(s, p);
            if (u > T(0.0) || u < det)
                return false;

            const VectorType q = cross(s, m_e0);

            v = dot(ray.m_dir, q);
            if (v > T(0.0) || u + v < det)
                return false;

            t = dot(m_e1, q);
            if (t <= det * ray.m_tmax || t > det * ray.m_tmin)
                return false;
        }

        const T rcp_det = T(1.0) / det;
        t *= rcp_det;
        u *= rcp_det;
        v *= rcp_det;

        return true;
    }
};

using TriangleMTf = TriangleMT<float>;
using TriangleMTd = TriangleMT<double>;


//
// The plane of a triangle as its first vertex and its two edges from that vertex, the
// layout of TriangleMT: what refining a hit point on the triangle needs.
//

template <typename T>
class TriangleMTSupportPlane
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;

    VectorType m_p0;
    VectorType m_e0;
    VectorType m_e1;

    // Members are left uninitialized.
    TriangleMTSupportPlane() = default;

    // Converted from a triangle of any precision.
    template <typename U>
    explicit TriangleMTSupportPlane(const TriangleMT<U>& triangle)
      : m_p0(triangle.m_p0)
      , m_e0(triangle.m_e0)
      , m_e1(triangle.m_e1)
    {
    }
};

using TriangleMTSupportPlaned = TriangleMTSupportPlane<double>;

}   // namespace foundation
