#pragma once

#include "renderer/kernel/rendering/itilerenderer.h"

#include <cstddef>

namespace renderer
{

//
// A diagnostic tile renderer that fills every tile with opaque black, without
// sampling. The crop window, the AOVs, the pass hash and the abort switch play no part.
//

class BlankTileRendererFactory
  : public ITileRendererFactory
{
  public:
    void release() override;

    ITileRenderer* create(const std::size_t thread_index) override;
};

}   // namespace renderer
