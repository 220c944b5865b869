#include "foundation/utility/benchmark.h"
#include "foundation/utility/job.h"
#include "foundation/utility/log.h"

#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Utility_Job)
{
    struct EmptyJob
      : public IJob
    {
        void execute(const std::size_t thread_index) override
        {
        }
    };

    template <std::size_t N>
    struct Fixture
    {
        Logger      m_logger;
        JobQueue    m_job_queue;
        JobManager  m_job_manager;

        Fixture()
          : m_job_manager(m_logger, m_job_queue, N, JobManager::KeepWaitingOnEmptyQueue)
        {
            m_job_manager.start();
        }

        // The per-job overhead of the queue is the time of one run divided by 256.
        // The queue does not own the jobs, which outlive the wait.
        void schedule_one_by_one_and_wait()
        {
            EmptyJob jobs[256];

            for (std::size_t i = 0; i < 256; ++i)
                m_job_queue.schedule(&jobs[i], false);

            m_job_queue.wait_until_completion();
        }
    };

    // The same jobs scheduled as one batch, one lock for all of them.
    template <std::size_t N>
    struct BatchFixture
      : public Fixture<N>
    {
        EmptyJob    m_jobs[256];
        IJob*       m_job_pointers[256];

        BatchFixture()
        {
            for (std::size_t i = 0; i < 256; ++i)
                m_job_pointers[i] = &m_jobs[i];
        }

        void schedule_batch_and_wait()
        {
            this->m_job_queue.schedule_batch(m_job_pointers, 256, false);
            this->m_job_queue.wait_until_completion();
        }
    };

    BENCHMARK_CASE_F(SingleThreadedJobExecution, Fixture<1>)
    {
        schedule_one_by_one_and_wait();
    }

    BENCHMARK_CASE_F(DoubleThreadedJobExecution, Fixture<2>)
    {
        schedule_one_by_one_and_wait();
    }

    BENCHMARK_CASE_F(QuadrupleThreadedJobExecution, BatchFixture<4>)
    {
        schedule_batch_and_wait();
    }

    BENCHMARK_CASE_F(OctupleThreadedJobExecution, BatchFixture<8>)
    {
        schedule_batch_and_wait();
    }
}
