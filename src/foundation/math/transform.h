#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <type_traits>

namespace foundation
{

//
// A pair of mutually inverse 4x4 matrices, local-to-parent and parent-to-local, that
// carries points, vectors, normals, rays and boxes between a local space and its
// parent space. Nothing here inverts a matrix except the constructor from one matrix.
//

template <typename T>
class Transform
{
  public:
    using ValueType = T;
    using MatrixType = Matrix<T, 4, 4>;
    using VectorType = Vector<T, 3>;
    using RayType = Ray<T, 3>;
    using AABBType = AABB<T, 3>;

    static const Transform m_identity;

    // Matrices are left uninitialized.
    Transform() = default;

    // The parent-to-local matrix is the inverse of local_to_parent (may throw
    // ExceptionSingularMatrix).
    explicit Transform(const MatrixType& local_to_parent)
      : m_local_to_parent(local_to_parent)
      , m_parent_to_local(inverse(local_to_parent))
    {
    }

    // The two matrices must be inverses of one another.
    constexpr Transform(const MatrixType& local_to_parent, const MatrixType& parent_to_local)
      : m_local_to_parent(local_to_parent)
      , m_parent_to_local(parent_to_local)
    {
    }

    template <typename U>
    explicit Transform(const Transform<U>& rhs)
      : m_local_to_parent(rhs.get_local_to_parent())
      , m_parent_to_local(rhs.get_parent_to_local())
    {
    }

    static constexpr Transform make_identity()
    {
        return Transform(MatrixType::make_identity(), MatrixType::make_identity());
    }

    const MatrixType& get_local_to_parent() const { return m_local_to_parent; }

    // True when the local-to-parent matrix is exactly the identity, so that skipping
    // the transform changes nothing but the sign of zero components.
    bool is_identity() const { return m_local_to_parent == MatrixType::make_identity(); }
    const MatrixType& get_parent_to_local() const { return m_parent_to_local; }

    // Applying (a * b) is applying a, then b.
    Transform operator*(const Transform& rhs) const
    {
        return Transform(
            rhs.m_local_to_parent * m_local_to_parent,
            m_parent_to_local * rhs.m_parent_to_local);
    }

    VectorType point_to_local(const VectorType& p) const   { return transform_point(m_parent_to_local, p); }
    VectorType point_to_parent(const VectorType& p) const  { return transform_point(m_local_to_parent, p); }

    // A point of another precision: widened (or narrowed) to T, transformed, the four
    // results converted back, then divided by w when w differs from 1, in U.
    template <typename U, typename = typename std::enable_if<!std::is_same<U, T>::value>::type>
    Vector<U, 3> point_to_parent(const Vector<U, 3>& p) const
    {
        const MatrixType& m = m_local_to_parent;
        const T x = static_cast<T>(p.x), y = static_cast<T>(p.y), z = static_cast<T>(p.z);

        Vector<U, 3> result(
            static_cast<U>(m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3)),
            static_cast<U>(m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3)),
            static_cast<U>(m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3)));

        const U w = static_cast<U>(m(3, 0) * x + m(3, 1) * y + m(3, 2) * z + m(3, 3));

        if (w != U(1.0))
            result *= U(1.0) / w;

        return result;
    }

    VectorType vector_to_local(const VectorType& v) const  { return transform_vector(m_parent_to_local, v); }
    VectorType vector_to_parent(const VectorType& v) const { return transform_vector(m_local_to_parent, v); }

    // Normals go through the transposed inverse; they are not renormalized.
    VectorType normal_to_local(const VectorType& n) const  { return transform_normal(m_local_to_parent, n); }
    VectorType normal_to_parent(const VectorType& n) const { return transform_normal(m_parent_to_local, n); }

    // The direction keeps the scale the matrix gives it, so a parameter t designates
    // corresponding points on both rays; tmin and tmax are copied.
    RayType to_local(const RayType& ray) const  { return transform_ray(m_parent_to_local, ray); }
    RayType to_parent(const RayType& ray) const { return transform_ray(m_local_to_parent, ray); }

    // Bounding box of the carried corners; an invalid box comes back unchanged.
    AABBType to_local(const AABBType& box) const  { return transform_box(m_parent_to_local, box); }
    AABBType to_parent(const AABBType& box) const { return transform_box(m_local_to_parent, box); }

  private:
    MatrixType m_local_to_parent;
    MatrixType m_parent_to_local;

    static VectorType transform_point(const MatrixType& m, const VectorType& p)
    {
        VectorType result(
            m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
            m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
            m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));

        const T w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);

        if (w != T(1.0))
            result *= T(1.0) / w;

        return result;
    }

    static VectorType transform_vector(const MatrixType& m, const VectorType& v)
    {
        return VectorType(
            m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
    }

    static VectorType transform_normal(const MatrixType& m, const VectorType& n)
    {
        return VectorType(
            m(0, 0) * n.x + m(1, 0) * n.y + m(2, 0) * n.z,
            m(0, 1) * n.x + m(1, 1) * n.y + m(2, 1) * n.z,
            m(0, 2) * n.x + m(1, 2) * n.y + m(2, 2) * n.z);
    }

    static RayType transform_ray(const MatrixType& m, const RayType& ray)
    {
        return RayType(
            transform_point(m, ray.m_org),
            transform_vector(m, ray.m_dir),
            ray.m_tmin,
            ray.m_tmax);
    }

    static AABBType transform_box(const MatrixType& m, const AABBType& box)
    {
        if (!box.is_valid())
            return box;

        // products[r][a][c]: row r of the matrix times corner c's coordinate on axis a.
        T products[4][3][2];
        for (std::size_t r = 0; r < 4; ++r)
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                products[r][a][0] = m(r, a) * box.min[a];
                products[r][a][1] = m(r, a) * box.max[a];
            }
        }

        AABBType result = AABBType::invalid();

        for (std::size_t i = 0; i < 8; ++i)
        {
            const std::size_t cx = i & 1, cy = (i >> 1) & 1, cz = (i >> 2) & 1;

            VectorType corner;
            for (std::size_t r = 0; r < 3; ++r)
                corner[r] = products[r][0][cx] + products[r][1][cy] + products[r][2][cz] + m(r, 3);

            const T w = products[3][0][cx] + products[3][1][cy] + products[3][2][cz] + m(3, 3);

            if (w != T(1.0))
                corner *= T(1.0) / w;

            result.insert(corner);
        }

        return result;
    }
};

template <typename T>
const Transform<T> Transform<T>::m_identity = Transform<T>::make_identity();

// Exact equality of the local-to-parent matrices; the parent-to-local matrices are not compared.
template <typename T>
inline bool operator==(const Transform<T>& lhs, const Transform<T>& rhs)
{
    return lhs.get_local_to_parent() == rhs.get_local_to_parent();
}

template <typename T>
inline bool operator!=(const Transform<T>& lhs, const Transform<T>& rhs)
{
    return !(lhs == rhs);
}

using Transformf = Transform<float>;
using Transformd = Transform<double>;

// Approximate equality of the local-to-parent matrices.
template <typename T>
inline bool feq(const Transform<T>& lhs, const Transform<T>& rhs, const T eps)
{
    return feq(lhs.get_local_to_parent(), rhs.get_local_to_parent(), eps);
}

template <typename T>
inline bool feq(const Transform<T>& lhs, const Transform<T>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

}   // namespace foundation
