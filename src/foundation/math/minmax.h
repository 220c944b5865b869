#pragma once

#include <cstddef>

#include <xmmintrin.h>

namespace foundation
{

//
// Minimum and maximum of several values; on ties the first argument wins.
//

template <typename T>
inline T min(const T a, const T b)
{
    return b < a ? b : a;
}

template <typename T>
inline T max(const T a, const T b)
{
    return b > a ? b : a;
}

template <typename T>
inline T min(const T a, const T b, const T c)
{
    return min(min(a, b), c);
}

template <typename T>
inline T max(const T a, const T b, const T c)
{
    return max(max(a, b), c);
}

template <typename T>
inline T min(const T a, const T b, const T c, const T d)
{
    return min(min(a, b), min(c, d));
}

template <typename T>
inline T max(const T a, const T b, const T c, const T d)
{
    return max(max(a, b), max(c, d));
}

// Both the minimum and the maximum.
template <typename T>
inline void minmax(const T a, const T b, T& min_value, T& max_value)
{
    if (b < a)
    {
        min_value = b;
        max_value = a;
    }
    else
    {
        min_value = a;
        max_value = b;
    }
}

template <typename T>
inline void minmax(const T a, const T b, const T c, T& min_value, T& max_value)
{
    minmax(a, b, min_value, max_value);

    if (c < min_value)
        min_value = c;
    else if (c > max_value)
        max_value = c;
}

// Index of the smallest or the largest argument.
template <typename T>
inline std::size_t min_index(const T a, const T b)
{
    return b < a ? 1 : 0;
}

template <typename T>
inline std::size_t max_index(const T a, const T b)
{
    return b > a ? 1 : 0;
}

template <typename T>
inline std::size_t min_index(const T a, const T b, const T c)
{
    return b < a ? (c < b ? 2 : 1) : (c < a ? 2 : 0);
}

template <typename T>
inline std::size_t max_index(const T a, const T b, const T c)
{
    return b > a ? (c > b ? 2 : 1) : (c > a ? 2 : 0);
}

// MINSS and MAXSS: a when a < b (a > b), otherwise b, so b for NaNs and for two zeros.
inline float ssemin(const float a, const float b)
{
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
}

inline float ssemax(const float a, const float b)
{
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
}

}   // namespace foundation
