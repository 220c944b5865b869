#pragma once

#include "renderer/kernel/lighting/lightsamplerbase.h"

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The light sampler of paths traced from the camera: it chooses lights for direct
// lighting at shading points, from a distribution or from a light tree.
//

class BackwardLightSampler
  : public LightSamplerBase
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
