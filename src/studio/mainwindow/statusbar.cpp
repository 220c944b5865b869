/*
 * Refreshes a label from a Qt timer that runs between start and stop. The stopwatch pointer and
 * the timer id are set and cleared together, and the caller must pass a stopwatch that outlives
 * the display.
 */
#include "statusbar.h"

#include "foundation/utility/prettytime.h"

#include <QString>
#include <QTimerEvent>

namespace lanterrow {
namespace studio {

StatusBar::StatusBar()
  : m_rendering_stopwatch(nullptr)
  , m_timer_id(-1)
{
}

void StatusBar::set_text(const std::string& text)
{
    setText(QString::fromUtf8(text.c_str()));
}

void StatusBar::start_rendering_time_display(StopwatchType* stopwatch)
{
    // One display at a time: a second start replaces the first one's timer.
    if (m_timer_id != -1)
        killTimer(m_timer_id);

    m_rendering_stopwatch = stopwatch;
    m_timer_id = startTimer(250, Qt::CoarseTimer);
}

void StatusBar::stop_rendering_time_display()
{
    // A repeated stop does nothing, and the last time shown stays as the text.
    if (m_rendering_stopwatch != nullptr)
    {
        killTimer(m_timer_id);
        m_rendering_stopwatch = nullptr;
        m_timer_id = -1;
    }
}

void StatusBar::timerEvent(QTimerEvent* event)
{
    if (m_rendering_stopwatch == nullptr)
        return;

    // The stopwatch must be measured first, or get_seconds would return the previous reading.
    m_rendering_stopwatch->measure();
    const double seconds = m_rendering_stopwatch->get_seconds();

    set_text("Rendering time: " + foundation::pretty_time(seconds, 0));
}

}   // namespace studio
}   // namespace lanterrow
