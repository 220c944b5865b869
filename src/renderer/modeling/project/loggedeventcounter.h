#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace renderer { class EventCounters; }

namespace renderer
{

//
// Counts the warnings and errors that the constructing thread logs to the global logger
// while this object lives, so that a load's summary covers every problem that code
// deeper down (an entity reading its parameters) logs without counting it. Messages of
// other threads are not counted, and neither are those the logger drops below its
// verbosity level. Fatal messages count as errors. Not thread-safe; the event counters
// must outlive this object.
//

class LoggedEventCounter
  : public foundation::NonCopyable
{
  public:
    explicit LoggedEventCounter(EventCounters& event_counters);
    ~LoggedEventCounter();

    // Whatever is counted is logged too, so the logged counts bound the counted ones:
    // each count of the event counters is raised to its logged count. Idempotent.
    void update();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
