#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// The frame renderer of tiled final rendering, which renders the tiles in passes.
//

class GenericFrameRendererFactory
{
  public:
    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();
};

}   // namespace renderer
