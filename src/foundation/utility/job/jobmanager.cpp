/*
 * Runs a fixed number of workers over a borrowed queue and logger. The worker list carries the
 * state: start() fills it when empty, and pause() and resume() do nothing while it is empty.
 * stop() empties it, so a later start() builds new workers.
 */
#include "foundation/utility/job/jobmanager.h"

#include "foundation/utility/job/workerthread.h"

#include <vector>

namespace foundation
{

struct JobManager::Impl
{
    // The logger and the queue must outlive the manager, whose destructor still stops workers that
    // were given them.
    Logger&                                     m_logger;
    JobQueue&                                   m_job_queue;
    const std::size_t                           m_thread_count;
    const int                                   m_flags;
    std::vector<std::unique_ptr<WorkerThread>>  m_worker_threads;

    Impl(Logger& logger, JobQueue& job_queue, const std::size_t thread_count, const int flags)
      : m_logger(logger)
      , m_job_queue(job_queue)
      , m_thread_count(thread_count)
      , m_flags(flags)
    {
    }
};

JobManager::JobManager(
    Logger&             logger,
    JobQueue&           job_queue,
    const std::size_t   thread_count,
    const int           flags)
  : impl(new Impl(logger, job_queue, thread_count, flags))
{
}

JobManager::~JobManager()
{
    stop();
}

std::size_t JobManager::get_thread_count() const
{
    return impl->m_thread_count;
}

void JobManager::start()
{
    if (impl->m_worker_threads.empty())
    {
        for (std::size_t i = 0; i < impl->m_thread_count; ++i)
        {
            // Worker indices run from 0 to the thread count minus one.
            impl->m_worker_threads.emplace_back(
                new WorkerThread(i, impl->m_logger, impl->m_job_queue, impl->m_flags));
        }
    }

    for (const auto& worker : impl->m_worker_threads)
        worker->start();
}

void JobManager::stop()
{
    // Each worker is joined before the next one is stopped.
    for (auto& worker : impl->m_worker_threads)
        worker.reset();

    // Drops the null pointers left by reset(); otherwise the next start() would see a non-empty
    // list, create nothing and call through null.
    impl->m_worker_threads.clear();
}

void JobManager::pause()
{
    for (const auto& worker : impl->m_worker_threads)
        worker->pause();
}

void JobManager::resume()
{
    for (const auto& worker : impl->m_worker_threads)
        worker->resume();
}

}   // namespace foundation
