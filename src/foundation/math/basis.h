#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <cmath>

namespace foundation
{

//
// Orthonormal frame around a unit normal n with tangents u and v, right-handed in the
// order (u, n, v): cross(u, n) = v. Local coordinates of a direction d are
// (d . u, d . n, d . v), so the normal is the second local axis.
//

template <typename T>
class Basis3
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;

    // Vectors are left uninitialized.
    Basis3() = default;

    // Tangents chosen from the unit normal alone.
    explicit Basis3(const VectorType& normal)
    {
        build(normal);
    }

    // Tangents from the normal and a first tangent; a tangent parallel to the normal
    // gives NaNs.
    Basis3(const VectorType& normal, const VectorType& u)
    {
        build(normal, u);
    }

    // The three vectors stored as given.
    Basis3(const VectorType& normal, const VectorType& u, const VectorType& v)
      : m_n(normal), m_u(u), m_v(v)
    {
    }

    void build(const VectorType& normal)
    {
        const T s = normal.z < T(0.0) ? T(-1.0) : T(1.0);
        const T a = T(-1.0) / (s + normal.z);
        const T b = normal.x * normal.y * a;

        m_n = normal;
        m_u = VectorType(b, s + normal.y * normal.y * a, -normal.y);
        m_v = VectorType(T(1.0) + s * (normal.x * normal.x * a), s * b, -s * normal.x);
    }

    void build(const VectorType& normal, const VectorType& u)
    {
        const VectorType w = cross(u, normal);

        m_n = normal;
        m_v = w * (T(1.0) / norm(w));
        m_u = cross(normal, m_v);
    }

    VectorType transform_to_local(const VectorType& d) const
    {
        return VectorType(dot(d, m_u), dot(d, m_n), dot(d, m_v));
    }

    VectorType transform_to_parent(const VectorType& d) const
    {
        return m_u * d.x + m_n * d.y + m_v * d.z;
    }

    const VectorType& get_normal() const    { return m_n; }
    const VectorType& get_tangent_u() const { return m_u; }
    const VectorType& get_tangent_v() const { return m_v; }

  private:
    VectorType m_n;
    VectorType m_u;
    VectorType m_v;
};

using Basis3f = Basis3<float>;
using Basis3d = Basis3<double>;

}   // namespace foundation
