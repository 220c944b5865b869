#pragma once

#include "foundation/core/concepts/iunknown.h"

#include <cstddef>

namespace foundation { class IAbortSwitch; }
namespace foundation { class StatisticsVector; }
namespace renderer { class SampleAccumulationBuffer; }

namespace renderer
{

//
// Produces image samples for progressive rendering into a sample accumulation buffer.
// A generator is used by one thread at a time.
//

class ISampleGenerator
  : public foundation::IUnknown
{
  public:
    virtual void print_settings() const = 0;

    // Starts the generator's share of the sample sequence again.
    virtual void reset() = 0;

    virtual void generate_samples(
        const std::size_t           sample_count,
        SampleAccumulationBuffer&   buffer,
        foundation::IAbortSwitch&   abort_switch) = 0;

    virtual foundation::StatisticsVector get_statistics() const = 0;
};


// Makes sample generators and the buffer they store samples in.
class ISampleGeneratorFactory
  : public foundation::IUnknown
{
  public:
    // A new generator, owned by the caller.
    virtual ISampleGenerator* create(
        const std::size_t           generator_index,
        const std::size_t           generator_count) = 0;

    // A new buffer, owned by the caller.
    virtual SampleAccumulationBuffer* create_sample_accumulation_buffer() = 0;
};

}   // namespace renderer
