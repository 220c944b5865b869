#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace foundation
{

//
// Ray of dimension N: the points m_org + t * m_dir with m_tmin <= t < m_tmax.
//

template <typename T, std::size_t N>
class Ray
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    static constexpr std::size_t Dimension = N;

    VectorType  m_org;
    VectorType  m_dir;
    T           m_tmin;
    T           m_tmax;

    // Members are left uninitialized.
    Ray() = default;

    Ray(
        const VectorType&   org,
        const VectorType&   dir,
        const T             tmin = T(0),
        const T             tmax = std::numeric_limits<T>::max())
      : m_org(org)
      , m_dir(dir)
      , m_tmin(tmin)
      , m_tmax(tmax)
    {
    }

    // Each value converted from another component type.
    template <typename U>
    explicit Ray(const Ray<U, N>& rhs)
      : m_org(rhs.m_org)
      , m_dir(rhs.m_dir)
      , m_tmin(static_cast<T>(rhs.m_tmin))
      , m_tmax(static_cast<T>(rhs.m_tmax))
    {
    }

    VectorType point_at(const T t) const
    {
        return m_org + m_dir * t;
    }
};

using Ray3f = Ray<float, 3>;
using Ray3d = Ray<double, 3>;

template <typename T, std::size_t N>
inline bool operator==(const Ray<T, N>& lhs, const Ray<T, N>& rhs)
{
    return
        lhs.m_org == rhs.m_org &&
        lhs.m_dir == rhs.m_dir &&
        lhs.m_tmin == rhs.m_tmin &&
        lhs.m_tmax == rhs.m_tmax;
}

template <typename T, std::size_t N>
inline bool operator!=(const Ray<T, N>& lhs, const Ray<T, N>& rhs)
{
    return !(lhs == rhs);
}

template <typename T, std::size_t N>
inline bool feq(const Ray<T, N>& lhs, const Ray<T, N>& rhs, const T eps)
{
    return
        feq(lhs.m_org, rhs.m_org, eps) &&
        feq(lhs.m_dir, rhs.m_dir, eps) &&
        feq(lhs.m_tmin, rhs.m_tmin, eps) &&
        feq(lhs.m_tmax, rhs.m_tmax, eps);
}

template <typename T, std::size_t N>
inline bool feq(const Ray<T, N>& lhs, const Ray<T, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}


//
// What box tests need of a ray: the reciprocal of its direction (infinite for a zero
// component) and, per axis, 1 when that reciprocal is >= 0 and 0 otherwise (also for NaN).
//

template <typename T, std::size_t N>
class RayInfo
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    using SignType = Vector<std::uint32_t, N>;

    VectorType  m_rcp_dir;
    SignType    m_sgn_dir;

    // Members are left uninitialized.
    RayInfo() = default;

    explicit RayInfo(const Ray<T, N>& ray)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            m_rcp_dir[i] = T(1) / ray.m_dir[i];
            m_sgn_dir[i] = m_rcp_dir[i] >= T(0) ? 1 : 0;
        }
    }

    // Reciprocals converted from another component type, signs copied.
    template <typename U>
    explicit RayInfo(const RayInfo<U, N>& rhs)
      : m_rcp_dir(rhs.m_rcp_dir)
      , m_sgn_dir(rhs.m_sgn_dir)
    {
    }
};

using RayInfo3f = RayInfo<float, 3>;
using RayInfo3d = RayInfo<double, 3>;

}   // namespace foundation
