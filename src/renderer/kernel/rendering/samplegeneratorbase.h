#pragma once

#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderer
{

//
// What the progressive sample generators share. The generators of one render divide
// one sequence of sample indices between them in batches: generator g of G takes the
// batches g, g + G, g + 2G and so on, so that no two generate the same index. A call
// turns indices into samples until it has as many as asked, then stores them.
//
// Indices that yield no sample (invalid or rejected ones) cost work without counting;
// a call therefore also ends, at a batch end, once it has tried many times as many
// indices as it was asked for samples, so that a generator whose samples are all
// invalid, or a scene that sends nothing to the camera, still returns.
//

class SampleGeneratorBase
  : public ISampleGenerator
{
  public:
    static constexpr std::size_t SamplesPerBatch = 67;

    // The most indices a call tries per sample asked, before it gives up.
    static constexpr std::size_t MaxIndicesPerSample = 64;

    SampleGeneratorBase(
        const std::size_t           generator_index,
        const std::size_t           generator_count);

    void reset() override;

    void generate_samples(
        const std::size_t           sample_count,
        SampleAccumulationBuffer&   buffer,
        foundation::IAbortSwitch&   abort_switch) override;

    std::uint64_t get_sequence_index() const;

  protected:
    // Appends the samples of one index; returns how many.
    virtual std::size_t generate_samples(
        const std::size_t           sequence_index,
        std::vector<Sample>&        samples) = 0;

    // Reports an invalid sample; only the first few are logged after each reset.
    void signal_invalid_sample();

    // Removes the samples from the index first on whose colours have NaN, negative or
    // infinite channels, reporting each; returns how many are left from first.
    std::size_t drop_invalid_samples(std::vector<Sample>& samples, const std::size_t first);

  private:
    const std::size_t       m_generator_index;
    const std::size_t       m_stride;
    std::uint64_t           m_sequence_index;
    std::size_t             m_current_batch_size;
    std::vector<Sample>     m_samples;
    std::uint64_t           m_invalid_sample_count;
};

}   // namespace renderer
