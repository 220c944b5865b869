#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/job/ijob.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class JobQueue; }
namespace renderer { class ISampleGenerator; }
namespace renderer { class SampleAccumulationBuffer; }
namespace renderer { class SampleCounter; }

namespace renderer
{

//
// One worker's share of a progressive render: each run reserves a batch of samples
// from the counter, has the job's generator render them into the buffer, and schedules
// the job again (the queue never owns it), until the budget is spent or the abort
// switch is set. While the first 2,048 samples are taken, batches are not cut short
// by the switch, so that a restarted render always shows a first image; the generator
// still ends each such batch. Near the end of a budget, a batch takes no more than its
// share of what is left among the jobs, so that no worker idles while another renders
// a large last batch. The job is run by one thread at a time; the frame renderer owns
// it and everything it refers to.
//

class SampleGeneratorJob
  : public foundation::IJob
{
  public:
    SampleGeneratorJob(
        SampleAccumulationBuffer&   buffer,
        ISampleGenerator*           sample_generator,
        SampleCounter&              sample_counter,
        const DynamicSpectrumMode::Mode spectrum_mode,
        foundation::JobQueue&       job_queue,
        const std::size_t           job_index,
        const std::size_t           job_count,
        foundation::IAbortSwitch&   abort_switch);

    void execute(const std::size_t thread_index) override;

    // The batch size once that many samples were taken: 250, growing quadratically
    // from 500,000 samples on, up to 250,000.
    static std::uint64_t samples_to_samples_per_job(const std::uint64_t samples_already_rendered);

  private:
    SampleAccumulationBuffer&       m_buffer;
    ISampleGenerator*               m_sample_generator;
    SampleCounter&                  m_sample_counter;
    const DynamicSpectrumMode::Mode m_spectrum_mode;
    foundation::JobQueue&           m_job_queue;
    const std::size_t               m_job_index;
    const std::size_t               m_job_count;
    foundation::IAbortSwitch&       m_abort_switch;
};

}   // namespace renderer
