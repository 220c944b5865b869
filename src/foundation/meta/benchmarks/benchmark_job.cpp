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
        EmptyJob    m_jobs[256];
        IJob*       m_job_pointers[256];

        Fixture()
          : m_job_manager(m_logger, m_job_queue, N, JobManager::KeepWaitingOnEmptyQueue)
        {
            for (std::size_t i = 0; i < 256; ++i)
                m_job_pointers[i] = &m_jobs[i];

            m_job_manager.start();
        }
    };

    // The per-job overhead of the queue is the time of one run divided by 256.
    template <std::size_t N>
    void schedule_and_wait(Fixture<N>& fixture)
    {
        fixture.m_job_queue.schedule_batch(fixture.m_job_pointers, 256, false);
        fixture.m_job_queue.wait_until_completion();
    }

    BENCHMARK_CASE_F(SingleThreadedJobExecution, Fixture<1>)
    {
        schedule_and_wait(*this);
    }

    BENCHMARK_CASE_F(DoubleThreadedJobExecution, Fixture<2>)
    {
        schedule_and_wait(*this);
    }

    BENCHMARK_CASE_F(QuadrupleThreadedJobExecution, Fixture<4>)
    {
        schedule_and_wait(*this);
    }

    BENCHMARK_CASE_F(OctupleThreadedJobExecution, Fixture<8>)
    {
        schedule_and_wait(*this);
    }
}
