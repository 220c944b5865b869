#include "foundation/utility/job/jobqueue.h"

#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/ijob.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>

namespace foundation
{

//
// Waiters wait for one of two conditions, each with its own condition variable:
// workers for a scheduled job, others for completion. A condition variable is
// signalled only when its condition may have become true and someone waits on it,
// so that a job costs no wake-up beyond the one of the worker that takes it.
//

struct JobQueue::Impl
{
    typedef boost::unique_lock<boost::mutex> Lock;

    boost::mutex                    m_mutex;
    boost::condition_variable       m_job_event;
    boost::condition_variable       m_completion_event;
    std::size_t                     m_job_waiter_count = 0;
    std::size_t                     m_completion_waiter_count = 0;
    JobList                         m_scheduled_jobs;
    JobList                         m_running_jobs;
    JobList                         m_free_nodes;       // nodes of retired jobs, reused by schedule()
    std::size_t                     m_failed_job_count = 0;
    std::exception_ptr              m_first_failure;

    bool is_complete() const
    {
        return m_scheduled_jobs.empty() && m_running_jobs.empty();
    }

    void signal_completion_if_complete()
    {
        if (m_completion_waiter_count > 0 && is_complete())
            m_completion_event.notify_all();
    }

    static void destroy_owned_jobs(const JobList& jobs)
    {
        for (const JobInfo& job_info : jobs)
        {
            if (job_info.m_owned)
                delete job_info.m_job;
        }
    }

    // Removes a running job, keeping its node for a later job.
    void retire(const JobList::iterator position)
    {
        m_free_nodes.splice(m_free_nodes.end(), m_running_jobs, position);
        signal_completion_if_complete();
    }

    // Moves the oldest scheduled job to the end of the running list, without allocation.
    RunningJobInfo acquire()
    {
        if (m_scheduled_jobs.empty())
            return RunningJobInfo(JobInfo{ nullptr, false }, m_running_jobs.end());

        m_running_jobs.splice(m_running_jobs.end(), m_scheduled_jobs, m_scheduled_jobs.begin());

        const JobList::iterator position = std::prev(m_running_jobs.end());
        return RunningJobInfo(*position, position);
    }
};

JobQueue::JobQueue()
  : impl(new Impl())
{
}

JobQueue::~JobQueue()
{
    Impl::destroy_owned_jobs(impl->m_scheduled_jobs);
}

void JobQueue::schedule(IJob* job, const bool transfer_ownership)
{
    schedule_batch(&job, 1, transfer_ownership);
}

void JobQueue::schedule_batch(IJob* const jobs[], const std::size_t count, const bool transfer_ownership)
{
    std::size_t waiter_count;
    std::size_t wake_count;

    {
        Impl::Lock lock(impl->m_mutex);

        for (std::size_t i = 0; i < count; ++i)
        {
            if (impl->m_free_nodes.empty())
                impl->m_scheduled_jobs.push_back(JobInfo{ jobs[i], transfer_ownership });
            else
            {
                impl->m_free_nodes.front() = JobInfo{ jobs[i], transfer_ownership };
                impl->m_scheduled_jobs.splice(impl->m_scheduled_jobs.end(), impl->m_free_nodes, impl->m_free_nodes.begin());
            }
        }

        waiter_count = impl->m_job_waiter_count;
        wake_count = std::min(count, waiter_count);
    }

    // One job needs one worker. Waking outside the lock spares the woken workers from
    // blocking on it at once; the queue outlives its workers, so it is still there.
    if (wake_count == waiter_count && wake_count > 1)
        impl->m_job_event.notify_all();
    else
    {
        for (std::size_t i = 0; i < wake_count; ++i)
            impl->m_job_event.notify_one();
    }
}

void JobQueue::clear_scheduled_jobs()
{
    Impl::Lock lock(impl->m_mutex);
    Impl::destroy_owned_jobs(impl->m_scheduled_jobs);
    impl->m_scheduled_jobs.clear();
    impl->signal_completion_if_complete();
}

bool JobQueue::wait_until_completion()
{
    Impl::Lock lock(impl->m_mutex);

    ++impl->m_completion_waiter_count;
    while (!impl->is_complete())
        impl->m_completion_event.wait(lock);
    --impl->m_completion_waiter_count;

    return impl->m_failed_job_count == 0;
}

bool JobQueue::has_scheduled_jobs() const
{
    Impl::Lock lock(impl->m_mutex);
    return !impl->m_scheduled_jobs.empty();
}

bool JobQueue::has_running_jobs() const
{
    Impl::Lock lock(impl->m_mutex);
    return !impl->m_running_jobs.empty();
}

bool JobQueue::has_scheduled_or_running_jobs() const
{
    Impl::Lock lock(impl->m_mutex);
    return !impl->m_scheduled_jobs.empty() || !impl->m_running_jobs.empty();
}

std::size_t JobQueue::get_scheduled_job_count() const
{
    Impl::Lock lock(impl->m_mutex);
    return impl->m_scheduled_jobs.size();
}

std::size_t JobQueue::get_running_job_count() const
{
    Impl::Lock lock(impl->m_mutex);
    return impl->m_running_jobs.size();
}

std::size_t JobQueue::get_total_job_count() const
{
    Impl::Lock lock(impl->m_mutex);
    return impl->m_scheduled_jobs.size() + impl->m_running_jobs.size();
}

JobQueue::RunningJobInfo JobQueue::acquire_scheduled_job()
{
    Impl::Lock lock(impl->m_mutex);
    return impl->acquire();
}

JobQueue::RunningJobInfo JobQueue::wait_for_scheduled_job(AbortSwitch& abort_switch)
{
    Impl::Lock lock(impl->m_mutex);

    ++impl->m_job_waiter_count;
    while (!abort_switch.is_aborted() && impl->m_scheduled_jobs.empty())
        impl->m_job_event.wait(lock);
    --impl->m_job_waiter_count;

    return impl->acquire();
}

void JobQueue::retire_running_job(const RunningJobInfo& running_job_info)
{
    // The job is still listed as running while it is destroyed outside the lock,
    // so nobody waiting for completion returns before it is gone.
    if (running_job_info.first.m_owned)
        delete running_job_info.first.m_job;

    Impl::Lock lock(impl->m_mutex);
    impl->retire(running_job_info.second);
}

JobQueue::RunningJobInfo JobQueue::retire_running_job_and_acquire_next(const RunningJobInfo& running_job_info)
{
    if (running_job_info.first.m_owned)
        delete running_job_info.first.m_job;

    Impl::Lock lock(impl->m_mutex);
    impl->retire(running_job_info.second);
    return impl->acquire();
}

void JobQueue::signal_event()
{
    Impl::Lock lock(impl->m_mutex);
    impl->m_job_event.notify_all();
    impl->m_completion_event.notify_all();
}

void JobQueue::signal_job_failure(const std::exception_ptr& failure)
{
    Impl::Lock lock(impl->m_mutex);

    if (impl->m_failed_job_count++ == 0)
        impl->m_first_failure = failure;
}

std::size_t JobQueue::get_failed_job_count() const
{
    Impl::Lock lock(impl->m_mutex);
    return impl->m_failed_job_count;
}

void JobQueue::rethrow_first_failure() const
{
    std::exception_ptr failure;

    {
        Impl::Lock lock(impl->m_mutex);
        failure = impl->m_first_failure;
    }

    if (failure)
        std::rethrow_exception(failure);
}

void JobQueue::clear_failures()
{
    Impl::Lock lock(impl->m_mutex);
    impl->m_failed_job_count = 0;
    impl->m_first_failure = std::exception_ptr();
}

}   // namespace foundation
