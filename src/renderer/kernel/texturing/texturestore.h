#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The render-wide cache of decoded texture tiles, bounded by the memory the tiles use.
//

class TextureStore
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
