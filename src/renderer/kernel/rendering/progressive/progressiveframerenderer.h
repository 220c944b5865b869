#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The frame renderer of progressive rendering, which refines the whole frame.
//

class ProgressiveFrameRendererFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
