#include "foundation/utility/job/jobqueue.h"

#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/ijob.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace foundation
{

struct JobQueue::Impl
{
    typedef boost::mutex::scoped_lock Lock;

    boost::mutex                    m_mutex;
    boost::condition_variable_any   m_event;
    JobList                         m_scheduled_jobs;
    JobList                         m_running_jobs;
    std::size_t                     m_failed_job_count = 0;
    std::exception_ptr              m_first_failure;

    static void destroy_owned_jobs(const JobList& jobs)
    {
        for (const JobInfo& job_info : jobs)
        {
            if (job_info.m_owned)
                delete job_info.m_job;
        }
    }

    // Moves the oldest scheduled job to the end of the running list, without allocation.
    RunningJobInfo acquire()
    {
        if (m_scheduled_jobs.empty())
            return RunningJobInfo(JobInfo{ nullptr, false }, m_running_jobs.end());

        m_running_jobs.splice(m_running_jobs.end(), m_scheduled_jobs, m_scheduled_jobs.begin());
        m_event.notify_all();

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
    Impl::Lock lock(impl->m_mutex);
    impl->m_scheduled_jobs.push_back(JobInfo{ job, transfer_ownership });
    impl->m_event.notify_all();
}

void JobQueue::clear_scheduled_jobs()
{
    Impl::Lock lock(impl->m_mutex);
    Impl::destroy_owned_jobs(impl->m_scheduled_jobs);
    impl->m_scheduled_jobs.clear();
    impl->m_event.notify_all();
}

bool JobQueue::wait_until_completion()
{
    Impl::Lock lock(impl->m_mutex);

    while (!impl->m_scheduled_jobs.empty() || !impl->m_running_jobs.empty())
        impl->m_event.wait(lock);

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

    while (!abort_switch.is_aborted() && impl->m_scheduled_jobs.empty())
        impl->m_event.wait(lock);

    return impl->acquire();
}

void JobQueue::retire_running_job(const RunningJobInfo& running_job_info)
{
    // The job is still listed as running while it is destroyed outside the lock,
    // so nobody waiting for completion returns before it is gone.
    if (running_job_info.first.m_owned)
        delete running_job_info.first.m_job;

    Impl::Lock lock(impl->m_mutex);
    impl->m_running_jobs.erase(running_job_info.second);
    impl->m_event.notify_all();
}

void JobQueue::signal_event()
{
    Impl::Lock lock(impl->m_mutex);
    impl->m_event.notify_all();
}

void JobQueue::signal_job_failure(const std::exception_ptr& failure)
{
    Impl::Lock lock(impl->m_mutex);

    if (impl->m_failed_job_count++ == 0)
        impl->m_first_failure = failure;

    impl->m_event.notify_all();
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
