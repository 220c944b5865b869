/*
 * Drives the job system in layers: first the abort flag, then a queue worked by hand on the test's
 * own thread, then worker threads started through JobManager or WorkerThread. The jobs are small
 * probes holding references to atomics or containers that live in the test body, so an effect can
 * still be read after the queue has deleted the job. A typical threaded test schedules jobs,
 * starts the workers, waits on the queue and then reads the counters. Where a test declares its
 * own queue, such counters are declared before it and so are destroyed after it. Later suites
 * reuse jobs from earlier ones.
 */
#include "foundation/meta/tests/logtestutils.h"
#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/job.h"
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"

#include <boost/thread/mutex.hpp>

#include <pthread.h>
#include <xmmintrin.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

using namespace foundation;

namespace foundation_job_test
{
    struct EmptyJob
      : public IJob
    {
        void execute(const std::size_t thread_index) override
        {
        }
    };

    struct JobNotifyingAboutExecution
      : public IJob
    {
        // A reference to a counter owned by the test: the queue deletes a job scheduled with
        // ownership once it is retired, so a count stored in the job itself could not be read
        // afterwards.
        std::atomic<std::uint32_t>& m_execution_count;

        explicit JobNotifyingAboutExecution(std::atomic<std::uint32_t>& execution_count)
          : m_execution_count(execution_count)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            // Has to be atomic because several workers may run such jobs at the same moment; plain
            // increments could overwrite each other and lose counts.
            ++m_execution_count;
        }
    };
}

TEST_SUITE(Foundation_Utility_Job_AbortSwitch)
{
    TEST_CASE(Constructor_ClearsAbortFlag)
    {
        AbortSwitch s;

        EXPECT_FALSE(s.is_aborted());
    }

    TEST_CASE(Abort_SetsAbortFlag)
    {
        AbortSwitch s;
        s.abort();

        EXPECT_TRUE(s.is_aborted());
    }

    TEST_CASE(Clear_ClearsAbortFlag)
    {
        AbortSwitch s;
        // Setting the flag first gives clear() something to undo; a new switch already reads as
        // not aborted.
        s.abort();
        s.clear();

        EXPECT_FALSE(s.is_aborted());
    }
}

TEST_SUITE(Foundation_Utility_Job_JobQueue)
{
    using namespace foundation_job_test;

    struct JobNotifyingAboutDestruction
      : public IJob
    {
        std::atomic<std::uint32_t>& m_destruction_count;

        explicit JobNotifyingAboutDestruction(std::atomic<std::uint32_t>& destruction_count)
          : m_destruction_count(destruction_count)
        {
        }

        // Marking the destructor as override compiles only if the destructor of IJob is virtual,
        // which is what lets a delete through an IJob pointer reach this counter.
        ~JobNotifyingAboutDestruction() override
        {
            ++m_destruction_count;
        }

        void execute(const std::size_t thread_index) override
        {
        }
    };

// Checks the counts and the flags against each other. With (1u, 0u) it expects one scheduled, none
// running, a total of one, and has_scheduled_or_running_jobs() to be true. The arguments are not
// parenthesized, so pass plain literals. It expands to several statements, so it must not be the
// body of an if without braces. The last statement leaves its semicolon to the caller.
#define EXPECT_QUEUE_STATE(queue, scheduled, running)                                   \
    EXPECT_EQ(scheduled > 0, queue.has_scheduled_jobs());                               \
    EXPECT_EQ(running > 0, queue.has_running_jobs());                                   \
    EXPECT_EQ(scheduled + running > 0, queue.has_scheduled_or_running_jobs());          \
    EXPECT_EQ(scheduled, queue.get_scheduled_job_count());                              \
    EXPECT_EQ(running, queue.get_running_job_count());                                  \
    EXPECT_EQ(scheduled + running, queue.get_total_job_count())

    TEST_CASE(InitialStateIsCorrect)
    {
        JobQueue job_queue;

        EXPECT_QUEUE_STATE(job_queue, 0u, 0u);
    }

    TEST_CASE(SchedulingOfJobWorks)
    {
        JobQueue job_queue;
        // No worker is attached to this queue, so the job stays scheduled and is never executed.
        job_queue.schedule(new EmptyJob(), true);

        EXPECT_QUEUE_STATE(job_queue, 1u, 0u);
    }

    TEST_CASE(JobScheduledWithOwnershipTransferIsDestructedWhenJobQueueIsDestructed)
    {
        std::atomic<std::uint32_t> destruction_count(0);

        {
            // The inner scope ends the life of the queue before the counter is read; without it
            // the job would still be pending at the expectation.
            JobQueue job_queue;
            job_queue.schedule(new JobNotifyingAboutDestruction(destruction_count), true);
        }

        EXPECT_EQ(1u, destruction_count.load());
    }

    TEST_CASE(JobScheduledWithoutOwnershipTransferIsNotDestructedWhenJobQueueIsDestructed)
    {
        std::atomic<std::uint32_t> destruction_count(0);
        // The test remains the owner. The job is deleted when this pointer goes out of scope,
        // after the expectation has read 0; a queue that deleted it too would cause a double
        // delete.
        std::unique_ptr<IJob> job(new JobNotifyingAboutDestruction(destruction_count));

        {
            JobQueue job_queue;
            job_queue.schedule(job.get(), false);
        }

        EXPECT_EQ(0u, destruction_count.load());
    }

    TEST_CASE(JobScheduledWithOwnershipTransferIsDestructedWhenJobQueueIsCleared)
    {
        std::atomic<std::uint32_t> destruction_count(0);

        JobQueue job_queue;
        job_queue.schedule(new JobNotifyingAboutDestruction(destruction_count), true);
        job_queue.clear_scheduled_jobs();

        // Read while the queue is still alive, so the single destruction must come from
        // clear_scheduled_jobs() and not from the queue's destructor.
        EXPECT_EQ(1u, destruction_count.load());
    }

    TEST_CASE(JobScheduledWithoutOwnershipTransferIsNotDestructedWhenJobQueueIsCleared)
    {
        std::atomic<std::uint32_t> destruction_count(0);
        std::unique_ptr<IJob> job(new JobNotifyingAboutDestruction(destruction_count));

        JobQueue job_queue;
        job_queue.schedule(job.get(), false);
        // Clearing makes the queue forget the job without deleting it, so the pointer held by the
        // test stays valid.
        job_queue.clear_scheduled_jobs();

        EXPECT_EQ(0u, destruction_count.load());
    }

    TEST_CASE(ClearingScheduledJobsWorks)
    {
        JobQueue job_queue;
        job_queue.schedule(new EmptyJob(), true);
        job_queue.clear_scheduled_jobs();

        EXPECT_QUEUE_STATE(job_queue, 0u, 0u);
    }

    TEST_CASE(AcquireScheduledJobWorksOnEmptyJobQueue)
    {
        JobQueue job_queue;
        // Acquiring from an empty queue returns at once with a null m_job instead of blocking, so
        // callers have to test m_job before they use it. There is nothing to retire in that case.
        const JobQueue::RunningJobInfo running_job_info = job_queue.acquire_scheduled_job();

        EXPECT_TRUE(running_job_info.first.m_job == nullptr);
    }

    TEST_CASE(AcquireScheduledJobWorksOnNonEmptyJobQueue)
    {
        JobQueue job_queue;
        // The raw pointer is kept only to compare identities. The queue owns the job, so the
        // pointer must not be dereferenced once the job has been retired.
        IJob* job = new EmptyJob();
        job_queue.schedule(job, true);

        const JobQueue::RunningJobInfo running_job_info = job_queue.acquire_scheduled_job();

        EXPECT_EQ(job, running_job_info.first.m_job);
        // Acquiring moves the job from scheduled to running: the counts go from (1, 0) to (0, 1)
        // and the total stays at 1.
        EXPECT_QUEUE_STATE(job_queue, 0u, 1u);

        // Whoever acquires a job must hand it back with the same info object; nothing else in this
        // test would take it off the running list.
        job_queue.retire_running_job(running_job_info);
    }

    TEST_CASE(RetiringRunningJobWorks)
    {
        JobQueue job_queue;
        job_queue.schedule(new EmptyJob(), true);

        const JobQueue::RunningJobInfo running_job_info = job_queue.acquire_scheduled_job();
        // Completes the life cycle of a job: (1, 0) after scheduling, (0, 1) after acquiring and
        // (0, 0) after retiring.
        job_queue.retire_running_job(running_job_info);

        EXPECT_QUEUE_STATE(job_queue, 0u, 0u);
    }

    TEST_CASE(RunningJobOwnedByQueueIsDestructedWhenRetired)
    {
        std::atomic<std::uint32_t> destruction_count(0);

        JobQueue job_queue;
        job_queue.schedule(new JobNotifyingAboutDestruction(destruction_count), true);

        const JobQueue::RunningJobInfo running_job_info = job_queue.acquire_scheduled_job();
        job_queue.retire_running_job(running_job_info);

        // The queue still exists here, so it was the retirement that deleted the job.
        EXPECT_EQ(1u, destruction_count.load());
    }

    TEST_CASE(RunningJobNotOwnedByQueueIsNotDestructedWhenRetired)
    {
        std::atomic<std::uint32_t> destruction_count(0);
        std::unique_ptr<IJob> job(new JobNotifyingAboutDestruction(destruction_count));

        JobQueue job_queue;
        job_queue.schedule(job.get(), false);

        const JobQueue::RunningJobInfo running_job_info = job_queue.acquire_scheduled_job();
        // The ownership given at scheduling time still applies after the job has been acquired:
        // retiring removes it from the queue but leaves deletion to the unique_ptr.
        job_queue.retire_running_job(running_job_info);

        EXPECT_EQ(0u, destruction_count.load());
    }

#undef EXPECT_QUEUE_STATE
}

TEST_SUITE(Foundation_Utility_Job_JobManager)
{
    using namespace foundation_job_test;

    // Schedules a child from within its own execution. Only the child increments the counter, so
    // one such job contributes 1 to the count although two jobs run.
    struct JobCreatingAnotherJob
      : public IJob
    {
        JobQueue&                   m_job_queue;
        std::atomic<std::uint32_t>& m_execution_count;

        JobCreatingAnotherJob(JobQueue& job_queue, std::atomic<std::uint32_t>& execution_count)
          : m_job_queue(job_queue)
          , m_execution_count(execution_count)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            // The parent is still counted as running at this point, so the queue cannot look empty
            // between parent and child: it holds one running and one scheduled job until the
            // parent is retired.
            m_job_queue.schedule(new JobNotifyingAboutExecution(m_execution_count), true);
        }
    };

    // Member order matters: the manager is built from the logger and the queue, so it is declared
    // last, which also means that it is destroyed first.
    struct FixtureJobManager
    {
        Logger      logger;
        JobQueue    job_queue;
        JobManager  job_manager;

        // One worker and no flags, so KeepWaitingOnEmptyQueue is not set. Tests that run jobs
        // through this fixture queue them before start(), so that the worker finds work when it
        // first looks.
        FixtureJobManager()
          : job_manager(logger, job_queue, 1, 0)
        {
        }
    };

    TEST_CASE_F(InitialStateIsCorrect, FixtureJobManager)
    {
        // The manager has not been started, so this is the configured number of threads and not
        // the number of live ones.
        EXPECT_EQ(1, job_manager.get_thread_count());
    }

    TEST_CASE_F(StateAfterJobExecutionIsCorrect, FixtureJobManager)
    {
        job_queue.schedule(new EmptyJob(), true);
        job_manager.start();
        job_queue.wait_until_completion();

        EXPECT_FALSE(job_queue.has_scheduled_or_running_jobs());
    }

    TEST_CASE_F(JobManagerExecutesJobs, FixtureJobManager)
    {
        std::atomic<std::uint32_t> execution_count(0);

        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);
        job_manager.start();
        job_queue.wait_until_completion();

        // The job increments the counter before it can be retired, so the count is final once the
        // wait has returned.
        EXPECT_EQ(1u, execution_count.load());
    }

    TEST_CASE_F(JobManagerExecutesSubJobs, FixtureJobManager)
    {
        std::atomic<std::uint32_t> execution_count(0);

        job_queue.schedule(new JobCreatingAnotherJob(job_queue, execution_count), true);
        job_manager.start();
        // The wait has to cover the child as well, although it did not exist yet when start() was
        // called. Returning after the parent alone could leave the count at 0.
        job_queue.wait_until_completion();

        EXPECT_EQ(1u, execution_count.load());
    }
}

TEST_SUITE(Foundation_Utility_Job_WorkerThread)
{
    using namespace foundation_job_test;

    struct JobThrowingBadAllocException
      : public IJob
    {
        void execute(const std::size_t thread_index) override
        {
            throw std::bad_alloc();
        }
    };

    // Polls without sleeping for at most 5 seconds.
    void wait_until_queue_is_empty(JobQueue& job_queue)
    {
        DefaultWallclockTimer timer;
        // Ticks per second. Dividing a tick difference by it gives seconds: at 1000000 ticks per
        // second, 5000000 elapsed ticks make 5.0, which ends the loop.
        const double frequency = static_cast<double>(timer.frequency());
        const std::uint64_t start = timer.read();

        while (job_queue.has_scheduled_or_running_jobs())
        {
            // Running out of time is not reported here; the function just returns. Callers
            // therefore have to check the queue or a counter themselves after the call.
            if (static_cast<double>(timer.read() - start) / frequency >= 5.0)
                break;
        }
    }

    TEST_CASE(Run_MemoryFailureDuingJobExecution_RetiresFailedJob)
    {
        JobQueue job_queue;
        job_queue.schedule(new JobThrowingBadAllocException(), true);

        Logger logger;
        // Declared after the queue and the logger it is given, so it is destroyed before them.
        WorkerThread worker(0, logger, job_queue, 0);
        worker.start();
        wait_until_queue_is_empty(job_queue);

        // A throwing job must be retired like one that succeeds. If it were left on the running
        // list, the poll above would use up its 5 seconds and this check would fail.
        EXPECT_FALSE(job_queue.has_scheduled_or_running_jobs());
    }

    TEST_CASE(Run_MemoryFailureDuingJobExecution_FlagKeepRunningOnJobFailureIsCleared_DoesNotExecuteRemainingJobAndClearsJobQueue)
    {
        std::atomic<std::uint32_t> execution_count(0);

        JobQueue job_queue;
        // The failing job has to come first: the single worker takes jobs in scheduling order, so
        // the failure happens before the second job could be picked up.
        job_queue.schedule(new JobThrowingBadAllocException(), true);
        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);

        Logger logger;
        WorkerThread worker(0, logger, job_queue, 0);
        worker.start();
        wait_until_queue_is_empty(job_queue);

        EXPECT_EQ(0u, execution_count.load());
        // Together with the count of 0 this shows that the second job was discarded: it has left
        // the queue without having been run.
        EXPECT_FALSE(job_queue.has_scheduled_or_running_jobs());
    }

    TEST_CASE(Run_MemoryFailureDuingJobExecution_FlagKeepRunningOnJobFailureIsSet_ExecutesRemainingJob)
    {
        std::atomic<std::uint32_t> execution_count(0);

        JobQueue job_queue;
        job_queue.schedule(new JobThrowingBadAllocException(), true);
        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);

        Logger logger;
        // The flags value is what differs from the setup of the previous test, 2 instead of 0; the
        // jobs and their order are the same. Now the worker goes on to the second job after the
        // failure.
        WorkerThread worker(0, logger, job_queue, 2);
        worker.start();
        wait_until_queue_is_empty(job_queue);

        EXPECT_EQ(1u, execution_count.load());
    }
}

// The using-declaration below works because TEST_SUITE puts its content in a namespace called
// TestSuite followed by the suite name. Renaming the other suite would break it.
TEST_SUITE(Foundation_Utility_Job_JobQueueCompletion)
{
    using namespace foundation_job_test;

    using TestSuiteFoundation_Utility_Job_JobQueue::JobNotifyingAboutDestruction;

    TEST_CASE(AcquireScheduledJob_TakesJobsInSchedulingOrder)
    {
        // These jobs live on the stack, so they must be scheduled without ownership. They are
        // declared before the queue in order to outlive it.
        EmptyJob job1, job2;

        JobQueue job_queue;
        job_queue.schedule(&job1, false);
        job_queue.schedule(&job2, false);

        const JobQueue::RunningJobInfo info1 = job_queue.acquire_scheduled_job();
        // A second job may be acquired while the first is still running; both are on the running
        // list until they are retired below.
        const JobQueue::RunningJobInfo info2 = job_queue.acquire_scheduled_job();

        EXPECT_EQ(&job1, info1.first.m_job);
        EXPECT_EQ(&job2, info2.first.m_job);

        job_queue.retire_running_job(info1);
        job_queue.retire_running_job(info2);
    }

    TEST_CASE(RetireRunningJobAndAcquireNext_RetiresAndAcquiresInOneStep)
    {
        std::atomic<std::uint32_t> destruction_count(0);
        EmptyJob job2;

        JobQueue job_queue;
        job_queue.schedule(new JobNotifyingAboutDestruction(destruction_count), true);
        job_queue.schedule(&job2, false);

        const JobQueue::RunningJobInfo info1 = job_queue.acquire_scheduled_job();
        // Does the work of two calls. The (scheduled, running) counts go from (2, 0) to (1, 1)
        // with the first acquisition, then to (0, 1) here, as the first job is retired and deleted
        // and the second becomes the running one.
        const JobQueue::RunningJobInfo info2 = job_queue.retire_running_job_and_acquire_next(info1);

        EXPECT_EQ(1u, destruction_count.load());
        EXPECT_EQ(&job2, info2.first.m_job);
        EXPECT_EQ(0, job_queue.get_scheduled_job_count());
        EXPECT_EQ(1, job_queue.get_running_job_count());

        // With nothing left to acquire, the running job is still retired and the returned info
        // holds a null job, so a loop built on this call can end on that null.
        const JobQueue::RunningJobInfo info3 = job_queue.retire_running_job_and_acquire_next(info2);

        EXPECT_TRUE(info3.first.m_job == nullptr);
        EXPECT_FALSE(job_queue.has_scheduled_or_running_jobs());
    }

    TEST_CASE(ScheduleBatch_AppendsJobsInArrayOrderWithTheGivenOwnership)
    {
        std::atomic<std::uint32_t> destruction_count(0);
        EmptyJob first;
        IJob* const batch[] =
        {
            new JobNotifyingAboutDestruction(destruction_count),
            new JobNotifyingAboutDestruction(destruction_count)
        };

        JobQueue job_queue;
        job_queue.schedule(&first, false);
        // The ownership flag applies to the whole batch. The array itself stays with the test; the
        // queue takes over the jobs it points to.
        job_queue.schedule_batch(batch, 2, true);
        // A count of 0 must add nothing, even though the array holds jobs. Adding them again would
        // raise the count above 3 and have the queue delete the same jobs twice.
        job_queue.schedule_batch(batch, 0, true);
        EXPECT_EQ(3, job_queue.get_scheduled_job_count());

        const IJob* const expected_order[] = { &first, batch[0], batch[1] };
        for (const IJob* expected : expected_order)
        {
            const JobQueue::RunningJobInfo info = job_queue.acquire_scheduled_job();
            // The comparison comes before the retirement, which deletes the two batch jobs; from
            // then on their addresses in both arrays must not be dereferenced.
            EXPECT_EQ(expected, info.first.m_job);
            job_queue.retire_running_job(info);
        }

        // Two and not three: the jobs of the batch were owned by the queue, while the first one
        // belongs to the test.
        EXPECT_EQ(2u, destruction_count.load());
    }

    // Each job waits, for a few seconds at most, until all of them run at once.
    struct JobWaitingForOthers
      : public IJob
    {
        // Counts the jobs that have started and is never decremented, so a job that finishes early
        // does not make the others miss the meeting.
        std::atomic<std::uint32_t>&     m_running_count;
        std::atomic<std::uint32_t>&     m_met_count;
        const std::uint32_t             m_job_count;

        JobWaitingForOthers(
            std::atomic<std::uint32_t>& running_count,
            std::atomic<std::uint32_t>& met_count,
            const std::uint32_t         job_count)
          : m_running_count(running_count)
          , m_met_count(met_count)
          , m_job_count(job_count)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            ++m_running_count;

            for (int i = 0; i < 5000 && m_running_count.load() < m_job_count; ++i)
                foundation::sleep(1);

            // Shows whether the jobs overlapped. With three jobs on three workers, each sees 3 and
            // the met count becomes 3. With a single worker, the first job gives up at 1, the
            // second at 2, and only the third sees 3, so the met count would be 1.
            if (m_running_count.load() == m_job_count)
                ++m_met_count;
        }
    };

    TEST_CASE(ScheduleBatch_GivenIdleWorkers_WakesOneWorkerPerJob)
    {
        std::atomic<std::uint32_t> running_count(0);
        std::atomic<std::uint32_t> met_count(0);

        Logger logger;
        JobQueue job_queue;
        // One worker more than there are jobs. The flag keeps the workers waiting while the queue
        // is still empty, which is the situation under test.
        JobManager job_manager(logger, job_queue, 4, JobManager::KeepWaitingOnEmptyQueue);
        job_manager.start();
        // Gives the workers time to start and go idle, so that the batch has to wake them.
        foundation::sleep(20);

        IJob* const batch[] =
        {
            new JobWaitingForOthers(running_count, met_count, 3),
            new JobWaitingForOthers(running_count, met_count, 3),
            new JobWaitingForOthers(running_count, met_count, 3)
        };
        job_queue.schedule_batch(batch, 3, true);

        EXPECT_TRUE(job_queue.wait_until_completion());
        EXPECT_EQ(3u, met_count.load());
    }

    TEST_CASE(WaitUntilCompletion_GivenEmptyQueue_ReturnsTrueAtOnce)
    {
        JobQueue job_queue;

        // No worker exists that could ever signal completion, so a wait that blocked here would
        // hang the test.
        EXPECT_TRUE(job_queue.wait_until_completion());
    }

    TEST_CASE(SignalJobFailure_IsReportedUntilFailuresAreCleared)
    {
        JobQueue job_queue;
        // Failures can be recorded without any job. The queue is empty throughout, so the false
        // returned by the wait below comes from the recorded failures alone.
        job_queue.signal_job_failure(std::make_exception_ptr(std::runtime_error("boom")));
        job_queue.signal_job_failure(std::make_exception_ptr(std::runtime_error("second")));

        EXPECT_FALSE(job_queue.wait_until_completion());
        EXPECT_EQ(2, job_queue.get_failed_job_count());
        EXPECT_EXCEPTION(std::runtime_error, { job_queue.rethrow_first_failure(); });

        // Needed because neither waiting nor rethrowing resets the failures: the count was still 2
        // after a wait had already reported them.
        job_queue.clear_failures();

        EXPECT_TRUE(job_queue.wait_until_completion());
        EXPECT_EQ(0, job_queue.get_failed_job_count());
        // With no failure recorded this must return normally; an exception escaping here would
        // break the test.
        job_queue.rethrow_first_failure();
    }
}

TEST_SUITE(Foundation_Utility_Job_JobManagerLifecycle)
{
    using namespace foundation_job_test;

    using TestSuiteFoundation_Utility_Job_JobManager::FixtureJobManager;
    using TestSuiteFoundation_Utility_Job_JobManager::JobCreatingAnotherJob;

    // Records the name of the thread that runs it.
    struct JobRecordingThreadName
      : public IJob
    {
        // Guards m_names, since std::set does not allow concurrent insertion and two workers may
        // run such jobs together.
        boost::mutex&           m_mutex;
        std::set<std::string>&  m_names;

        JobRecordingThreadName(boost::mutex& mutex, std::set<std::string>& names)
          : m_mutex(mutex)
          , m_names(names)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            // Zeroed, so that a failed query leaves a terminated, empty name. Linux limits thread
            // names to 16 bytes with the terminator, so 64 is ample.
            char name[64] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));

            // Taken after the name has been read, so the lock covers just the insertion.
            boost::mutex::scoped_lock lock(m_mutex);
            m_names.insert(name);
        }
    };

    struct JobCheckingDenormalModes
      : public IJob
    {
        std::atomic<std::uint32_t>& m_count;

        explicit JobCheckingDenormalModes(std::atomic<std::uint32_t>& count)
          : m_count(count)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            // The MXCSR register belongs to each thread, so it has to be read inside a job, on the
            // worker. 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero; comparing with the
            // full mask requires both. The usual start value 0x1F80 gives 0 and is not counted,
            // while 0x9FC0 gives 0x8040 and is.
            if ((_mm_getcsr() & 0x8040) == 0x8040)
                ++m_count;
        }
    };

    // Records the size of the stack of the thread that runs it.
    struct JobRecordingStackSize
      : public IJob
    {
        std::atomic<std::size_t>& m_size;

        explicit JobRecordingStackSize(std::atomic<std::size_t>& size)
          : m_size(size)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            pthread_attr_t attributes;
            // Remains 0 if the attributes cannot be read.
            std::size_t size = 0;
            // On success this call initializes the attributes, so they are destroyed only inside
            // this branch.
            if (pthread_getattr_np(pthread_self(), &attributes) == 0)
            {
                pthread_attr_getstacksize(&attributes, &size);
                pthread_attr_destroy(&attributes);
            }
            m_size = size;
        }
    };

    // Throws, by kind: out of memory, a standard exception with a message, one
    // without a message, something else.
    struct JobThrowingException
      : public IJob
    {
        const int m_kind;

        explicit JobThrowingException(const int kind)
          : m_kind(kind)
        {
        }

        void execute(const std::size_t thread_index) override
        {
            struct EmptyException : public std::exception
            {
                // An exception whose text is empty makes the worker fall back to its wording for
                // missing details.
                const char* what() const noexcept override { return ""; }
            };

            // Kinds 0 to 2 derive from std::exception, so a handler for that base would catch them
            // all; std::bad_alloc gets its own message only if it is caught before it. The int
            // matches no exception class and needs a catch-all handler.
            switch (m_kind)
            {
              case 0: throw std::bad_alloc();
              case 1: throw std::runtime_error("boom");
              case 2: throw EmptyException();
              default: throw 42;
            }
        }
    };

    TEST_CASE(JobManagerWithTwoThreads_ExecutesEveryJobOnce)
    {
        std::atomic<std::uint32_t> execution_count(0);

        Logger logger;
        JobQueue job_queue;
        // The flag matters here because the queue runs empty at the end of each round and is
        // filled again while the same workers are expected to carry on.
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);
        job_manager.start();

        for (int round = 0; round < 10; ++round)
        {
            for (int i = 0; i < 500; ++i)
            {
                // Of the 500 jobs in a round, 250 count directly and 250 through a child, which
                // gives 500 per round. Ten rounds make 5000, although 7500 jobs run in total.
                if (i % 2 == 0)
                    job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);
                else job_queue.schedule(new JobCreatingAnotherJob(job_queue, execution_count), true);
            }

            EXPECT_TRUE(job_queue.wait_until_completion());
        }

        EXPECT_EQ(5000u, execution_count.load());
    }

    TEST_CASE(Start_NamesWorkerThreadsAfterTheirIndex)
    {
        boost::mutex mutex;
        std::set<std::string> names;

        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);

        // Queued before the start, with many more jobs than workers, so that both workers get a
        // chance to record their name.
        for (int i = 0; i < 100; ++i)
            job_queue.schedule(new JobRecordingThreadName(mutex, names), true);

        job_manager.start();
        job_queue.wait_until_completion();

        // Both workers may have run jobs; no other name may appear.
        names.erase("worker_000");
        // Erasing a name that is not in the set does nothing, so the test also passes when one
        // worker has run all the jobs.
        names.erase("worker_001");
        EXPECT_TRUE(names.empty());
    }

    TEST_CASE_F(Start_WorkersFlushDenormalsToZero, FixtureJobManager)
    {
        std::atomic<std::uint32_t> count(0);

        job_queue.schedule(new JobCheckingDenormalModes(count), true);
        job_manager.start();
        job_queue.wait_until_completion();

        EXPECT_EQ(1u, count.load());
    }

    TEST_CASE(Start_GivesWorkersTheirStackWhateverTheDefaultOfNewThreads)
    {
        // The default of new threads follows the process's stack limit: 2 MB when it is
        // unlimited, and as small as the limit is.
        pthread_attr_t small, previous;
        // The default attributes apply to the whole process, so the previous ones are saved first
        // and put back below; otherwise threads created by later tests would inherit the small
        // stack.
        ASSERT_EQ(0, pthread_getattr_default_np(&previous));
        pthread_attr_init(&small);
        // 1024 * 1024 is 1048576 bytes. A worker created without a stack size of its own would get
        // this default.
        pthread_attr_setstacksize(&small, 1024 * 1024);
        pthread_setattr_default_np(&small);

        std::atomic<std::size_t> size(0);
        {
            // The scope destroys the manager before the defaults are restored, so the worker is
            // created while the small default is in force.
            Logger logger;
            JobQueue job_queue;
            JobManager job_manager(logger, job_queue, 1, 0);
            job_queue.schedule(new JobRecordingStackSize(size), true);
            job_manager.start();
            job_queue.wait_until_completion();
        }

        pthread_setattr_default_np(&previous);
        pthread_attr_destroy(&small);
        pthread_attr_destroy(&previous);

        EXPECT_EQ(WorkerThread::StackSize, size.load());
    }

    TEST_CASE_F(Stop_GivenManagerNeverStarted_DoesNothing, FixtureJobManager)
    {
        // No thread exists yet, so there is nothing to join and the call has to return at once.
        job_manager.stop();

        EXPECT_EQ(1, job_manager.get_thread_count());
    }

    TEST_CASE(Start_AfterStop_CreatesFreshWorkers)
    {
        std::atomic<std::uint32_t> execution_count(0);

        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 1, JobManager::KeepWaitingOnEmptyQueue);

        job_manager.start();
        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);
        // Makes sure that the first job has run before the workers are stopped.
        job_queue.wait_until_completion();
        job_manager.stop();

        // Scheduled while no worker exists: the job waits in the queue until the second start()
        // provides one. A final count of 2 shows that the manager can be restarted.
        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);
        job_manager.start();
        job_queue.wait_until_completion();

        EXPECT_EQ(2u, execution_count.load());
    }

    TEST_CASE(Stop_GivenPausedManager_WakesAndJoinsWorkers)
    {
        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);

        job_manager.start();
        job_manager.pause();
        // There is no expectation because returning is the result: a worker left sleeping in its
        // paused state could not be joined, and the test would hang.
        job_manager.stop();
    }

    TEST_CASE(Resume_GivenPausedManager_RunsQueuedJobs)
    {
        std::atomic<std::uint32_t> execution_count(0);

        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);

        job_manager.start();
        job_manager.pause();

        for (int i = 0; i < 10; ++i)
            job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);

        // Must come before the wait: paused workers would leave jobs in the queue, and the wait
        // would not end.
        job_manager.resume();
        job_queue.wait_until_completion();

        EXPECT_EQ(10u, execution_count.load());
    }

    // A worker already waiting for a job runs the next one before it notices the
    // pause, then stops between jobs; only a lower bound on time is relied upon.
    TEST_CASE(Pause_GivenQueuedJobs_RunsAtMostOneJobPerWorker)
    {
        std::atomic<std::uint32_t> execution_count(0);

        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);

        job_manager.start();
        job_manager.pause();

        for (int i = 0; i < 10; ++i)
            job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);

        // Gives the workers time to run too many jobs if the pause did not hold. A slow machine
        // can only make fewer jobs run, so it cannot cause a false failure.
        foundation::sleep(100);

        // Two workers with at most one job each make 2, which leaves at least 10 - 2 = 8 jobs
        // scheduled.
        EXPECT_TRUE(execution_count.load() <= 2);
        EXPECT_TRUE(job_queue.get_scheduled_job_count() >= 8);

        job_manager.resume();
        job_queue.wait_until_completion();

        EXPECT_EQ(10u, execution_count.load());
    }

    // A failed job is visible to whoever waits on the queue, not only in the log.
    TEST_CASE(WaitUntilCompletion_GivenFailedJob_ReportsFailure)
    {
        std::atomic<std::uint32_t> execution_count(0);

        Logger logger;
        JobQueue job_queue;
        JobManager job_manager(logger, job_queue, 2, JobManager::KeepWaitingOnEmptyQueue);

        job_queue.schedule(new JobNotifyingAboutExecution(execution_count), true);
        job_queue.schedule(new JobThrowingException(1), true);
        job_manager.start();

        EXPECT_FALSE(job_queue.wait_until_completion());
        EXPECT_EQ(1, job_queue.get_failed_job_count());
        // The exception was thrown on a worker and is rethrown here on the waiting thread with its
        // type intact.
        EXPECT_EXCEPTION(std::runtime_error, { job_queue.rethrow_first_failure(); });
    }
}

TEST_SUITE(Foundation_Utility_Job_WorkerThreadReports)
{
    using TestSuiteFoundation_Utility_Job_JobManagerLifecycle::JobRecordingThreadName;
    using TestSuiteFoundation_Utility_Job_JobManagerLifecycle::JobThrowingException;

    // The message a worker logs for a job that throws.
    std::string failure_message(const std::size_t index, const int kind)
    {
        return log_test::logged("{message}", [&](Logger& logger)
        {
            // The queue and the worker are local to the lambda and use the logger passed to it, so
            // both are gone before logged() gets control back.
            JobQueue job_queue;
            job_queue.schedule(new JobThrowingException(kind), true);

            WorkerThread worker(index, logger, job_queue, 0);
            worker.start();
            job_queue.wait_until_completion();
        });
    }

    std::string worker_name(const std::size_t index)
    {
        boost::mutex mutex;
        std::set<std::string> names;

        Logger logger;
        JobQueue job_queue;
        job_queue.schedule(new JobRecordingThreadName(mutex, names), true);

        WorkerThread worker(index, logger, job_queue, 0);
        worker.start();
        job_queue.wait_until_completion();

        // One job ran, so one name is expected. Anything else gives an empty string, which matches
        // neither of the expected names.
        return names.size() == 1 ? *names.begin() : std::string();
    }

    TEST_CASE(Run_JobThrowing_LogsWhatTerminatedIt)
    {
        // The index appears without padding in the message, unlike in the thread name, where it
        // takes at least three digits.
        EXPECT_EQ("worker thread 3: job was terminated (ran out of memory).\n", failure_message(3, 0));
        EXPECT_EQ("worker thread 0: job was terminated (boom).\n", failure_message(0, 1));
        EXPECT_EQ("worker thread 0: job was terminated (no details available).\n", failure_message(0, 2));
        EXPECT_EQ("worker thread 0: job was terminated (unknown exception).\n", failure_message(0, 3));
    }

    TEST_CASE(Start_NamesThreadAfterIndex)
    {
        EXPECT_EQ("worker_007", worker_name(7));
        // The padding is a minimum width: 7 becomes 007, while 1234 is kept whole. The result has
        // 11 characters and still fits the 15 that Linux allows.
        EXPECT_EQ("worker_1234", worker_name(1234));
    }
}
