#pragma once

#include <cmath>

namespace foundation
{

//
// Multiple importance sampling weights of a sample drawn with density q1 against the
// other techniques' densities q2 (and q3). q1 must be positive.
//

// Balance heuristic.
template <typename T>
inline T mis_balance(const T q1, const T q2)
{
    return q1 / (q1 + q2);
}

template <typename T>
inline T mis_balance(const T q1, const T q2, const T q3)
{
    return q1 / (q1 + q2 + q3);
}

// Power heuristic with exponent beta.
template <typename T>
inline T mis_power(const T q1, const T q2, const T beta)
{
    const T p1 = std::pow(q1, beta);
    const T p2 = std::pow(q2, beta);
    return p1 / (p1 + p2);
}

template <typename T>
inline T mis_power(const T q1, const T q2, const T q3, const T beta)
{
    const T p1 = std::pow(q1, beta);
    const T p2 = std::pow(q2, beta);
    const T p3 = std::pow(q3, beta);
    return p1 / (p1 + p2 + p3);
}

// Power heuristic with exponent 2.
template <typename T>
inline T mis_power2(const T q1, const T q2)
{
    const T p1 = q1 * q1;
    const T p2 = q2 * q2;
    return p1 / (p1 + p2);
}

template <typename T>
inline T mis_power2(const T q1, const T q2, const T q3)
{
    const T p1 = q1 * q1;
    const T p2 = q2 * q2;
    const T p3 = q3 * q3;
    return p1 / (p1 + p2 + p3);
}

}   // namespace foundation
