/*
 * Turns one generator's share of a common index sequence into samples and passes them to the
 * accumulation buffer in one store per call. The positions in the sequence and in the current
 * batch outlive a call, so a call that ends in mid-batch is continued by the next.
 */
#include "renderer/kernel/rendering/samplegeneratorbase.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const std::uint64_t MaxReportedInvalidSamples = 5;
}

// The count must be at least 1. With 4 generators the stride is 3 * 67 = 201: generator 1 takes 67
// to 133, then jumps from 134 to 335, the start of batch 5.
SampleGeneratorBase::SampleGeneratorBase(
    const std::size_t   generator_index,
    const std::size_t   generator_count)
  : m_generator_index(generator_index)
  , m_stride((generator_count - 1) * SamplesPerBatch)
{
    // Qualified because an override in a derived class cannot run during base construction.
    SampleGeneratorBase::reset();
}

void SampleGeneratorBase::reset()
{
    m_sequence_index = m_generator_index * SamplesPerBatch;
    m_current_batch_size = 0;
    m_invalid_sample_count = 0;
}

std::uint64_t SampleGeneratorBase::get_sequence_index() const
{
    return m_sequence_index;
}

void SampleGeneratorBase::generate_samples(
    const std::size_t           sample_count,
    SampleAccumulationBuffer&   buffer,
    IAbortSwitch&               abort_switch)
{
    m_samples.clear();
    m_samples.reserve(sample_count);

    if (sample_count == 0)
        return;

    // Tested at batch ends only: for 10 samples the limit is 640, so a call starting on a fresh
    // batch gives up after 670 indices.
    const std::size_t max_index_count = sample_count * MaxIndicesPerSample;
    std::size_t stored = 0;
    std::size_t index_count = 0;

    while (true)
    {
        // The returned count must match what was appended, since it decides how much of the vector
        // is stored.
        stored += generate_samples(m_sequence_index, m_samples);

        ++m_sequence_index;
        ++index_count;

        if (++m_current_batch_size == SamplesPerBatch)
        {
            m_current_batch_size = 0;
            m_sequence_index += m_stride;

            // The switch is read only here, so that batches stay whole.
            if (stored >= sample_count || index_count >= max_index_count || abort_switch.is_aborted())
                break;
        }
        else if (stored >= sample_count)
            break;
    }

    if (stored > 0)
        buffer.store_samples(stored, m_samples.data(), abort_switch);
}

void SampleGeneratorBase::signal_invalid_sample()
{
    ++m_invalid_sample_count;

    if (m_invalid_sample_count <= MaxReportedInvalidSamples)
        LOG_WARNING(global_logger(), "a sample had nan, negative or infinite components and was ignored.");
    else if (m_invalid_sample_count == MaxReportedInvalidSamples + 1)
        LOG_WARNING(global_logger(), "more invalid samples found, omitting warning messages for brevity.");
}

std::size_t SampleGeneratorBase::drop_invalid_samples(std::vector<Sample>& samples, const std::size_t first)
{
    std::size_t kept = first;

    // Compacts in place, which works because kept never passes i. With first = 2 and five samples
    // of which number 3 is invalid, number 4 moves to 3, the size becomes 4 and 2 is returned.
    for (std::size_t i = first, e = samples.size(); i < e; ++i)
    {
        if (is_valid_sample_color(samples[i].m_color))
            samples[kept++] = samples[i];
        else signal_invalid_sample();
    }

    samples.resize(kept);

    return kept - first;
}

}   // namespace renderer
