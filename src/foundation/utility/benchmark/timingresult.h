#pragma once

#include <cstdint>

namespace foundation
{

// The timing of one benchmark case.
struct TimingResult
{
    std::uint64_t   m_iteration_count;      // calls of the case per measurement
    std::uint64_t   m_measurement_count;    // single-call measurements taken
    double          m_frequency;            // ticks per second of the timer
    double          m_ticks;                // ticks of the fastest call, empty-call overhead removed
};

}   // namespace foundation
