#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The part shared by the light samplers, which choose the lights and emitting shapes
// that lighting engines sample.
//

class LightSamplerBase
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  protected:
    ~LightSamplerBase() = default;
};

}   // namespace renderer
