#pragma once

#include "foundation/platform/timers.h"
#include "foundation/utility/stopwatch.h"

#include <QLabel>
#include <QObject>

#include <string>

class QTimerEvent;

namespace lanterrow {
namespace studio {

//
// The status text: while a frame renders it shows the running render time, refreshed
// four times a second from the rendering manager's stopwatch (which it does not own);
// otherwise the text last given. GUI thread only.
//

class StatusBar
  : public QLabel
{
    Q_OBJECT

  public:
    typedef foundation::Stopwatch<foundation::DefaultWallclockTimer> StopwatchType;

    StatusBar();

    void set_text(const std::string& text);

    void start_rendering_time_display(StopwatchType* stopwatch);
    void stop_rendering_time_display();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    StopwatchType*  m_rendering_stopwatch;
    int             m_timer_id;
};

}   // namespace studio
}   // namespace lanterrow
