#pragma once

#include <cstdint>

namespace foundation
{

//
// Timers read a clock as an unsigned 64-bit tick count. A measurement starts with
// read_start() and ends with read_end(); frequency() is the number of ticks per second.
//

// Wall-clock time in microseconds since the epoch.
class DefaultWallclockTimer
{
  public:
    std::uint64_t frequency() const { return 1000000; }

    std::uint64_t read() const;

    std::uint64_t read_start() const { return read(); }
    std::uint64_t read_end() const { return read(); }
};

// Processor time of the process, in microseconds.
class DefaultProcessorTimer
{
  public:
    std::uint64_t frequency() const { return 1000000; }

    std::uint64_t read() const;

    std::uint64_t read_start() const { return read(); }
    std::uint64_t read_end() const { return read(); }
};

// Processor time of the calling thread, in nanoseconds: work of other threads does
// not count. A reading belongs to the thread that took it.
class ThreadProcessorTimer
{
  public:
    std::uint64_t frequency() const { return 1000000000; }

    std::uint64_t read() const;

    std::uint64_t read_start() const { return read(); }
    std::uint64_t read_end() const { return read(); }
};

// The processor's time-stamp counter, calibrated against a sleep at construction.
class X86Timer
{
  public:
    explicit X86Timer(const std::uint32_t calibration_time_ms = 10);

    std::uint64_t frequency() const { return m_frequency; }

    // Serializes the processor, then reads the counter.
    std::uint64_t read_start() const
    {
        std::uint32_t eax = 0, ebx, ecx = 0, edx;
        __asm__ __volatile__("cpuid" : "+a" (eax), "=b" (ebx), "+c" (ecx), "=d" (edx) : : "memory");
        std::uint32_t lo, hi;
        __asm__ __volatile__("rdtsc" : "=a" (lo), "=d" (hi) : : "memory");
        return (static_cast<std::uint64_t>(hi) << 32) | lo;
    }

    // Reads the counter once all earlier instructions completed, then serializes.
    std::uint64_t read_end() const
    {
        std::uint32_t lo, hi, aux;
        __asm__ __volatile__("rdtscp" : "=a" (lo), "=d" (hi), "=c" (aux) : : "memory");
        std::uint32_t eax = 0, ebx, ecx = 0, edx;
        __asm__ __volatile__("cpuid" : "+a" (eax), "=b" (ebx), "+c" (ecx), "=d" (edx) : : "memory");
        return (static_cast<std::uint64_t>(hi) << 32) | lo;
    }

  private:
    std::uint64_t m_frequency;
};

}   // namespace foundation
