#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <Imath/ImathForward.h>

#include <cmath>

namespace foundation
{

//
// Quaternion of T: scalar part s, then vector part v. Unit quaternions are rotations.
//

template <typename T>
class Quaternion
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;

    T           s;
    VectorType  v;

    // Components are left uninitialized.
    Quaternion() = default;

    Quaternion(const T s_, const VectorType& v_) : s(s_), v(v_) {}

    template <typename U>
    explicit Quaternion(const Quaternion<U>& rhs) : s(static_cast<T>(rhs.s)), v(rhs.v) {}

    // Imath interoperability (needs <Imath/ImathQuat.h> where used).
    explicit Quaternion(const Imath::Quat<T>& rhs) : s(rhs.r), v(rhs.v) {}
    operator Imath::Quat<T>() const { return Imath::Quat<T>(s, v.x, v.y, v.z); }

    static Quaternion make_identity()
    {
        return Quaternion(T(1.0), VectorType(T(0.0)));
    }

    // Rotation by angle (radians) about axis; the axis is not normalized.
    static Quaternion make_rotation(const VectorType& axis, const T angle)
    {
        const T half_angle = T(0.5) * angle;
        return Quaternion(std::cos(half_angle), axis * std::sin(half_angle));
    }

    // Rotation that turns the unit vector from onto the unit vector to along the shorter
    // arc. Opposite directions give NaNs.
    static Quaternion make_rotation(const VectorType& from, const VectorType& to)
    {
        const T d = dot(from, to) + T(1.0);
        const VectorType e = cross(from, to);
        const T rcp_norm = T(1.0) / std::sqrt(dot(e, e) + d * d);
        return Quaternion(d * rcp_norm, e * rcp_norm);
    }
};

using Quaternionf = Quaternion<float>;
using Quaterniond = Quaternion<double>;


//
// Comparison.
//

template <typename T>
inline bool operator==(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return lhs.s == rhs.s && lhs.v == rhs.v;
}

template <typename T>
inline bool operator!=(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return !(lhs == rhs);
}

template <typename T>
inline bool feq(const Quaternion<T>& lhs, const Quaternion<T>& rhs, const T eps)
{
    return feq(lhs.s, rhs.s, eps) && feq(lhs.v, rhs.v, eps);
}

template <typename T>
inline bool feq(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}


//
// Arithmetic.
//

template <typename T>
inline Quaternion<T> operator+(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return Quaternion<T>(lhs.s + rhs.s, lhs.v + rhs.v);
}

template <typename T>
inline Quaternion<T> operator-(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return Quaternion<T>(lhs.s - rhs.s, lhs.v - rhs.v);
}

template <typename T>
inline Quaternion<T> operator-(const Quaternion<T>& q)
{
    return Quaternion<T>(-q.s, -q.v);
}

template <typename T>
inline Quaternion<T> operator*(const Quaternion<T>& q, const typename vector_impl::Identity<T>::Type rhs)
{
    return Quaternion<T>(q.s * rhs, q.v * rhs);
}

template <typename T>
inline Quaternion<T> operator*(const typename vector_impl::Identity<T>::Type lhs, const Quaternion<T>& q)
{
    return q * lhs;
}

template <typename T>
inline Quaternion<T> operator/(const Quaternion<T>& q, const typename vector_impl::Identity<T>::Type rhs)
{
    return q * (T(1.0) / rhs);
}

// Hamilton product: lhs applied after rhs.
template <typename T>
inline Quaternion<T> operator*(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return Quaternion<T>(
        lhs.s * rhs.s - dot(lhs.v, rhs.v),
        lhs.s * rhs.v + rhs.s * lhs.v + cross(lhs.v, rhs.v));
}

template <typename T>
inline Quaternion<T>& operator+=(Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return lhs = lhs + rhs;
}

template <typename T>
inline Quaternion<T>& operator-=(Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return lhs = lhs - rhs;
}

template <typename T>
inline Quaternion<T>& operator*=(Quaternion<T>& q, const typename vector_impl::Identity<T>::Type rhs)
{
    return q = q * rhs;
}

template <typename T>
inline Quaternion<T>& operator/=(Quaternion<T>& q, const typename vector_impl::Identity<T>::Type rhs)
{
    return q = q / rhs;
}

template <typename T>
inline Quaternion<T>& operator*=(Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return lhs = lhs * rhs;
}


//
// Norms, inverse and interpolation.
//

template <typename T>
inline T dot(const Quaternion<T>& lhs, const Quaternion<T>& rhs)
{
    return dot(lhs.v, rhs.v) + lhs.s * rhs.s;
}

template <typename T>
inline T square_norm(const Quaternion<T>& q)
{
    return dot(q, q);
}

template <typename T>
inline T norm(const Quaternion<T>& q)
{
    return std::sqrt(square_norm(q));
}

template <typename T>
inline Quaternion<T> conjugate(const Quaternion<T>& q)
{
    return Quaternion<T>(q.s, -q.v);
}

// No check for the zero quaternion.
template <typename T>
inline Quaternion<T> inverse(const Quaternion<T>& q)
{
    return conjugate(q) * (T(1.0) / square_norm(q));
}

template <typename T>
inline Quaternion<T> normalize(const Quaternion<T>& q)
{
    return q * (T(1.0) / norm(q));
}

template <typename T>
inline bool is_normalized(const Quaternion<T>& q, const T eps)
{
    return feq(square_norm(q), T(1.0), eps);
}

template <typename T>
inline bool is_normalized(const Quaternion<T>& q)
{
    return is_normalized(q, default_eps<T>());
}

// Axis and angle (radians) of a unit quaternion. A scalar part slightly outside
// [-1, 1], as rounding leaves it, counts as -1 or 1; a zero vector part gives the x axis.
template <typename T>
inline void extract_axis_angle(const Quaternion<T>& q, Vector<T, 3>& axis, T& angle)
{
    angle = T(2.0) * std::acos(clamp(q.s, T(-1.0), T(1.0)));

    const T m = norm(q.v);
    axis = m > T(0.0) ? q.v / m : Vector<T, 3>(T(1.0), T(0.0), T(0.0));
}

// Rotation of v by the unit quaternion q.
template <typename T>
inline Vector<T, 3> rotate(const Quaternion<T>& q, const Vector<T, 3>& v)
{
    const Vector<T, 3> t = T(2.0) * cross(q.v, v);
    return v + q.s * t + cross(q.v, t);
}

namespace quaternion_impl
{
    template <typename T> constexpr T slerp_threshold();
    template <> constexpr float slerp_threshold<float>() { return 1.0e-4f; }
    template <> constexpr double slerp_threshold<double>() { return 1.0e-6; }
}

// Spherical linear interpolation; q is not negated for the shorter arc and t is not clamped.
template <typename T>
inline Quaternion<T> slerp(const Quaternion<T>& p, const Quaternion<T>& q, const T t)
{
    const T k = clamp(dot(p, q), T(-1.0), T(1.0));
    const T sin_theta = std::sqrt(T(1.0) - k * k);

    if (sin_theta < quaternion_impl::slerp_threshold<T>())
        return p * (T(1.0) - t) + q * t;

    const T theta = std::acos(k);
    return (p * std::sin((T(1.0) - t) * theta) + q * std::sin(t * theta)) * (T(1.0) / sin_theta);
}

// Normalized linear interpolation with a cubic correction of t that follows the
// spherical interpolation closely, without trigonometric functions.
template <typename T>
inline Quaternion<T> fast_slerp(const Quaternion<T>& p, const Quaternion<T>& q, const T t)
{
    const T d = dot(p, q);
    const T a = ((T(-1.43519) * d + T(3.55645)) * d - T(3.2452)) * d + T(1.0904);
    const T b = (T(0.215638) * d - T(1.06021)) * d + T(0.848013);
    const T u = t - T(0.5);
    const T k = a * u * u + b;
    const T corrected_t = t + k * (t - T(1.0)) * u * t;
    return normalize(p * (T(1.0) - corrected_t) + q * corrected_t);
}

}   // namespace foundation
