#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>

namespace foundation
{

//
// Intersection of a ray with a curve ribbon, in ray space: the curve is carried by a
// rigid transform that takes the ray to the positive z axis from the origin, then
// subdivided to a depth that grows with its bending relative to its width, and the
// nearly straight pieces left are tested against the ribbon's width. A hit gives the
// distance t, the parameter v along the curve and u across the ribbon (0.5 on the
// centre line). Stateless; no operation allocates.
//

template <typename BezierCurveType>
class BezierCurveIntersector
{
  public:
    using ValueType = typename BezierCurveType::ValueType;
    using VectorType = Vector<ValueType, 3>;
    using MatrixType = Matrix<ValueType, 4, 4>;
    using RayType = Ray<ValueType, 3>;

    static constexpr std::size_t Degree = BezierCurveType::Degree;

    // On entry t is the closest distance so far, in units of the ray's direction. On a
    // closer hit, writes t, u and v and returns true; otherwise writes nothing. Only the
    // ray's direction is read; xfm is the ray-space matrix of the ray. Linear curves are
    // not subdivided.
    static bool intersect(
        const BezierCurveType&  curve,
        const RayType&          ray,
        const MatrixType&       xfm,
        ValueType&              u,
        ValueType&              v,
        ValueType&              t,
        const ValueType         epsilon = ValueType(0.05),
        const std::size_t       max_depth = 5);

    // Whether the curve hits the ray within its tmax (in units of the ray's direction),
    // the any-hit form of the above.
    static bool intersect(
        const BezierCurveType&  curve,
        const RayType&          ray,
        const MatrixType&       xfm,
        const ValueType         epsilon = ValueType(0.05),
        const std::size_t       max_depth = 5);

    // Subdivision depth for a curve already in ray space.
    static std::size_t compute_depth(
        const BezierCurveType&  curve,
        const ValueType         epsilon,
        const std::size_t       max_depth);

    // Searches a piece already in ray space, spanning [va, vb] of the whole curve, for a
    // hit not farther than t (a ray-space distance). With update true, the nearest such
    // hit is written (a curve that bends back may cross the ray more than once); with
    // update false, the first hit found only returns true.
    static bool converge(
        const std::size_t       depth,
        const BezierCurveType&  curve,
        const ValueType         radius,
        const ValueType         va,
        const ValueType         vb,
        ValueType&              u,
        ValueType&              v,
        ValueType&              t,
        const bool              update);

  private:
    static bool converge_leaf(
        const BezierCurveType&  curve,
        const ValueType         va,
        const ValueType         vb,
        ValueType&              u,
        ValueType&              v,
        ValueType&              t,
        const bool              update);

    static ValueType dot2(const VectorType& a, const VectorType& b)
    {
        return a[0] * b[0] + a[1] * b[1];
    }

    // Clamped to [0, 1]; NaN gives 0.
    static ValueType saturate(const ValueType x)
    {
        return x > ValueType(0.0) ? (x < ValueType(1.0) ? x : ValueType(1.0)) : ValueType(0.0);
    }
};


// The rigid transform that takes the ray's origin to the origin and its direction to
// the positive z axis, with row 1 = row 2 x row 0 (a right-handed frame): the ray-space
// matrix that curve intersection expects.
template <typename T>
Matrix<T, 4, 4> make_ray_space_matrix(const Ray<T, 3>& ray)
{
    const Vector<T, 3>& o = ray.m_org;
    const Vector<T, 3>& d = ray.m_dir;
    const Vector<T, 3> n = d / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const T h = std::sqrt(n[2] * n[2] + n[0] * n[0]);

    Matrix<T, 4, 4> m;

    if (h > T(0.0))
    {
        const T r = T(1.0) / h;
        const T rows[12] =
        {
            n[2] * r, T(0.0), -n[0] * r, (n[0] * o[2] - n[2] * o[0]) * r,
            -n[0] * n[1] * r, h, -n[1] * n[2] * r, (o[0] * n[0] * n[1] + o[2] * n[1] * n[2]) * r - h * o[1],
            n[0], n[1], n[2], -(o[0] * n[0] + o[1] * n[1] + o[2] * n[2])
        };
        for (std::size_t i = 0; i < 12; ++i)
            m[i] = rows[i];
    }
    else
    {
        // Along the y axis.
        const T s = n[1] > T(0.0) ? T(1.0) : T(-1.0);
        const T rows[12] =
        {
            T(1.0), T(0.0), T(0.0), -o[0],
            T(0.0), T(0.0), -s, s * o[2],
            T(0.0), s, T(0.0), -s * o[1]
        };
        for (std::size_t i = 0; i < 12; ++i)
            m[i] = rows[i];
    }

    m(3, 0) = T(0.0);
    m(3, 1) = T(0.0);
    m(3, 2) = T(0.0);
    m(3, 3) = T(1.0);

    return m;
}


//
// BezierCurveIntersector class implementation.
//

template <typename BezierCurveType>
std::size_t BezierCurveIntersector<BezierCurveType>::compute_depth(
    const BezierCurveType&      curve,
    const ValueType             epsilon,
    const std::size_t           max_depth)
{
    if constexpr (Degree == 1)
        return 0;
    else
    {
        // Largest component of the second differences of the control points.
        ValueType l0 = ValueType(0.0);
        for (std::size_t i = 0; i + 2 <= Degree; ++i)
        {
            for (std::size_t k = 0; k < 3; ++k)
            {
                const ValueType d = std::abs(
                    curve.m_ctrl_pts[i][k] - ValueType(2.0) * curve.m_ctrl_pts[i + 1][k] + curve.m_ctrl_pts[i + 2][k]);
                if (d > l0)
                    l0 = d;
            }
        }

        // 2 sqrt(2) and 6 sqrt(2); 0.7213475 is 1 / ln(4).
        const ValueType k = Degree == 2 ? ValueType(2.828427) : ValueType(8.485281);
        const ValueType d =
            std::log(l0 * k / ((epsilon * curve.get_max_width()) * ValueType(8.0))) * ValueType(0.7213475);

        // Negative or NaN gives 0; an infinite depth (zero width or tolerance) the maximum.
        if (!(d >= ValueType(0.0)))
            return 0;
        if (d >= static_cast<ValueType>(max_depth))
            return max_depth;
        return static_cast<std::size_t>(d);
    }
}

template <typename BezierCurveType>
bool BezierCurveIntersector<BezierCurveType>::intersect(
    const BezierCurveType&      curve,
    const RayType&              ray,
    const MatrixType&           xfm,
    ValueType&                  u,
    ValueType&                  v,
    ValueType&                  t,
    const ValueType             epsilon,
    const std::size_t           max_depth)
{
    const BezierCurveType ray_space_curve(curve, xfm);
    const std::size_t depth = compute_depth(ray_space_curve, epsilon, max_depth);

    // Ray space measures distances in world units.
    const VectorType& dir = ray.m_dir;
    const ValueType dir_length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    ValueType limit = t * dir_length;

    if (!converge(depth, ray_space_curve, ray_space_curve.get_max_width() * ValueType(0.5), ValueType(0.0), ValueType(1.0), u, v, limit, true))
        return false;

    t = limit / dir_length;
    return true;
}

template <typename BezierCurveType>
bool BezierCurveIntersector<BezierCurveType>::intersect(
    const BezierCurveType&      curve,
    const RayType&              ray,
    const MatrixType&           xfm,
    const ValueType             epsilon,
    const std::size_t           max_depth)
{
    const BezierCurveType ray_space_curve(curve, xfm);
    const std::size_t depth = compute_depth(ray_space_curve, epsilon, max_depth);

    const VectorType& dir = ray.m_dir;
    ValueType limit = ray.m_tmax * std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    ValueType u, v;

    return converge(depth, ray_space_curve, ray_space_curve.get_max_width() * ValueType(0.5), ValueType(0.0), ValueType(1.0), u, v, limit, false);
}

template <typename BezierCurveType>
bool BezierCurveIntersector<BezierCurveType>::converge(
    const std::size_t           depth,
    const BezierCurveType&      curve,
    const ValueType             radius,
    const ValueType             va,
    const ValueType             vb,
    ValueType&                  u,
    ValueType&                  v,
    ValueType&                  t,
    const bool                  update)
{
    const AABB<ValueType, 3> bbox = curve.compute_bbox();

    if (bbox.min[2] > t || bbox.max[2] < ValueType(1.0e-6) ||
        bbox.min[0] > radius || bbox.max[0] < -radius ||
        bbox.min[1] > radius || bbox.max[1] < -radius)
        return false;

    if (depth == 0)
        return converge_leaf(curve, va, vb, u, v, t, update);

    // The halves' opacities and colours are never read here.
    BezierCurveType left, right;
    curve.split_shape(left, right);

    const ValueType vm = (va + vb) * ValueType(0.5);

    const bool left_hit = converge(depth - 1, left, radius, va, vm, u, v, t, update);

    if (left_hit && !update)
        return true;

    // A hit on the right half is nearer than the left one, which narrowed t.
    const bool right_hit = converge(depth - 1, right, radius, vm, vb, u, v, t, update);

    return left_hit || right_hit;
}

template <typename BezierCurveType>
bool BezierCurveIntersector<BezierCurveType>::converge_leaf(
    const BezierCurveType&      curve,
    const ValueType             va,
    const ValueType             vb,
    ValueType&                  u,
    ValueType&                  v,
    ValueType&                  t,
    const bool                  update)
{
    // In the xy plane of ray space, where the ray is the point (0, 0).
    const VectorType* p = curve.m_ctrl_pts;
    const VectorType& first = p[0];
    const VectorType& last = p[Degree];

    const VectorType dir = last - first;
    const ValueType dir_square_length = dot2(dir, dir);

    // A piece seen exactly end-on has no chord parameter.
    if (dir_square_length == ValueType(0.0))
        return false;

    // The ribbon ends flat at the first and last control points.
    VectorType a = p[1] - first;
    if (dot2(a, dir) < ValueType(0.0))
        a = -a;
    if (dot2(a, first) > ValueType(0.0))
        return false;

    VectorType b = last - p[Degree - 1];
    if (dot2(b, dir) < ValueType(0.0))
        b = -b;
    if (dot2(b, last) < ValueType(0.0))
        return false;

    // Parameter of the point of the chord nearest the ray.
    const ValueType w = saturate(-dot2(first, dir) / dir_square_length);

    const VectorType point = curve.evaluate_point(w);
    if (point[2] > t)
        return false;

    // A hit must lie farther along the ray than the local width.
    const ValueType width = curve.evaluate_width(w);
    if (point[2] <= width)
        return false;

    if (point[0] * point[0] + point[1] * point[1] >= ValueType(0.25) * width * width)
        return false;

    if (!update)
        return true;

    t = point[2];
    v = w * vb + (ValueType(1.0) - w) * va;

    // The side of the centre line on which the ray passes.
    VectorType tangent = curve.evaluate_tangent(w);
    const ValueType tangent_length = std::sqrt(dot2(tangent, tangent));
    if (tangent_length > ValueType(0.0))
        tangent /= tangent_length;

    u = saturate((ValueType(0.5) * width + (tangent[0] * point[1] - tangent[1] * point[0])) / width);

    return true;
}

}   // namespace foundation
