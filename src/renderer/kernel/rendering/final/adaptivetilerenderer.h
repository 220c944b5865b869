#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The tile renderer that samples each pixel block until its noise is low enough.
//

class AdaptiveTileRendererFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
