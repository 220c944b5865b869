/*
 * Turns the raw counter of a Timer type into elapsed ticks and seconds, net of the cost of taking
 * the readings. A run begins with start(), may be interrupted by pause() and resume(), and is
 * evaluated by measure(); get_ticks() and get_seconds() only report what the last measure()
 * stored. Ticks from stretches closed by resume() gather in m_accumulated, while m_start marks the
 * stretch still open.
 */
#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace foundation
{

namespace stopwatch_impl
{
    // Timers with serializing readings offer read_start() and read_end(); others only read().
    template <typename Timer>
    inline auto read_start(const Timer& timer, int) -> decltype(timer.read_start())
    {
        return timer.read_start();
    }

    // Fallback picked by overload ranking: callers pass the literal 0, an int, so the int overload
    // wins whenever its decltype is valid, and this long one is left for timers without
    // read_start().
    template <typename Timer>
    inline std::uint64_t read_start(const Timer& timer, long)
    {
        return timer.read();
    }

    template <typename Timer>
    inline auto read_end(const Timer& timer, int) -> decltype(timer.read_end())
    {
        return timer.read_end();
    }

    template <typename Timer>
    inline std::uint64_t read_end(const Timer& timer, long)
    {
        return timer.read();
    }
}

//
// Measures elapsed ticks of a timer, with pause and resume. The cost of one
// start-and-measure pair is calibrated at construction and subtracted from every
// reading. Differences are clamped, so a reading earlier than its reference gives 0.
//

template <typename Timer>
class Stopwatch
  : public NonCopyable
{
  public:
    explicit Stopwatch(const std::size_t overhead_measures = 10);

    Timer& get_timer() { return m_timer; }
    const Timer& get_timer() const { return m_timer; }

    void clear();
    void start();
    void pause();
    void resume();

    Stopwatch& measure();

    std::uint64_t get_ticks() const;
    double get_seconds() const;

  private:
    // Declared first because the constructor reads its frequency while initialising the next
    // member.
    Timer           m_timer;
    std::uint64_t   m_timer_frequency;
    std::uint64_t   m_overhead;
    std::uint64_t   m_start;
    std::uint64_t   m_pause_start;
    std::uint64_t   m_elapsed;
    std::uint64_t   m_accumulated;
    bool            m_paused;

    static std::uint64_t since(const std::uint64_t now, const std::uint64_t reference)
    {
        return std::max(now, reference) - reference;
    }
};

template <typename Timer>
Stopwatch<Timer>::Stopwatch(const std::size_t overhead_measures)
  : m_timer_frequency(m_timer.frequency())
  , m_overhead(0)
  , m_start(0)
  , m_pause_start(0)
  , m_elapsed(0)
  , m_accumulated(0)
  , m_paused(false)
{
    if (overhead_measures > 0)
    {
        std::uint64_t overhead = ~std::uint64_t(0);

        for (std::size_t i = 0; i < overhead_measures; ++i)
        {
            // m_overhead is still 0 here, so get_ticks() returns the raw cost; the smallest sample
            // is kept because an interruption can only lengthen one.
            start();
            measure();
            overhead = std::min(overhead, get_ticks());
        }

        m_overhead = overhead;
    }

    clear();
}

template <typename Timer>
inline void Stopwatch<Timer>::clear()
{
    m_elapsed = 0;
    m_accumulated = 0;
    m_paused = false;
}

template <typename Timer>
inline void Stopwatch<Timer>::start()
{
    m_elapsed = 0;
    m_accumulated = 0;
    m_paused = false;
    m_start = stopwatch_impl::read_start(m_timer, 0);
}

template <typename Timer>
inline void Stopwatch<Timer>::pause()
{
    m_pause_start = stopwatch_impl::read_end(m_timer, 0);
    m_paused = true;
}

template <typename Timer>
inline void Stopwatch<Timer>::resume()
{
    const std::uint64_t now = stopwatch_impl::read_end(m_timer, 0);
    // Adds the running time up to the pause: start at 100, pause at 150 and resume at 180 give 80
    // - 30 = 50. This relies on a pause() made since the last start() or resume().
    m_accumulated += since(now, m_start) - since(now, m_pause_start);
    m_start = stopwatch_impl::read_start(m_timer, 0);
    m_paused = false;
}

template <typename Timer>
inline Stopwatch<Timer>& Stopwatch<Timer>::measure()
{
    const std::uint64_t now = stopwatch_impl::read_end(m_timer, 0);

    m_elapsed = since(now, m_start);

    // While paused, the time since the pause is taken off, so repeated measures give the same
    // result.
    if (m_paused)
        m_elapsed -= std::min(m_elapsed, since(now, m_pause_start));

    m_elapsed += m_accumulated;

    return *this;
}

template <typename Timer>
inline std::uint64_t Stopwatch<Timer>::get_ticks() const
{
    return std::max(m_elapsed, m_overhead) - m_overhead;
}

template <typename Timer>
inline double Stopwatch<Timer>::get_seconds() const
{
    return static_cast<double>(get_ticks()) / static_cast<double>(m_timer_frequency);
}

}   // namespace foundation
