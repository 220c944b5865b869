#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/job/abortswitch.h"

#include <cstddef>
#include <memory>

namespace foundation { class JobQueue; }
namespace foundation { class Logger; }

namespace foundation
{

//
// A system thread that takes jobs from a queue and executes them. The thread names
// itself "worker_%03lu" after its index and runs with flush-to-zero and
// denormals-are-zero, on a stack of StackSize bytes whatever the process's limits. A
// job that throws is logged, recorded in the queue as a failure and retired; unless
// KeepRunningOnJobFailure is set, the scheduled jobs are then cleared and the thread
// ends.
//

class WorkerThread
  : public NonCopyable
{
  public:
    // What a job may hold on its thread's stack is known: a shader group's locals, for
    // one, are bounded by it.
    static constexpr std::size_t StackSize = 8 * 1024 * 1024;

    // flags are those of JobManager.
    WorkerThread(
        const std::size_t   index,
        Logger&             logger,
        JobQueue&           job_queue,
        const int           flags);

    ~WorkerThread();

    void start();

    // Wakes a paused thread, asks it to end once its current job is done and joins it.
    void stop();

    // Pausing takes effect between jobs.
    void pause();
    void resume();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
