#pragma once

#include "foundation/math/scalar.h"

#include <Imath/ImathForward.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace foundation
{

//
// N-dimensional vector of T, stored as a plain array of N components and nothing else.
// The 2-, 3- and 4-dimensional vectors also name their components x, y, z and w; the
// names alias the array, so indexing with a run-time index is a plain load.
//

namespace vector_impl
{
    // Keeps a scalar operand out of template argument deduction.
    template <typename T> struct Identity { using Type = T; };

    template <typename T, std::size_t N>
    struct Storage
    {
        T m_comp[N];
    };

    template <typename T>
    struct Storage<T, 2>
    {
        union
        {
            T m_comp[2];
            struct { T x, y; };
        };
    };

    template <typename T>
    struct Storage<T, 3>
    {
        union
        {
            T m_comp[3];
            struct { T x, y, z; };
        };
    };

    template <typename T>
    struct Storage<T, 4>
    {
        union
        {
            T m_comp[4];
            struct { T x, y, z, w; };
        };
    };

    // Imath's vector of the same dimension, for 2 and 3 dimensions only.
    template <typename T, std::size_t N> struct ImathVec {};
    template <typename T> struct ImathVec<T, 2> { using Type = Imath::Vec2<T>; };
    template <typename T> struct ImathVec<T, 3> { using Type = Imath::Vec3<T>; };
}

template <typename T, std::size_t N>
class Vector
  : public vector_impl::Storage<T, N>
{
  public:
    using ValueType = T;
    static constexpr std::size_t Dimension = N;

    // Components are left uninitialized.
    Vector() = default;

    explicit Vector(const T val)
    {
        for (std::size_t i = 0; i < N; ++i)
            this->m_comp[i] = val;
    }

    // From the N components, first to last (vectors of 2 components and more).
    template <
        typename... U,
        typename std::enable_if<
            (N > 1) && sizeof...(U) == N && std::conjunction<std::is_convertible<U, T>...>::value,
            int>::type = 0>
    Vector(const U... values)
      : vector_impl::Storage<T, N>{ { static_cast<T>(values)... } }
    {
    }

    // From N consecutive values.
    template <typename U, typename std::enable_if<std::is_same<U, T>::value, int>::type = 0>
    explicit Vector(const U* rhs)
    {
        assert(rhs);
        for (std::size_t i = 0; i < N; ++i)
            this->m_comp[i] = rhs[i];
    }

    // Each component converted from another component type.
    template <typename U>
    explicit Vector(const Vector<U, N>& rhs)
    {
        for (std::size_t i = 0; i < N; ++i)
            this->m_comp[i] = static_cast<T>(rhs[i]);
    }

    // Imath interoperability in 2 and 3 dimensions (needs <Imath/ImathVec.h> where used).
    template <std::size_t K = N>
    explicit Vector(const typename vector_impl::ImathVec<T, K>::Type& rhs)
    {
        for (std::size_t i = 0; i < N; ++i)
            this->m_comp[i] = rhs[static_cast<int>(i)];
    }

    template <std::size_t K = N>
    operator typename vector_impl::ImathVec<T, K>::Type() const
    {
        typename vector_impl::ImathVec<T, K>::Type result;
        for (std::size_t i = 0; i < N; ++i)
            result[static_cast<int>(i)] = this->m_comp[i];
        return result;
    }

    T& operator[](const std::size_t i)
    {
        assert(i < N);
        return this->m_comp[i];
    }

    const T& operator[](const std::size_t i) const
    {
        assert(i < N);
        return this->m_comp[i];
    }
};

using Vector2i = Vector<int, 2>;
using Vector3i = Vector<int, 3>;
using Vector4i = Vector<int, 4>;
using Vector2u = Vector<std::size_t, 2>;
using Vector3u = Vector<std::size_t, 3>;
using Vector4u = Vector<std::size_t, 4>;
using Vector2f = Vector<float, 2>;
using Vector3f = Vector<float, 3>;
using Vector4f = Vector<float, 4>;
using Vector2d = Vector<double, 2>;
using Vector3d = Vector<double, 3>;
using Vector4d = Vector<double, 4>;

// Vectors are stored in arrays and files as their bare components.
static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a vector is its components alone");
static_assert(std::is_trivially_copyable<Vector3d>::value, "vectors are copied as plain data");


//
// Comparison.
//

template <typename T, std::size_t N>
inline bool operator==(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (!(lhs[i] == rhs[i]))
            return false;
    }

    return true;
}

template <typename T, std::size_t N>
inline bool operator!=(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return !(lhs == rhs);
}

// Every component pair approximately equal, tested in order.
template <typename T, std::size_t N>
inline bool feq(const Vector<T, N>& lhs, const Vector<T, N>& rhs, const T eps)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (!feq(lhs[i], rhs[i], eps))
            return false;
    }

    return true;
}

template <typename T, std::size_t N>
inline bool feq(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

// Every component approximately zero.
template <typename T, std::size_t N>
inline bool fz(const Vector<T, N>& v, const T eps)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (!fz(v[i], eps))
            return false;
    }

    return true;
}

template <typename T, std::size_t N>
inline bool fz(const Vector<T, N>& v)
{
    return fz(v, default_eps<T>());
}


//
// Arithmetic, component by component.
//

template <typename T, std::size_t N>
inline Vector<T, N> operator+(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = lhs[i] + rhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> operator-(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = lhs[i] - rhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> operator-(const Vector<T, N>& v)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = -v[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> operator*(const Vector<T, N>& v, const typename vector_impl::Identity<T>::Type s)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = v[i] * s;
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> operator*(const typename vector_impl::Identity<T>::Type s, const Vector<T, N>& v)
{
    return v * s;
}

// Floating-point vectors multiply by the reciprocal, integer vectors divide.
template <typename T, std::size_t N>
inline Vector<T, N> operator/(const Vector<T, N>& v, const typename vector_impl::Identity<T>::Type s)
{
    if constexpr (std::is_floating_point<T>::value)
        return v * (T(1.0) / s);
    else
    {
        Vector<T, N> result;
        for (std::size_t i = 0; i < N; ++i)
            result[i] = v[i] / s;
        return result;
    }
}

template <typename T, std::size_t N>
inline Vector<T, N> operator*(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = lhs[i] * rhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> operator/(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = lhs[i] / rhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator+=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs + rhs;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator-=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs - rhs;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator*=(Vector<T, N>& v, const typename vector_impl::Identity<T>::Type s)
{
    return v = v * s;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator/=(Vector<T, N>& v, const typename vector_impl::Identity<T>::Type s)
{
    return v = v / s;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator*=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs * rhs;
}

template <typename T, std::size_t N>
inline Vector<T, N>& operator/=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs / rhs;
}


//
// Products, norms and directions.
//

// Accumulated from zero, first component first.
template <typename T, std::size_t N>
inline T dot(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    T result(0);
    for (std::size_t i = 0; i < N; ++i)
        result += lhs[i] * rhs[i];
    return result;
}

template <typename T>
inline Vector<T, 3> cross(const Vector<T, 3>& lhs, const Vector<T, 3>& rhs)
{
    return Vector<T, 3>(
        lhs.y * rhs.z - lhs.z * rhs.y,
        lhs.z * rhs.x - lhs.x * rhs.z,
        lhs.x * rhs.y - lhs.y * rhs.x);
}

// Determinant of the 2x2 matrix whose columns are lhs and rhs.
template <typename T>
inline T det(const Vector<T, 2>& lhs, const Vector<T, 2>& rhs)
{
    return lhs.x * rhs.y - lhs.y * rhs.x;
}

template <typename T, std::size_t N>
inline T square_norm(const Vector<T, N>& v)
{
    return dot(v, v);
}

template <typename T, std::size_t N>
inline T norm(const Vector<T, N>& v)
{
    return std::sqrt(square_norm(v));
}

// v times 1 / |v|; the zero vector gives NaNs.
template <typename T, std::size_t N>
inline Vector<T, N> normalize(const Vector<T, N>& v)
{
    return v * (T(1.0) / norm(v));
}

// As normalize, but the zero vector gives the unit vector of the first axis.
template <typename T, std::size_t N>
inline Vector<T, N> safe_normalize(const Vector<T, N>& v)
{
    const T n = norm(v);

    if (n > T(0.0))
        return v * (T(1.0) / n);

    Vector<T, N> result(T(0.0));
    result[0] = T(1.0);
    return result;
}

// One Newton step towards unit length for a vector that is nearly unit already.
template <typename T, std::size_t N>
inline Vector<T, N> improve_normalization(const Vector<T, N>& v)
{
    return v * ((T(3.0) - square_norm(v)) * T(0.5));
}

template <typename T, std::size_t N>
inline bool is_normalized(const Vector<T, N>& v, const T eps)
{
    return feq(square_norm(v), T(1.0), eps);
}

template <typename T, std::size_t N>
inline bool is_normalized(const Vector<T, N>& v)
{
    return is_normalized(v, default_eps<T>());
}

// Mirror reflection of v about the unit normal n; v and the result point away from the surface.
template <typename T>
inline Vector<T, 3> reflect(const Vector<T, 3>& v, const Vector<T, 3>& n)
{
    return n * (T(2.0) * dot(v, n)) - v;
}

// Refraction of the incoming direction i (pointing away from the surface) through the
// unit normal n on its side, with eta the ratio of the index of i's side to the other
// side's. Returns false on total internal reflection, leaving t unchanged.
template <typename T>
inline bool refract(const Vector<T, 3>& i, const Vector<T, 3>& n, const T eta, Vector<T, 3>& t)
{
    const T cos_i = dot(i, n);
    const T sin2_t = eta * eta * (T(1.0) - cos_i * cos_i);

    if (sin2_t > T(1.0))
        return false;

    const T cos_t = std::sqrt(T(1.0) - sin2_t);
    t = n * (eta * cos_i - cos_t) - i * eta;
    return true;
}


//
// Component ranges.
//

template <typename T, std::size_t N>
inline Vector<T, N> clamp(const Vector<T, N>& v, const T low, const T high)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = clamp(v[i], low, high);
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> saturate(const Vector<T, N>& v)
{
    return clamp(v, T(0.0), T(1.0));
}

template <typename T, std::size_t N>
inline Vector<T, N> component_wise_min(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = rhs[i] < lhs[i] ? rhs[i] : lhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Vector<T, N> component_wise_max(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    Vector<T, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = rhs[i] > lhs[i] ? rhs[i] : lhs[i];
    return result;
}

template <typename T, std::size_t N>
inline T min_value(const Vector<T, N>& v)
{
    T result = v[0];
    for (std::size_t i = 1; i < N; ++i)
    {
        if (v[i] < result)
            result = v[i];
    }
    return result;
}

template <typename T, std::size_t N>
inline T max_value(const Vector<T, N>& v)
{
    T result = v[0];
    for (std::size_t i = 1; i < N; ++i)
    {
        if (v[i] > result)
            result = v[i];
    }
    return result;
}

// Indices of the extreme components; on ties the first one.
template <typename T, std::size_t N>
inline std::size_t min_index(const Vector<T, N>& v)
{
    std::size_t index = 0;
    for (std::size_t i = 1; i < N; ++i)
    {
        if (v[i] < v[index])
            index = i;
    }
    return index;
}

template <typename T, std::size_t N>
inline std::size_t max_index(const Vector<T, N>& v)
{
    std::size_t index = 0;
    for (std::size_t i = 1; i < N; ++i)
    {
        if (v[i] > v[index])
            index = i;
    }
    return index;
}

template <typename T, std::size_t N>
inline std::size_t min_abs_index(const Vector<T, N>& v)
{
    std::size_t index = 0;
    for (std::size_t i = 1; i < N; ++i)
    {
        if (std::abs(v[i]) < std::abs(v[index]))
            index = i;
    }
    return index;
}

template <typename T, std::size_t N>
inline std::size_t max_abs_index(const Vector<T, N>& v)
{
    std::size_t index = 0;
    for (std::size_t i = 1; i < N; ++i)
    {
        if (std::abs(v[i]) > std::abs(v[index]))
            index = i;
    }
    return index;
}

}   // namespace foundation
