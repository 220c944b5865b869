#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace renderer { class EventCounters; }

namespace renderer
{

//
// Counts the warnings and errors logged to the global logger while this object lives,
// so that a load's summary covers every problem that code deeper down (an entity
// reading its parameters) logs without counting it. By default only the constructing
// thread's messages are counted; a render, whose problems are logged on its rendering
// threads as well, counts those of every thread. Messages the logger drops below its
// verbosity level are not counted. Fatal messages count as errors. Counting is
// thread-safe; update() and destruction belong to the constructing thread, and the
// event counters must outlive this object.
//

class LoggedEventCounter
  : public foundation::NonCopyable
{
  public:
    enum Scope
    {
        ConstructingThread,
        AllThreads
    };

    explicit LoggedEventCounter(EventCounters& event_counters, const Scope scope = ConstructingThread);
    ~LoggedEventCounter();

    // Whatever is counted is logged too, so the logged counts bound the counted ones:
    // each count of the event counters is raised to its logged count. Idempotent.
    void update();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
