#pragma once

#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/utility/paramarray.h"

namespace renderer { class Frame; }
namespace renderer { class ISampleRendererFactory; }

namespace renderer
{

//
// Makes the generic sample generators of progressive rendering: each places camera
// samples over the frame's crop window, one per accepted index of a Halton sequence,
// and renders them with a sample renderer of its own. Their buffer is a local sample
// accumulation buffer of the frame's size. No AOV is rendered through them.
//
// The frame and the sample renderer factory are not owned and must outlive the
// factory and its generators.
//

class GenericSampleGeneratorFactory
  : public ISampleGeneratorFactory
{
  public:
    GenericSampleGeneratorFactory(
        const Frame&                frame,
        ISampleRendererFactory*     sample_renderer_factory,
        const ParamArray&           params);

    void release() override;

    ISampleGenerator* create(
        const std::size_t           generator_index,
        const std::size_t           generator_count) override;

    SampleAccumulationBuffer* create_sample_accumulation_buffer() override;

  private:
    const Frame&                    m_frame;
    ISampleRendererFactory*         m_sample_renderer_factory;
    const ParamArray                m_params;
};

}   // namespace renderer
