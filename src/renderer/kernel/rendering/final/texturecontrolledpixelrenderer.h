#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The pixel renderer that takes its sample count per pixel from a texture.
//

class TextureControlledPixelRendererFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
