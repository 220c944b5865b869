#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/poolallocator.h"

#include <cstddef>
#include <exception>
#include <list>
#include <memory>
#include <utility>

namespace foundation { class AbortSwitch; }
namespace foundation { class IJob; }

namespace foundation
{

//
// A thread-safe first-in, first-out list of scheduled jobs plus the list of the jobs
// being executed. A change wakes the waiters it concerns. A job scheduled with
// ownership is destroyed by the queue once it is retired or cleared. The queue must
// outlive every worker and manager that uses it.
//
// Jobs that fail are recorded, so that whoever waits on the queue learns of them:
// wait_until_completion() reports whether any job failed since the failures were last
// cleared, and the first failure can be rethrown.
//

class JobQueue
  : public NonCopyable
{
  public:
    struct JobInfo
    {
        IJob*   m_job;
        bool    m_owned;
    };

    typedef std::list<JobInfo, PoolAllocator<JobInfo, 64>> JobList;

    // A running job: its record and its position in the running list.
    typedef std::pair<JobInfo, JobList::iterator> RunningJobInfo;

    JobQueue();

    // Destroys the owned jobs still scheduled; running jobs are left alone.
    ~JobQueue();

    void schedule(IJob* job, const bool transfer_ownership = true);

    // Schedules count jobs in array order under one lock and wakes at most as many
    // workers as there are jobs; use it wherever several jobs are scheduled at once.
    void schedule_batch(IJob* const jobs[], const std::size_t count, const bool transfer_ownership = true);

    // Destroys the owned scheduled jobs; running jobs are not affected.
    void clear_scheduled_jobs();

    // Blocks until no job is scheduled or running. Returns false when a job failed
    // since the failures were last cleared.
    bool wait_until_completion();

    bool has_scheduled_jobs() const;
    bool has_running_jobs() const;
    bool has_scheduled_or_running_jobs() const;

    std::size_t get_scheduled_job_count() const;
    std::size_t get_running_job_count() const;
    std::size_t get_total_job_count() const;

    // Takes the oldest scheduled job without waiting; the job is null when none is scheduled.
    RunningJobInfo acquire_scheduled_job();

    // Waits until a job is scheduled or the switch is aborted, then acquires as above.
    RunningJobInfo wait_for_scheduled_job(AbortSwitch& abort_switch);

    // Removes the job from the running list and destroys it when the queue owns it.
    void retire_running_job(const RunningJobInfo& running_job_info);

    // Retires the job as above and acquires the next scheduled job in the same step,
    // without waiting; the job is null when none is scheduled.
    RunningJobInfo retire_running_job_and_acquire_next(const RunningJobInfo& running_job_info);

    // Wakes all waiters without changing anything.
    void signal_event();

    // Records a job that failed with the given exception.
    void signal_job_failure(const std::exception_ptr& failure);

    std::size_t get_failed_job_count() const;

    // Rethrows the exception of the first job that failed, if any.
    void rethrow_first_failure() const;

    void clear_failures();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
