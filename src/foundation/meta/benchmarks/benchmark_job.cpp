#include "foundation/utility/benchmark.h"
#include "foundation/utility/job.h"
#include "foundation/utility/log.h"

#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Utility_Job)
{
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
    };

    struct EmptyJob
      : public IJob
    {
        void execute(const std::size_t thread_index) override
        {
        }
    };

    // The per-job overhead of the queue is the time of one run divided by 256.
    template <std::size_t N>
    void schedule_and_wait(Fixture<N>& fixture)
    {
        EmptyJob jobs[256];

        for (EmptyJob& job : jobs)
            fixture.m_job_queue.schedule(&job, false);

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
}
