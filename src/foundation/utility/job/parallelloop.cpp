#include "foundation/utility/job/parallelloop.h"

#include "foundation/platform/system.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace foundation
{

namespace
{
    // The state of the loop being run, shared by the calling thread and the workers.
    struct Loop
    {
        ParallelLoop::Call      m_call;
        const void*             m_body;
        std::size_t             m_count;
        unsigned int            m_csr;
        std::atomic<std::size_t> m_next;
        std::atomic<bool>       m_failed;
        std::mutex              m_failure_mutex;
        std::exception_ptr      m_failure;

        // Runs iterations until none is left.
        void work()
        {
            while (!m_failed.load(std::memory_order_relaxed))
            {
                const std::size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
                if (index >= m_count)
                    break;

                try
                {
                    m_call(m_body, index);
                }
                catch (...)
                {
                    std::lock_guard<std::mutex> lock(m_failure_mutex);
                    if (!m_failure)
                        m_failure = std::current_exception();
                    m_failed.store(true);
                }
            }
        }
    };

    // A worker's share of the loop, under the loop's floating-point control state.
    struct LoopJob
      : public IJob
    {
        Loop* m_loop = nullptr;

        void execute(const std::size_t) override
        {
            const unsigned int worker_csr = _mm_getcsr();
            _mm_setcsr(m_loop->m_csr);
            m_loop->work();
            _mm_setcsr(worker_csr);
        }
    };
}

struct ParallelLoop::Impl
{
    const std::size_t               m_thread_count;
    JobQueue                        m_job_queue;
    std::unique_ptr<JobManager>     m_job_manager;
    std::vector<LoopJob>            m_jobs;
    std::vector<IJob*>              m_job_pointers;

    Impl(Logger& logger, const std::size_t thread_count)
      : m_thread_count(thread_count > 1 ? thread_count : 1)
      , m_jobs(m_thread_count - 1)
    {
        if (m_thread_count > 1)
        {
            m_job_manager.reset(
                new JobManager(logger, m_job_queue, m_thread_count - 1, JobManager::KeepWaitingOnEmptyQueue));
            m_job_manager->start();
        }

        for (LoopJob& job : m_jobs)
            m_job_pointers.push_back(&job);
    }
};

ParallelLoop::ParallelLoop(Logger& logger, const std::size_t thread_count)
  : impl(new Impl(logger, thread_count))
{
}

ParallelLoop::~ParallelLoop() = default;

std::size_t ParallelLoop::get_thread_count() const
{
    return impl->m_thread_count;
}

void ParallelLoop::run(const std::size_t count, const Call call, const void* body)
{
    Loop loop;
    loop.m_call = call;
    loop.m_body = body;
    loop.m_count = count;
    loop.m_csr = _mm_getcsr();
    loop.m_next.store(0);
    loop.m_failed.store(false);

    // Workers only help with loops of more than one iteration.
    const std::size_t helpers = count > 1 ? std::min(impl->m_jobs.size(), count - 1) : 0;

    for (std::size_t i = 0; i < helpers; ++i)
        impl->m_jobs[i].m_loop = &loop;

    if (helpers > 0)
        impl->m_job_queue.schedule_batch(impl->m_job_pointers.data(), helpers, false);

    loop.work();

    // The loop outlives every job that refers to it.
    if (helpers > 0)
        impl->m_job_queue.wait_until_completion();

    if (loop.m_failure)
        std::rethrow_exception(loop.m_failure);
}

void touch_fresh_pages(ParallelLoop& loop, void* data, const std::size_t size)
{
    // Blocks of a large page; smaller pages are touched one by one within them. A range
    // of one block is left to the thread that fills it.
    const std::size_t BlockSize = System::LargePageSize;
    const std::size_t PageSize = 4096;
    const std::size_t block_count = (size + BlockSize - 1) / BlockSize;
    if (block_count < 2 || loop.get_thread_count() < 2)
        return;

    char* bytes = static_cast<char*>(data);
    loop.run(block_count, [bytes, size](const std::size_t block)
    {
        const std::size_t end = std::min(size, (block + 1) * BlockSize);
        for (std::size_t offset = block * BlockSize; offset < end; offset += PageSize)
            bytes[offset] = 0;
    });
}

}   // namespace foundation
