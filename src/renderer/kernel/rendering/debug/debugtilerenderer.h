#pragma once

#include "renderer/kernel/rendering/itilerenderer.h"

#include <cstddef>

namespace renderer
{

//
// A diagnostic tile renderer that draws a grey checkerboard with red, green, white
// and blue corners into every tile, without sampling. The crop window, the AOVs, the
// pass hash and the abort switch play no part.
//

class DebugTileRendererFactory
  : public ITileRendererFactory
{
  public:
    void release() override;

    ITileRenderer* create(const std::size_t thread_index) override;
};

}   // namespace renderer
