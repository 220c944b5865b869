#pragma once

#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/utility/paramarray.h"

namespace foundation { class Dictionary; }
namespace renderer { class BackwardLightSampler; }
namespace renderer { class DirectShadingComponents; }
namespace renderer { class LightPathRecorder; }

namespace renderer
{

//
// The unidirectional path tracer, the lighting engine "pt". The factory reads the
// parameters once and makes one engine per rendering thread; the light sampler and
// the recorder must outlive the factory and its engines. When light paths are
// recorded, each engine records into a stream of its own, asked from the recorder.
//

class PTLightingEngineFactory
  : public ILightingEngineFactory
{
  public:
    PTLightingEngineFactory(
        const BackwardLightSampler&     light_sampler,
        LightPathRecorder&              light_path_recorder,
        const ParamArray&               params);

    void release() override;

    ILightingEngine* create() override;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const BackwardLightSampler&         m_light_sampler;
    LightPathRecorder&                  m_light_path_recorder;
    const ParamArray                    m_params;
};

// Scales down each part of the components whose mean over the active bands exceeds
// the limit, then rebuilds the beauty from the parts.
void clamp_contribution(DirectShadingComponents& components, const float max_intensity);

}   // namespace renderer
