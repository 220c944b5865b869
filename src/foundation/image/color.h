/*
 * Provides a small colour value type and the arithmetic on it. The general template keeps its
 * components in an array, while the forms for three and four components replace it with named
 * members and add conversions to and from Imath colours. All three forms offer the same indexing,
 * and the free functions below are written once against that indexing, so they serve every
 * component count. In a four-component colour they therefore treat alpha like any other component.
 * A text conversion is hooked into the library's string formatting at the end.
 */
#pragma once

#include "foundation/math/scalar.h"
#include "foundation/utility/tostring.h"

#include <ImathForward.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// A colour of N components of type T. The three- and four-component forms name
// their components r, g, b (and a, alpha last); four-component pixels are stored
// premultiplied.
//

template <typename T, std::size_t N>
class Color
{
  public:
    using ValueType = T;
    static constexpr std::size_t Components = N;

    // Leaves the components unset in a declaration such as "Color3f c;", while "Color3f()" sets
    // them to zero.
    Color() = default;
    // Explicit, so that a plain number does not turn into a colour of equal components unasked.
    explicit Color(const T val) { for (std::size_t i = 0; i < N; ++i) m_comp[i] = val; }
    // Reads N consecutive values; the caller must supply at least that many.
    explicit Color(const T* rhs) { for (std::size_t i = 0; i < N; ++i) m_comp[i] = rhs[i]; }

    // Components are cast one by one without any scaling, so a conversion from float to an 8-bit
    // type drops the fraction: 0.9 becomes 0 and 1.0 becomes 1, not 255.
    template <typename U>
    explicit Color(const Color<U, N>& rhs) { for (std::size_t i = 0; i < N; ++i) m_comp[i] = static_cast<T>(rhs[i]); }

    // The index is not checked; it must be below N.
    T& operator[](const std::size_t i) { return m_comp[i]; }
    const T& operator[](const std::size_t i) const { return m_comp[i]; }

  private:
    T m_comp[N];
};

// Replaces the general template entirely, so whatever the free functions need, above all
// operator[] and the default constructor, has to be repeated here.
template <typename T>
class Color<T, 3>
{
  public:
    using ValueType = T;
    static constexpr std::size_t Components = 3;

    // Indexing counts on from r, so these members must stay adjacent and in this order, with
    // nothing declared between them.
    T r, g, b;

    Color() = default;
    explicit Color(const T val) : r(val), g(val), b(val) {}
    Color(const T r_, const T g_, const T b_) : r(r_), g(g_), b(b_) {}
    explicit Color(const T* rhs) : r(rhs[0]), g(rhs[1]), b(rhs[2]) {}

    template <typename U>
    explicit Color(const Color<U, 3>& rhs)
      : r(static_cast<T>(rhs.r)), g(static_cast<T>(rhs.g)), b(static_cast<T>(rhs.b)) {}

    // Imath's three-component colour is built on its vector type and so names its components x, y
    // and z; the four-component one uses r, g, b and a.
    template <typename U>
    explicit Color(const Imath::Color3<U>& rhs)
      : r(static_cast<T>(rhs.x)), g(static_cast<T>(rhs.y)), b(static_cast<T>(rhs.z)) {}

    template <typename U>
    explicit operator Imath::Color3<U>() const
    {
        return Imath::Color3<U>(static_cast<U>(r), static_cast<U>(g), static_cast<U>(b));
    }

    T& operator[](const std::size_t i) { return (&r)[i]; }
    const T& operator[](const std::size_t i) const { return (&r)[i]; }
};

template <typename T>
class Color<T, 4>
{
  public:
    using ValueType = T;
    static constexpr std::size_t Components = 4;

    T r, g, b, a;

    Color() = default;
    explicit Color(const T val) : r(val), g(val), b(val), a(val) {}
    Color(const T r_, const T g_, const T b_, const T a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Takes the RGB as it is, without multiplying it by alpha. For a premultiplied pixel the
    // caller must have done that already.
    Color(const Color<T, 3>& rgb, const T a_) : r(rgb.r), g(rgb.g), b(rgb.b), a(a_) {}
    explicit Color(const T* rhs) : r(rhs[0]), g(rhs[1]), b(rhs[2]), a(rhs[3]) {}

    template <typename U>
    explicit Color(const Color<U, 4>& rhs)
      : r(static_cast<T>(rhs.r)), g(static_cast<T>(rhs.g)), b(static_cast<T>(rhs.b)), a(static_cast<T>(rhs.a)) {}

    template <typename U>
    explicit Color(const Imath::Color4<U>& rhs)
      : r(static_cast<T>(rhs.r)), g(static_cast<T>(rhs.g)), b(static_cast<T>(rhs.b)), a(static_cast<T>(rhs.a)) {}

    template <typename U>
    explicit operator Imath::Color4<U>() const
    {
        return Imath::Color4<U>(static_cast<U>(r), static_cast<U>(g), static_cast<U>(b), static_cast<U>(a));
    }

    // Drops alpha without dividing by it, so the RGB of a premultiplied pixel stays premultiplied:
    // (0.5, 0, 0, 0.5) gives (0.5, 0, 0).
    Color<T, 3> rgb() const { return Color<T, 3>(r, g, b); }

    T& operator[](const std::size_t i) { return (&r)[i]; }
    const T& operator[](const std::size_t i) const { return (&r)[i]; }
};

using Color3f = Color<float, 3>;
using Color3d = Color<double, 3>;
using Color4f = Color<float, 4>;
using Color4d = Color<double, 4>;
using Color3b = Color<std::uint8_t, 3>;
using Color4b = Color<std::uint8_t, 4>;


//
// Component-wise operations.
//

#define FOUNDATION_COLOR_BINARY_OP(OP)                                                      \
    template <typename T, std::size_t N>                                                    \
    inline Color<T, N> operator OP(const Color<T, N>& lhs, const Color<T, N>& rhs)          \
    {                                                                                       \
        Color<T, N> result;                                                                 \
        for (std::size_t i = 0; i < N; ++i) result[i] = lhs[i] OP rhs[i];                   \
        return result;                                                                      \
    }                                                                                       \
    template <typename T, std::size_t N>                                                    \
    inline Color<T, N> operator OP(const Color<T, N>& lhs, const T rhs)                     \
    {                                                                                       \
        Color<T, N> result;                                                                 \
        for (std::size_t i = 0; i < N; ++i) result[i] = lhs[i] OP rhs;                      \
        return result;                                                                      \
    }                                                                                       \
    template <typename T, std::size_t N>                                                    \
    inline Color<T, N>& operator OP##=(Color<T, N>& lhs, const Color<T, N>& rhs)            \
    {                                                                                       \
        for (std::size_t i = 0; i < N; ++i) lhs[i] OP##= rhs[i];                            \
        return lhs;                                                                         \
    }                                                                                       \
    template <typename T, std::size_t N>                                                    \
    inline Color<T, N>& operator OP##=(Color<T, N>& lhs, const T rhs)                       \
    {                                                                                       \
        for (std::size_t i = 0; i < N; ++i) lhs[i] OP##= rhs;                               \
        return lhs;                                                                         \
    }

// Each use defines four functions: colour with colour, colour with scalar, and the assigning form
// of both. The scalar must have exactly the component type, because T is deduced from both
// arguments: a Color3f times 2.0f compiles, times 2.0 does not. Results are stored back in T, so
// 8-bit components wrap: 200 + 100 gives 44.
FOUNDATION_COLOR_BINARY_OP(+)
FOUNDATION_COLOR_BINARY_OP(-)
FOUNDATION_COLOR_BINARY_OP(*)
FOUNDATION_COLOR_BINARY_OP(/)

#undef FOUNDATION_COLOR_BINARY_OP

template <typename T, std::size_t N>
inline Color<T, N> operator*(const T lhs, const Color<T, N>& rhs)
{
    // Swapping the operands is harmless for a product; subtraction and division get no
    // scalar-first form here.
    return rhs * lhs;
}

template <typename T, std::size_t N>
inline Color<T, N> operator-(const Color<T, N>& c)
{
    Color<T, N> result;
    for (std::size_t i = 0; i < N; ++i) result[i] = -c[i];
    return result;
}

// Exact comparison of every component.
template <typename T, std::size_t N>
inline bool operator==(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    // A NaN differs even from itself, so a colour that holds one is not equal to its own copy.
    for (std::size_t i = 0; i < N; ++i)
    {
        if (lhs[i] != rhs[i])
            return false;
    }
    return true;
}

template <typename T, std::size_t N>
inline bool operator!=(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    // Defined as the negation, so the two operators cannot disagree, with NaN either.
    return !(lhs == rhs);
}

// Scalar feq on every component, in index order.
template <typename T, std::size_t N, typename Eps>
inline bool feq(const Color<T, N>& lhs, const Color<T, N>& rhs, const Eps eps)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        // Calls the scalar overload, which must be declared above this template: built-in types
        // bring no namespace in which a later declaration would be found.
        if (!feq(lhs[i], rhs[i], static_cast<T>(eps)))
            return false;
    }
    return true;
}

template <typename T, std::size_t N>
inline bool feq(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

// Every component raised to at least, or lowered to at most, a bound.
template <typename T, std::size_t N>
inline Color<T, N> clamp_low(const Color<T, N>& c, const T low)
{
    Color<T, N> result;
    // Written so that a NaN, for which the comparison is false, is kept and not replaced by the
    // bound.
    for (std::size_t i = 0; i < N; ++i) result[i] = c[i] < low ? low : c[i];
    return result;
}

template <typename T, std::size_t N>
inline Color<T, N> clamp_high(const Color<T, N>& c, const T high)
{
    Color<T, N> result;
    for (std::size_t i = 0; i < N; ++i) result[i] = c[i] > high ? high : c[i];
    return result;
}

template <typename T, std::size_t N>
inline Color<T, N> clamp(const Color<T, N>& c, const T low, const T high)
{
    // The upper bound is applied last and wins if the bounds cross: with low 2 and high 1 every
    // ordinary value ends as 1.
    return clamp_high(clamp_low(c, low), high);
}

template <typename T, std::size_t N>
inline Color<T, N> saturate(const Color<T, N>& c)
{
    // (-0.5, 0.5, 3) becomes (0, 0.5, 1); a NaN component stays NaN.
    return clamp(c, T(0.0), T(1.0));
}

template <typename T, std::size_t N>
inline Color<T, N> component_wise_min(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    Color<T, N> result;
    // On a tie or a NaN on either side the left operand's component is taken, so the order of the
    // arguments matters: a NaN on the right is ignored, one on the left is kept.
    for (std::size_t i = 0; i < N; ++i) result[i] = rhs[i] < lhs[i] ? rhs[i] : lhs[i];
    return result;
}

template <typename T, std::size_t N>
inline Color<T, N> component_wise_max(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    Color<T, N> result;
    for (std::size_t i = 0; i < N; ++i) result[i] = rhs[i] > lhs[i] ? rhs[i] : lhs[i];
    return result;
}

template <typename T, std::size_t N>
inline T min_value(const Color<T, N>& c)
{
    // Starting from the first component means that a NaN there is returned, whereas a NaN in a
    // later one is passed over.
    T value = c[0];
    for (std::size_t i = 1; i < N; ++i) if (c[i] < value) value = c[i];
    return value;
}

template <typename T, std::size_t N>
inline T max_value(const Color<T, N>& c)
{
    T value = c[0];
    for (std::size_t i = 1; i < N; ++i) if (c[i] > value) value = c[i];
    return value;
}

// Sum of the components divided by their count.
template <typename T, std::size_t N>
inline T average_value(const Color<T, N>& c)
{
    // Alpha counts in a four-component colour: (0.2, 0.4, 0.6, 1.0) averages 0.55, its RGB alone
    // 0.4.
    T sum = c[0];
    for (std::size_t i = 1; i < N; ++i) sum += c[i];
    return sum / static_cast<T>(N);
}

template <typename T, std::size_t N>
inline bool has_nan(const Color<T, N>& c)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (std::isnan(c[i]))
            return true;
    }
    return false;
}

// Relative luminance of a linear RGB colour (Y of CIE XYZ).
template <typename T>
inline T luminance(const Color<T, 3>& c)
{
    // The weights add up to 1, so a grey (v, v, v) has luminance v, apart from rounding.
    return c.r * T(0.212671) + c.g * T(0.715160) + c.b * T(0.072169);
}


//
// Text form: the components separated by single blanks.
//

namespace impl
{
    template <typename T, std::size_t N>
    struct ToString<Color<T, N>, false>
    {
        static std::string to_string(const Color<T, N>& c)
        {
            // Hands the components over as an array of N values from the first one, which relies
            // on their lying side by side.
            return foundation::to_string(&c[0], N, " ");
        }
    };
}

}   // namespace foundation
