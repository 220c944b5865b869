/*
 * Reads the system clocks as unsigned tick counts, and finds the time-stamp counter's frequency by
 * counting its ticks across a sleep.
 */
#include "foundation/platform/timers.h"

#include "foundation/platform/thread.h"

#include <sys/time.h>

#include <ctime>

namespace foundation
{

std::uint64_t DefaultWallclockTimer::read() const
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<std::uint64_t>(tv.tv_sec) * 1000000 + static_cast<std::uint64_t>(tv.tv_usec);
}

std::uint64_t DefaultProcessorTimer::read() const
{
    // CLOCKS_PER_SEC is one million on this platform.
    return static_cast<std::uint64_t>(std::clock());
}

std::uint64_t ThreadProcessorTimer::read() const
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000 + static_cast<std::uint64_t>(ts.tv_nsec);
}

X86Timer::X86Timer(const std::uint32_t calibration_time_ms)
{
    // The length divides the tick count below, so 0 is raised to 1.
    const std::uint32_t ms = calibration_time_ms > 0 ? calibration_time_ms : 1;

    const std::uint64_t start = read_start();
    sleep(ms);
    const std::uint64_t end = read_end();

    // 30,000,000 ticks over 10 ms give 3,000,000,000 per second. A counter that did not advance
    // gives 0, which callers must not divide by.
    m_frequency = end > start ? (end - start) * 1000 / ms : 0;
}

}   // namespace foundation
