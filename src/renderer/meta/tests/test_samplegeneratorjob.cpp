/*
 * Checks how a progressive rendering job sizes its batches, draws them from a shared sample
 * counter and decides whether to reschedule itself. Stub generators only note each request, which
 * leaves the control flow of execute(): reserve samples, pass the granted count and an abort
 * switch to the generator, then schedule another run or stop. The tests call execute() directly
 * and inspect the queue instead of running worker threads. The function from samples already taken
 * to batch size is checked by itself, with a plot and a table.
 */
#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/progressive/samplecounter.h"
#include "renderer/kernel/rendering/progressive/samplegeneratorjob.h"
#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace test_samplegeneratorjob
{
    // Records the sample counts asked for and whether each call's switch was set.
    class RecordingGenerator
      : public renderer::ISampleGenerator
    {
      public:
        std::vector<std::size_t>    m_counts;
        // Parallel to m_counts: entry i tells whether the switch handed to call i was set when the
        // call began.
        std::vector<bool>           m_aborted;

        void release() override {}
        void print_settings() const override {}
        void reset() override {}

        // Produces nothing and returns at once. The budgets in the tests still run down, since
        // they depend on reservations and not on stored samples.
        void generate_samples(
            const std::size_t                   sample_count,
            renderer::SampleAccumulationBuffer& buffer,
            foundation::IAbortSwitch&           abort_switch) override
        {
            m_counts.push_back(sample_count);
            m_aborted.push_back(abort_switch.is_aborted());
        }

        foundation::StatisticsVector get_statistics() const override
        {
            return foundation::StatisticsVector();
        }
    };

    class NullBuffer
      : public renderer::SampleAccumulationBuffer
    {
      public:
        void clear() override {}
        void store_samples(const std::size_t, const renderer::Sample[], foundation::IAbortSwitch&) override {}
        void develop_to_frame(const renderer::Frame&, foundation::IAbortSwitch&) override {}
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_Progressive_SampleGeneratorJob)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(PlotSamplesPerJob)
    {
        std::vector<Vector2d> points;

        for (std::uint64_t n = 0; n < 1500000; n += 100)
        {
            points.emplace_back(
                static_cast<double>(n),
                static_cast<double>(SampleGeneratorJob::samples_to_samples_per_job(n)));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Number of samples/job as a function of the number of samples already rendered");
        plotfile.set_yrange(0.0, 300000.0);
        plotfile.new_plot().set_points(points);
        plotfile.write("unit tests/outputs/test_samplegeneratorjob.gnuplot");

        // The curve the plot shows: flat, then quadratic, then capped.
        EXPECT_EQ(Vector2d(0.0, 250.0), points.front());
        // The loop excludes 1500000, so the last point lies at 1499900.
        EXPECT_EQ(Vector2d(1499900.0, 250000.0), points.back());

        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_TRUE(points[i][1] >= points[i - 1][1]);
    }

    TEST_CASE(SamplesToSamplesPerJob_GivesTheTableValues)
    {
        // From 500000 up to the cap the rows fit 250 + ((n - 500000) / 1000)^2, truncated: 510000
        // gives 250 + 10^2 = 350 and 700000 gives 250 + 200^2 = 40250. At 999749 the value is
        // 249999.06, just below the cap. The largest 64-bit count checks that the result stays
        // capped.
        const std::uint64_t rows[][2] =
        {
            { 0, 250 }, { 499999, 250 }, { 500000, 250 }, { 500999, 250 }, { 501000, 251 },
            { 510000, 350 }, { 600000, 10250 }, { 700000, 40250 }, { 999749, 249999 },
            { 999750, 250000 }, { 1000000, 250000 }, { ~std::uint64_t(0), 250000 }
        };

        for (const auto& row : rows)
            EXPECT_EQ(row[1], SampleGeneratorJob::samples_to_samples_per_job(row[0]));

        // The last n tested is 500494, where the quadratic term is about 0.24 and truncation still
        // gives 250.
        for (std::uint64_t n = 0; n < 501000; n += 997)
            EXPECT_EQ(250, SampleGeneratorJob::samples_to_samples_per_job(n));
    }

    TEST_CASE(Execute_GivenABudgetOf12AndFourJobs_GrantsAllToTheFirstAndEndsEveryJobAtItsNextReservation)
    {
        using namespace test_samplegeneratorjob;

        NullBuffer buffer;
        // The whole budget is smaller than one batch of 250, so the first reservation takes it
        // all.
        SampleCounter counter(12);
        JobQueue queue;
        AbortSwitch abort_switch;
        RecordingGenerator generators[4];
        std::vector<std::unique_ptr<SampleGeneratorJob>> jobs;

        for (std::size_t i = 0; i < 4; ++i)
            jobs.emplace_back(new SampleGeneratorJob(buffer, &generators[i], counter, DynamicSpectrumMode::RGB, queue, i, 4, abort_switch));

        jobs[0]->execute(0);
        EXPECT_EQ(std::vector<std::size_t>{ 12 }, generators[0].m_counts);
        // A run that was granted samples puts one job back in the queue; that the budget is spent
        // shows only at the next reservation.
        EXPECT_EQ(1, queue.get_scheduled_job_count());

        queue.clear_scheduled_jobs();

        for (std::size_t i = 0; i < 4; ++i)
            jobs[i]->execute(0);

        // Still a single entry: with nothing granted, the generator is not called.
        EXPECT_EQ(std::vector<std::size_t>{ 12 }, generators[0].m_counts);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(generators[i].m_counts.empty());
        EXPECT_EQ(0, queue.get_scheduled_job_count());
    }

    TEST_CASE(Execute_WhenAborted_GoesOnOnlyWhileTheFirst2048SamplesAreTaken)
    {
        using namespace test_samplegeneratorjob;

        NullBuffer buffer;
        SampleCounter counter;
        JobQueue queue;
        AbortSwitch abort_switch;
        RecordingGenerator generator;
        SampleGeneratorJob job(buffer, &generator, counter, DynamicSpectrumMode::RGB, queue, 0, 1, abort_switch);

        abort_switch.abort();

        // Batches that start at 0, 250, ..., 2000 samples are whole and rescheduled;
        // the one that starts at 2250 is cut short and ends the job.
        std::size_t runs = 0;
        // The bound of 100 runs keeps a job that goes on rescheduling from hanging the test.
        do
        {
            // Removes what the previous run scheduled, so that the count tested by the loop is
            // that of the latest run.
            queue.clear_scheduled_jobs();
            job.execute(0);
            ++runs;
        } while (queue.get_scheduled_job_count() > 0 && runs < 100);

        EXPECT_EQ(10, runs);
        ASSERT_EQ(10, generator.m_aborted.size());
        // The caller's switch is set from the start, but for these batches the job shows the
        // generator one that is not, so that they are completed.
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_FALSE(generator.m_aborted[i]);
        EXPECT_TRUE(generator.m_aborted[9]);
    }

    TEST_CASE(Execute_NearTheEndOfTheBudget_TakesNoMoreThanItsShareOfWhatIsLeft)
    {
        using namespace test_samplegeneratorjob;

        NullBuffer buffer;
        SampleCounter counter(1000000);
        JobQueue queue;
        AbortSwitch abort_switch;
        RecordingGenerator generator;
        // One of four jobs, so its share of the remainder is a quarter even though the other three
        // do not exist here.
        SampleGeneratorJob job(buffer, &generator, counter, DynamicSpectrumMode::RGB, queue, 0, 4, abort_switch);

        // 160,250 samples would leave the other three jobs idle: a quarter of the
        // 100,000 left is granted; at the very end, batches are 250 samples again.
        counter.reserve(900000);
        // At 900000 samples the batch size is 250 + 400^2 = 160250, which the share of 100000 / 4
        // = 25000 cuts down.
        job.execute(0);
        // Leaves 300 samples. A quarter would be 75, but a batch is not cut below 250 while that
        // many remain; the last run gets the other 50.
        counter.reserve(100000 - 25000 - 300);
        job.execute(0);
        job.execute(0);

        EXPECT_EQ((std::vector<std::size_t>{ 25000, 250, 50 }), generator.m_counts);
        // The job is declared after the queue and is destroyed before it, so nothing is left
        // scheduled at that point.
        queue.clear_scheduled_jobs();
    }
}
