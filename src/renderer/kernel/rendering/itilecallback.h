#pragma once

#include "foundation/core/concepts/iunknown.h"

#include <cstddef>

namespace renderer { class Frame; }

namespace renderer
{

//
// Watches a frame being rendered. Frame renderers make one callback per rendering
// thread: tile events come from the worker threads, frame events from the frame
// renderer's own threads, so implementations that keep state lock it. Tile indices
// are the column and row of a tile of the frame's main image.
//

class ITileCallback
  : public foundation::IUnknown
{
  public:
    virtual void on_tiled_frame_begin(const Frame* frame) = 0;
    virtual void on_tiled_frame_end(const Frame* frame) = 0;

    virtual void on_tile_begin(
        const Frame*        frame,
        const std::size_t   tile_x,
        const std::size_t   tile_y) = 0;

    virtual void on_tile_end(
        const Frame*        frame,
        const std::size_t   tile_x,
        const std::size_t   tile_y) = 0;

    virtual void on_progressive_frame_update(const Frame* frame) = 0;
};


//
// Makes the tile callbacks of a render.
//

class ITileCallbackFactory
  : public foundation::IUnknown
{
  public:
    // A new callback, owned by the caller.
    virtual ITileCallback* create() = 0;
};

}   // namespace renderer
