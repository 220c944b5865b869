#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace foundation
{

//
// Constants.
//

template <typename T> constexpr T Pi()          { return T(3.1415926535897932); }
template <typename T> constexpr T TwoPi()       { return T(6.2831853071795865); }
template <typename T> constexpr T HalfPi()      { return T(1.5707963267948966); }
template <typename T> constexpr T RcpPi()       { return T(0.3183098861837907); }
template <typename T> constexpr T RcpTwoPi()    { return T(0.1591549430918953); }
template <typename T> constexpr T RcpFourPi()   { return T(0.0795774715459477); }
template <typename T> constexpr T SqrtTwo()     { return T(1.4142135623730950); }


//
// Angles.
//

template <typename T>
inline T deg_to_rad(const T angle)
{
    return angle * (Pi<T>() / T(180.0));
}

template <typename T>
inline T rad_to_deg(const T angle)
{
    return angle * (T(180.0) / Pi<T>());
}


//
// Powers and integer logarithms.
//

template <typename T>
inline T square(const T x)
{
    return x * x;
}

// x^N with the exponent fixed at compile time.
template <std::size_t N, typename T>
inline T pow_int(const T x)
{
    T result(1);
    for (std::size_t i = 0; i < N; ++i)
        result *= x;
    return result;
}

// x^n by repeated squaring.
template <typename T>
inline T pow_int(T x, std::size_t n)
{
    T result(1);

    while (n > 0)
    {
        if (n & 1)
            result *= x;
        x *= x;
        n >>= 1;
    }

    return result;
}

template <typename T>
inline bool is_pow2(const T x)
{
    static_assert(std::is_integral<T>::value, "is_pow2 takes integers");
    return x > 0 && (x & (x - 1)) == 0;
}

// Smallest power of two greater than or equal to x (x > 0).
template <typename T>
inline T next_pow2(T x)
{
    static_assert(std::is_integral<T>::value, "next_pow2 takes integers");
    assert(x > 0);

    using U = typename std::make_unsigned<T>::type;
    U u = static_cast<U>(x) - 1;

    for (std::size_t shift = 1; shift < sizeof(U) * 8; shift <<= 1)
        u |= u >> shift;

    return static_cast<T>(u + 1);
}

// Floor of the base-2 logarithm of x (x > 0).
template <typename T>
inline T log2_int(T x)
{
    static_assert(std::is_integral<T>::value, "log2_int takes integers");
    assert(x > 0);

    T result = 0;
    while (x >>= 1)
        ++result;
    return result;
}


//
// Multiples, factorials and binomial coefficients.
//

// Smallest multiple of m greater than or equal to x.
template <typename T>
inline T next_multiple(const T x, const T m)
{
    assert(m > 0);
    return ((x + m - 1) / m) * m;
}

// Largest multiple of m less than or equal to x.
template <typename T>
inline T prev_multiple(const T x, const T m)
{
    assert(m > 0);
    return (x / m) * m;
}

template <typename T>
inline T factorial(T n)
{
    T result(1);
    while (n > 1)
        result *= n--;
    return result;
}

// n choose k.
template <typename T>
inline T binomial(const T n, T k)
{
    if (k > n)
        return T(0);

    if (k > n - k)
        k = n - k;

    T result(1);
    for (T i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;

    return result;
}


//
// Clamping, wrapping and rounding.
//

template <typename T>
inline T clamp(const T x, const T low, const T high)
{
    return x < low ? low : x > high ? high : x;
}

template <typename T>
inline T saturate(const T x)
{
    return clamp(x, T(0.0), T(1.0));
}

// The value wrapped into [0, 1).
template <typename T>
inline T wrap(const T x)
{
    const T y = x - std::floor(x);
    return y < T(1.0) ? y : T(0.0);     // x - floor(x) rounds to 1 for tiny negative x
}

template <typename Int, typename T>
inline Int truncate(const T x)
{
    return static_cast<Int>(x);
}

// Round to the nearest integer, halfway cases away from zero.
template <typename Int, typename T>
inline Int round(const T x)
{
    return static_cast<Int>(std::round(x));
}

template <typename T>
inline T fast_floor(const T x)
{
    const T t = static_cast<T>(static_cast<std::int64_t>(x));
    return x < t ? t - T(1.0) : t;
}

template <typename T>
inline T fast_ceil(const T x)
{
    const T t = static_cast<T>(static_cast<std::int64_t>(x));
    return x > t ? t + T(1.0) : t;
}

// x - floor(x).
template <typename T>
inline T frac(const T x)
{
    return x - std::floor(x);
}

// Remainder of x / y with the sign of y (so in [0, y) for y > 0).
template <typename T>
inline T mod(const T x, const T y)
{
    if constexpr (std::is_integral<T>::value)
    {
        const T r = static_cast<T>(x % y);
        return (r != 0 && ((r < 0) != (y < 0))) ? static_cast<T>(r + y) : r;
    }
    else return x - y * std::floor(x / y);
}


//
// Bit rotations.
//

inline std::uint32_t rotl32(const std::uint32_t x, const int n)
{
    return (x << (n & 31)) | (x >> ((32 - n) & 31));
}

inline std::uint64_t rotl64(const std::uint64_t x, const int n)
{
    return (x << (n & 63)) | (x >> ((64 - n) & 63));
}

inline std::uint32_t rotr32(const std::uint32_t x, const int n)
{
    return (x >> (n & 31)) | (x << ((32 - n) & 31));
}

inline std::uint64_t rotr64(const std::uint64_t x, const int n)
{
    return (x >> (n & 63)) | (x << ((64 - n) & 63));
}


//
// Interpolation.
//

// Hermite smooth step from 0 at a to 1 at b.
template <typename T>
inline T smoothstep(const T a, const T b, const T x)
{
    if (x <= a) return T(0.0);
    if (x >= b) return T(1.0);

    const T t = (x - a) / (b - a);
    return t * t * (T(3.0) - T(2.0) * t);
}

// a * (1 - t) + b * t, not clamped.
template <typename T, typename U>
inline T lerp(const T& a, const T& b, const U t)
{
    return a * (U(1.0) - t) + b * t;
}

// Linear blend with t clamped to [0, 1]: exactly a for t <= 0 and b for t >= 1.
template <typename T, typename U>
inline T mix(const T& a, const T& b, const U t)
{
    if (t <= U(0.0)) return a;
    if (t >= U(1.0)) return b;
    return lerp(a, b, t);
}

// Where x lies between a (0) and b (1), not clamped.
template <typename U, typename T>
inline U inverse_lerp(const T a, const T b, const T x)
{
    return static_cast<U>(x - a) / static_cast<U>(b - a);
}

template <typename T>
inline T inverse_lerp(const T a, const T b, const T x)
{
    return (x - a) / (b - a);
}

// x remapped from [min1, max1] to [min2, max2].
template <typename T, typename U>
inline U fit(const T x, const T min1, const T max1, const U min2, const U max2)
{
    return lerp(min2, max2, inverse_lerp<U>(min1, max1, x));
}


//
// Approximate comparisons.
//

// Default tolerance of approximate comparisons.
template <typename T> constexpr T default_eps();
template <> constexpr float default_eps<float>() { return 1.0e-6f; }
template <> constexpr double default_eps<double>() { return 1.0e-14; }

// Approximate equality: relative to rhs, absolute when either side is zero.
template <typename T>
inline bool feq(const T lhs, const T rhs, const T eps)
{
    const T abs_lhs = std::abs(lhs);
    const T abs_rhs = std::abs(rhs);

    if (lhs == T(0.0))
        return abs_rhs < eps;

    if (rhs == T(0.0))
        return abs_lhs < eps;

    // The ratio would overflow or underflow.
    if (abs_rhs < T(1.0) && abs_lhs > abs_rhs * std::numeric_limits<T>::max())
        return false;
    if (abs_rhs > T(1.0) && abs_lhs < abs_rhs * std::numeric_limits<T>::min())
        return false;

    const T ratio = lhs / rhs;
    return ratio >= T(1.0) - eps && ratio <= T(1.0) + eps;
}

template <typename T>
inline bool feq(const T lhs, const T rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

// Approximate zero: |x| < eps.
template <typename T>
inline bool fz(const T x, const T eps)
{
    return std::abs(x) < eps;
}

template <typename T>
inline bool fz(const T x)
{
    return fz(x, default_eps<T>());
}

}   // namespace foundation
