/*
 * Turns elapsed wall-clock time into a rendering status on request, through a stopwatch kept
 * behind a private struct.
 */
#include "renderer/kernel/rendering/timedrenderercontroller.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/stopwatch.h"

namespace renderer
{

struct TimedRendererController::Impl
{
    const double    m_time_limit;

    // Measuring updates the stopwatch's reading, also from get_status().
    mutable foundation::Stopwatch<foundation::DefaultWallclockTimer> m_stopwatch;

    explicit Impl(const double time_limit)
      : m_time_limit(time_limit)
    {
        // Lets get_status() measure a running clock even before the first frame begins.
        m_stopwatch.start();
    }
};

TimedRendererController::TimedRendererController(const double time_limit)
  : impl(new Impl(time_limit))
{
}

TimedRendererController::~TimedRendererController() = default;

void TimedRendererController::on_rendering_pause()
{
    impl->m_stopwatch.pause();
}

void TimedRendererController::on_rendering_resume()
{
    impl->m_stopwatch.resume();
}

void TimedRendererController::on_frame_begin()
{
    impl->m_stopwatch.start();
}

IRendererController::Status TimedRendererController::get_status() const
{
    // Reaching the limit exactly already ends rendering: with a limit of 10, a reading of 9.9
    // continues and 10.0 terminates. A limit of 0 terminates at the first check.
    return impl->m_stopwatch.measure().get_seconds() >= impl->m_time_limit
        ? TerminateRendering
        : ContinueRendering;
}

}   // namespace renderer
