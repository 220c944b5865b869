#pragma once

#include <algorithm>
#include <cstddef>

namespace renderer
{

// Where a normalized time falls among the motion segments of a moving element: the
// step before it and the weight of the step after it.
struct MotionStep
{
    std::size_t m_step;
    float       m_fraction;
};

// Times outside [0, 1] are brought to the nearest end, NaN to 0; a time of 1 takes the
// last segment with a weight of 1. No segment gives step 0 with a weight of 0.
template <typename T>
inline MotionStep find_motion_step(const T time, const std::size_t segment_count)
{
    const T m = static_cast<T>(segment_count);
    const T x = m * time;
    const T s = x > T(0.0) ? (x < m ? x : m) : T(0.0);
    const std::size_t step = segment_count > 0 ? std::min(static_cast<std::size_t>(s), segment_count - 1) : 0;

    return MotionStep{ step, static_cast<float>(s - static_cast<T>(step)) };
}

}   // namespace renderer
