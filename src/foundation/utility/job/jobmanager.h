#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace foundation { class JobQueue; }
namespace foundation { class Logger; }

namespace foundation
{

//
// A fixed number of worker threads over one job queue, started, stopped, paused and
// resumed together. Stopping neither clears the queue nor interrupts running jobs:
// an owner that stops early clears the scheduled jobs and sets an abort switch that
// its jobs poll, then stops the manager.
//

class JobManager
  : public NonCopyable
{
  public:
    enum Flags
    {
        None                        = 0,
        KeepWaitingOnEmptyQueue     = 1 << 0,   // workers wait for jobs instead of ending
        KeepRunningOnJobFailure     = 1 << 1    // a failed job does not clear the queue
    };

    JobManager(
        Logger&             logger,
        JobQueue&           job_queue,
        const std::size_t   thread_count,
        const int           flags = None);

    ~JobManager();

    std::size_t get_thread_count() const;

    // The first call creates the workers; later calls leave running threads alone.
    void start();

    // Stops and destroys every worker, one after the other.
    void stop();

    void pause();
    void resume();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
