#pragma once

#include <cmath>
#include <limits>

namespace foundation
{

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

}   // namespace foundation
