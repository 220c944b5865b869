#pragma once

#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

namespace renderer { class ForwardLightSampler; }
namespace renderer { class Frame; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Project; }
namespace renderer { class TextureStore; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// Makes the light tracing sample generators of progressive rendering: each traces
// paths from the lights and the environment and connects every surface vertex of them
// to the camera, one splat per connection, into a global sample accumulation buffer of
// the frame's size; the buffer's sample count is the number of light samples drawn, by
// which the image is normalised.
//
// The project, the frame, the trace context, the texture store, the light sampler and
// the two shading systems are not owned and must outlive the factory and its
// generators. The parameter block is copied.
//

class LightTracingSampleGeneratorFactory
  : public ISampleGeneratorFactory
{
  public:
    LightTracingSampleGeneratorFactory(
        const Project&              project,
        const Frame&                frame,
        const TraceContext&         trace_context,
        TextureStore&               texture_store,
        const ForwardLightSampler&  light_sampler,
        OIIOTextureSystem&          oiio_texture_system,
        OSLShadingSystem&           shading_system,
        const ParamArray&           params);

    void release() override;

    ISampleGenerator* create(
        const std::size_t           generator_index,
        const std::size_t           generator_count) override;

    SampleAccumulationBuffer* create_sample_accumulation_buffer() override;

    static foundation::Dictionary get_params_metadata();

  private:
    const Project&                  m_project;
    const Frame&                    m_frame;
    const TraceContext&             m_trace_context;
    TextureStore&                   m_texture_store;
    const ForwardLightSampler&      m_light_sampler;
    OIIOTextureSystem&              m_oiio_texture_system;
    OSLShadingSystem&               m_shading_system;
    const ParamArray                m_params;
};

}   // namespace renderer
