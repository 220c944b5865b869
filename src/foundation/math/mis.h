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

// The heuristics that weight two sampling techniques against each other.
enum MISHeuristic
{
    MISNone     = 0,    // weight 1
    MISBalance  = 1,
    MISPower2   = 2,
    MISMaximum  = 3
};

// The weight of the technique whose scaled density is q against one whose scaled
// density is o.
template <typename T>
inline T mis(const MISHeuristic heuristic, const T q, const T o)
{
    switch (heuristic)
    {
      case MISBalance:
        return T(1.0) / (T(1.0) + o / q);

      case MISPower2:
        {
            const T r = o / q;
            return T(1.0) / (T(1.0) + r * r);
        }

      case MISMaximum:
        return q >= o ? T(1.0) : T(0.0);

      default:
        return T(1.0);
    }
}

}   // namespace foundation
