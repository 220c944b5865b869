#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The unidirectional path tracer, the lighting engine "pt".
//

class PTLightingEngineFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
