#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/ray.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

//
// Text forms of math values: their numbers in order, separated by single blanks, with
// no brackets or line breaks. The stream operators use the stream's own settings and
// change none; to_string() gives what they write into a stream in its default state.
//

namespace foundation
{

namespace textforms_impl
{
    template <typename Values>
    std::ostream& write(std::ostream& s, const Values& values, const std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                s << ' ';
            s << values[i];
        }
        return s;
    }

    template <typename Values>
    void append(std::string& text, const Values& values, const std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                text += ' ';
            text += foundation::to_string(values[i]);
        }
    }
}

// The N components.
template <typename T, std::size_t N>
std::ostream& operator<<(std::ostream& s, const Vector<T, N>& v)
{
    return textforms_impl::write(s, v, N);
}

// Reads the N components with the stream's own extraction: the stream's state tells
// whether every number was read.
template <typename T, std::size_t N>
std::istream& operator>>(std::istream& s, Vector<T, N>& v)
{
    for (std::size_t i = 0; i < N; ++i)
        s >> v[i];
    return s;
}

// s, then the vector part.
template <typename T>
std::ostream& operator<<(std::ostream& s, const Quaternion<T>& q)
{
    return s << q.s << ' ' << q.v;
}

// The min corner, then the max corner.
template <typename T, std::size_t N>
std::ostream& operator<<(std::ostream& s, const AABBBase<T, N>& box)
{
    return s << box.min << ' ' << box.max;
}

// Reads the min corner, then the max corner, with the stream's own extraction and no
// check of the box: the stream's state tells whether every number was read.
template <typename T, std::size_t N>
std::istream& operator>>(std::istream& s, AABBBase<T, N>& box)
{
    for (std::size_t i = 0; i < N; ++i)
        s >> box.min[i];
    for (std::size_t i = 0; i < N; ++i)
        s >> box.max[i];
    return s;
}

// All elements row by row.
template <typename T, std::size_t M, std::size_t N>
std::ostream& operator<<(std::ostream& s, const Matrix<T, M, N>& m)
{
    return textforms_impl::write(s, m, M * N);
}

// Origin, direction, tmin, tmax.
template <typename T, std::size_t N>
std::ostream& operator<<(std::ostream& s, const Ray<T, N>& ray)
{
    return s << ray.m_org << ' ' << ray.m_dir << ' ' << ray.m_tmin << ' ' << ray.m_tmax;
}

// The local-to-parent matrix.
template <typename T>
std::ostream& operator<<(std::ostream& s, const Transform<T>& transform)
{
    return s << transform.get_local_to_parent();
}

namespace impl
{

template <typename T, std::size_t N>
struct ToString<Vector<T, N>, false>
{
    static std::string to_string(const Vector<T, N>& v)
    {
        std::string text;
        textforms_impl::append(text, v, N);
        return text;
    }
};

template <typename T>
struct ToString<Quaternion<T>, false>
{
    static std::string to_string(const Quaternion<T>& q)
    {
        return foundation::to_string(q.s) + ' ' + foundation::to_string(q.v);
    }
};

template <typename T, std::size_t N>
struct ToString<AABBBase<T, N>, false>
{
    static std::string to_string(const AABBBase<T, N>& box)
    {
        return foundation::to_string(box.min) + ' ' + foundation::to_string(box.max);
    }
};

template <typename T, std::size_t N>
struct ToString<AABB<T, N>, false>
  : public ToString<AABBBase<T, N>, false>
{
};

template <typename T, std::size_t M, std::size_t N>
struct ToString<Matrix<T, M, N>, false>
{
    static std::string to_string(const Matrix<T, M, N>& m)
    {
        std::string text;
        textforms_impl::append(text, m, M * N);
        return text;
    }
};

template <typename T, std::size_t N>
struct ToString<Ray<T, N>, false>
{
    static std::string to_string(const Ray<T, N>& ray)
    {
        return
            foundation::to_string(ray.m_org) + ' ' +
            foundation::to_string(ray.m_dir) + ' ' +
            foundation::to_string(ray.m_tmin) + ' ' +
            foundation::to_string(ray.m_tmax);
    }
};

template <typename T>
struct ToString<Transform<T>, false>
{
    static std::string to_string(const Transform<T>& transform)
    {
        return ToString<Matrix<T, 4, 4>, false>::to_string(transform.get_local_to_parent());
    }
};

// Imath's own stream form: "(x y)".
template <>
struct ToString<Imath::Vec2<double>, false>
{
    static std::string to_string(const Imath::Vec2<double>& v);
};

}   // namespace impl
}   // namespace foundation
