/*
 * Runs jobs from a shared queue on one system thread, which start() creates and stop() joins. The
 * thread waits while it is paused, blocks until the queue hands over a job, then runs jobs back to
 * back until the queue is empty or a stop or pause is requested. The controlling thread steers it
 * through an abort switch and a pause flag, both tested between jobs, so a job in progress is not
 * interrupted. A failed job is recorded in the queue, and the flags decide whether the thread
 * carries on.
 */
#include "foundation/utility/job/workerthread.h"

#include "foundation/platform/snprintf.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/log/logger.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <xmmintrin.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <new>

namespace foundation
{

struct WorkerThread::Impl
{
    struct ThreadFunc
    {
        // boost::thread copies its callable, so only this pointer is copied. The Impl must outlive
        // the thread, which the join in stop() ensures.
        Impl* m_impl;
        void operator()() { m_impl->run(); }
    };

    const std::size_t               m_index;
    Logger&                         m_logger;
    JobQueue&                       m_job_queue;
    const int                       m_flags;
    AbortSwitch                     m_abort_switch;
    ThreadFunc                      m_thread_func;
    std::unique_ptr<boost::thread>  m_thread;
    // Nonzero while a pause is requested. Atomic, so that the worker can test it between jobs
    // without taking the mutex.
    std::atomic<std::int32_t>       m_pause_flag;
    boost::condition_variable_any   m_pause_event;
    boost::mutex                    m_pause_mutex;

    Impl(const std::size_t index, Logger& logger, JobQueue& job_queue, const int flags)
      : m_index(index)
      , m_logger(logger)
      , m_job_queue(job_queue)
      , m_flags(flags)
      , m_thread_func{ this }
      , m_pause_flag(0)
    {
    }

    void set_pause_flag(const std::int32_t value)
    {
        // Changing the flag under the mutex keeps a resume from falling between the worker's test
        // and its wait, where the notification would be lost.
        boost::mutex::scoped_lock lock(m_pause_mutex);
        m_pause_flag.store(value);
        if (value == 0)
            m_pause_event.notify_all();
    }

    void run()
    {
        char name[16];
        // Index 7 gives "worker_007". The 16 bytes hold the prefix, up to 8 digits and the
        // terminator.
        portable_snprintf(name, sizeof(name), "worker_%03lu", static_cast<unsigned long>(m_index));
        set_current_thread_name(name);

        // Denormal inputs and results are treated as zero in every job.
        _mm_setcsr(_mm_getcsr() | 0x8000);
        _mm_setcsr(_mm_getcsr() | 0x0040);

        if (m_abort_switch.is_aborted())
            return;

        do
        {
            if (m_pause_flag.load() != 0)
            {
                // Tested again under the mutex, in a loop: the flag may have been cleared since
                // the test above, and a wait can wake spuriously.
                boost::mutex::scoped_lock lock(m_pause_mutex);
                while (m_pause_flag.load() != 0)
                    m_pause_event.wait(lock);
            }

            JobQueue::RunningJobInfo running_job_info = m_job_queue.wait_for_scheduled_job(m_abort_switch);

            if (running_job_info.first.m_job == nullptr)
            {
                if ((m_flags & JobManager::KeepWaitingOnEmptyQueue) == 0)
                    return;
                // In a do-while loop this jumps to the condition, so an abort ends the thread here
                // instead of leading to another wait.
                continue;
            }

            // Jobs run back to back, each retired in the same step as the next one is
            // acquired, until the queue is empty or the worker is asked to stop or pause.
            while (true)
            {
                const bool succeeded = execute_job(*running_job_info.first.m_job);

                if (!succeeded && (m_flags & JobManager::KeepRunningOnJobFailure) == 0)
                {
                    // The jobs behind the failed one are cleared before it is retired,
                    // so that no waiter sees the queue drained in between.
                    m_job_queue.clear_scheduled_jobs();
                    m_job_queue.retire_running_job(running_job_info);
                    return;
                }

                if (m_abort_switch.is_aborted() || m_pause_flag.load() != 0)
                {
                    // Retired without acquiring another job: one acquired now would stay in the
                    // running list, unexecuted, for as long as the pause lasts.
                    m_job_queue.retire_running_job(running_job_info);
                    break;
                }

                running_job_info = m_job_queue.retire_running_job_and_acquire_next(running_job_info);

                if (running_job_info.first.m_job == nullptr)
                    break;
            }
        } while (!m_abort_switch.is_aborted());
    }

    // Returns whether the job succeeded; a failure is logged and recorded in the queue.
    bool execute_job(IJob& job)
    {
        // An exception that left the thread function would terminate the process, hence the final
        // catch-all. std::bad_alloc comes before its base std::exception to get its own message.
        try
        {
            job.execute(m_index);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            LOG_ERROR(m_logger, "worker thread %zu: job was terminated (ran out of memory).", m_index);
            m_job_queue.signal_job_failure(std::current_exception());
        }
        catch (const std::exception& e)
        {
            const char* what = e.what();
            LOG_ERROR(m_logger, "worker thread %zu: job was terminated (%s).",
                m_index, what != nullptr && what[0] != '\0' ? what : "no details available");
            m_job_queue.signal_job_failure(std::current_exception());
        }
        catch (...)
        {
            LOG_ERROR(m_logger, "worker thread %zu: job was terminated (unknown exception).", m_index);
            m_job_queue.signal_job_failure(std::current_exception());
        }

        return false;
    }
};

WorkerThread::WorkerThread(
    const std::size_t   index,
    Logger&             logger,
    JobQueue&           job_queue,
    const int           flags)
  : impl(new Impl(index, logger, job_queue, flags))
{
}

WorkerThread::~WorkerThread()
{
    stop();
}

void WorkerThread::start()
{
    // A thread that ended by itself after a failed job still counts as started until stop() has
    // joined it.
    if (!impl->m_thread)
    {
        boost::thread::attributes attributes;
        attributes.set_stack_size(StackSize);
        impl->m_thread.reset(new boost::thread(attributes, impl->m_thread_func));
    }
}

void WorkerThread::stop()
{
    if (!impl->m_thread)
        return;

    // A paused worker waits on the pause event, which signal_event() does not reach, so the flag
    // is cleared too. The abort precedes the signal because a worker woken earlier would find
    // nothing changed and wait again.
    impl->set_pause_flag(0);
    impl->m_abort_switch.abort();
    impl->m_job_queue.signal_event();

    impl->m_thread->join();

    // Cleared only after the join, so that the old thread sees the abort and a later start() gets
    // a thread that does not return at once.
    impl->m_abort_switch.clear();
    impl->m_thread.reset();
}

void WorkerThread::pause()
{
    if (impl->m_thread)
        impl->set_pause_flag(1);
}

void WorkerThread::resume()
{
    if (impl->m_thread)
        impl->set_pause_flag(0);
}

}   // namespace foundation
