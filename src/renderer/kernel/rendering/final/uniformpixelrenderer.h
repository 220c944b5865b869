#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The pixel renderer that takes the same number of samples in every pixel.
//

class UniformPixelRendererFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
