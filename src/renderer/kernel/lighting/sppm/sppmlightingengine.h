#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// Stochastic progressive photon mapping, the lighting engine "sppm".
//

class SPPMLightingEngineFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
