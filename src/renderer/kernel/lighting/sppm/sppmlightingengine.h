#pragma once

#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmparameters.h"

namespace foundation { class Dictionary; }
namespace renderer { class BackwardLightSampler; }
namespace renderer { class ForwardLightSampler; }
namespace renderer { class SPPMPassCallback; }

namespace renderer
{

//
// Stochastic progressive photon mapping, the lighting engine "sppm". Camera paths
// follow glossy and specular scattering and estimate the light at every other vertex
// from the photons of the current pass within the pass callback's lookup radius;
// direct lighting is ray traced, taken from the photons or left out. The pass
// callback and the light samplers must outlive the factory and its engines; each
// engine serves one rendering thread.
//

class SPPMLightingEngineFactory
  : public ILightingEngineFactory
{
  public:
    SPPMLightingEngineFactory(
        const SPPMPassCallback&         pass_callback,
        const ForwardLightSampler&      forward_light_sampler,
        const BackwardLightSampler&     backward_light_sampler,
        const SPPMParameters&           params);

    void release() override;

    ILightingEngine* create() override;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const SPPMParameters                m_params;
    const SPPMPassCallback&             m_pass_callback;
    const ForwardLightSampler&          m_forward_light_sampler;
    const BackwardLightSampler&         m_backward_light_sampler;
};

}   // namespace renderer
