/*
 * Renders a progressive image in batches drawn from one shared sample counter. Each run sizes its
 * batch from the count so far and from what the budget leaves per job, renders what the counter
 * grants and puts the job back on the queue. The runs end when nothing is granted, or when the
 * switch is found set after an interruptible batch.
 */
#include "renderer/kernel/rendering/progressive/samplegeneratorjob.h"

#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/progressive/samplecounter.h"

#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/jobqueue.h"

#include <algorithm>

using namespace foundation;

namespace renderer
{

namespace
{
    // Samples after which batches are no longer cut short by the abort switch.
    const std::uint64_t UninterruptedSampleCount = 2048;

    const std::uint64_t MinSamplesPerJob = 250;
    const std::uint64_t MaxSamplesPerJob = 250000;
}

SampleGeneratorJob::SampleGeneratorJob(
    SampleAccumulationBuffer&       buffer,
    ISampleGenerator*               sample_generator,
    SampleCounter&                  sample_counter,
    const DynamicSpectrumMode::Mode spectrum_mode,
    JobQueue&                       job_queue,
    const std::size_t               job_index,
    const std::size_t               job_count,
    IAbortSwitch&                   abort_switch)
  : m_buffer(buffer)
  , m_sample_generator(sample_generator)
  , m_sample_counter(sample_counter)
  , m_spectrum_mode(spectrum_mode)
  , m_job_queue(job_queue)
  , m_job_index(job_index)
  , m_job_count(job_count)
  , m_abort_switch(abort_switch)
{
}

void SampleGeneratorJob::execute(const std::size_t thread_index)
{
    DynamicSpectrum31f::set_mode(m_spectrum_mode);

    // Other jobs may reserve between this read and the reservation below, so this count only sizes
    // the batch and picks the abort policy.
    const std::uint64_t taken = m_sample_counter.read();

    // Clamped so that the unsigned subtraction cannot wrap: a maximum of 1,000 with 1,200 taken
    // leaves 0.
    const std::uint64_t left = m_sample_counter.get_max_sample_count() - std::min(taken, m_sample_counter.get_max_sample_count());
    // The job count must not be zero. With 8 jobs, 1,000,000 left gives 125,000 each; 1,000 left
    // gives 125, raised to 250.
    const std::uint64_t share = std::max(MinSamplesPerJob, left / m_job_count);

    const std::uint64_t granted = m_sample_counter.reserve(std::min(samples_to_samples_per_job(taken), share));

    if (granted == 0)
        return;

    if (taken <= UninterruptedSampleCount)
    {
        AbortSwitch never_set;
        m_sample_generator->generate_samples(granted, m_buffer, never_set);
    }
    else
    {
        m_sample_generator->generate_samples(granted, m_buffer, m_abort_switch);

        if (m_abort_switch.is_aborted())
            return;
    }

    // Comes last, since another worker may start the job at once.
    m_job_queue.schedule(this, false);
}

std::uint64_t SampleGeneratorJob::samples_to_samples_per_job(const std::uint64_t samples_already_rendered)
{
    const std::uint64_t FlatSampleCount = 500000;

    if (samples_already_rendered < FlatSampleCount)
        return MinSamplesPerJob;

    // At 600,000 samples x is 100 and the batch 10,250; the cap is reached at 999,750.
    const double x = static_cast<double>(samples_already_rendered - FlatSampleCount) * 0.001;

    // Capped before the conversion, which would overflow for huge counts.
    const double growth = std::min(x * x, static_cast<double>(MaxSamplesPerJob - MinSamplesPerJob));

    return static_cast<std::uint64_t>(growth) + MinSamplesPerJob;
}

}   // namespace renderer
