#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace renderer { class EventCounters; }

namespace renderer
{

//
// Counts the warnings and errors that the constructing thread, or every thread, logs to
// the global logger while this object lives, so that a load's summary covers every
// problem that code deeper down (an entity reading its parameters) logs without counting
// it, and a render's every problem of its rendering threads. Messages that the logger
// drops below its verbosity level are not counted. Fatal messages count as errors. The
// counting is safe from any thread; update() is for the constructing thread, and the
// event counters must outlive this object.
//

class LoggedEventCounter
  : public foundation::NonCopyable
{
  public:
    enum Threads
    {
        ConstructingThread,     // a load's messages, not those of renders going on meanwhile
        AllThreads
    };

    explicit LoggedEventCounter(EventCounters& event_counters, const Threads threads = ConstructingThread);
    ~LoggedEventCounter();

    // Whatever is counted is logged too, so the logged counts bound the counted ones:
    // each count of the event counters is raised to its logged count. Idempotent.
    void update();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
