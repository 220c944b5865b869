#pragma once

#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/utility/paramarray.h"

namespace foundation { class Dictionary; }
namespace renderer { class ForwardLightSampler; }
namespace renderer { class Project; }

namespace renderer
{

//
// Bidirectional path tracing, the lighting engine "bdpt". For each camera-ray hit it
// traces one sub-path from an emitting shape and one from the hit, joins every pair of
// their prefixes with a shadow ray and weights each joined path by the balance
// heuristic over the ways of sampling it that keep the eye and the first hit on the
// camera side. It gathers no environment light, no volume in-scattering and nothing
// from non-physical lights. The project and the light sampler must outlive the factory
// and its engines; each engine serves one rendering thread.
//

class BDPTLightingEngineFactory
  : public ILightingEngineFactory
{
  public:
    // Reads "max_bounces"; a negative value is refused in favour of the default.
    BDPTLightingEngineFactory(
        const Project&                  project,
        const ForwardLightSampler&      light_sampler,
        const ParamArray&               params);

    void release() override;

    ILightingEngine* create() override;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const Project&                      m_project;
    const ForwardLightSampler&          m_light_sampler;
    const ParamArray                    m_params;
    std::size_t                         m_max_bounces;
};

}   // namespace renderer
