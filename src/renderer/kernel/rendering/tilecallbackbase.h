#pragma once

#include "renderer/kernel/rendering/itilecallback.h"

#include <cstddef>

namespace renderer
{

//
// A tile callback whose events do nothing, for callbacks that react to some events
// only. Derived classes still implement release().
//

class TileCallbackBase
  : public ITileCallback
{
  public:
    void on_tiled_frame_begin(const Frame* frame) override {}
    void on_tiled_frame_end(const Frame* frame) override {}

    void on_tile_begin(
        const Frame*        frame,
        const std::size_t   tile_x,
        const std::size_t   tile_y) override {}

    void on_tile_end(
        const Frame*        frame,
        const std::size_t   tile_x,
        const std::size_t   tile_y) override {}

    void on_progressive_frame_update(const Frame* frame) override {}
};

}   // namespace renderer
