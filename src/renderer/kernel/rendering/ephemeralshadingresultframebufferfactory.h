#pragma once

#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"

#include <cstddef>

namespace renderer
{

//
// Makes a fresh, cleared framebuffer for every tile and deletes it when it is handed
// back, so that each pass replaces the tile's content. Keeps no state.
//

class EphemeralShadingResultFrameBufferFactory
  : public IShadingResultFrameBufferFactory
{
  public:
    void release() override;

    // Of the size of the frame's tile, with one slot per image of the AOV stack.
    ShadingResultFrameBuffer* create(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const foundation::AABB2u&   tile_bbox) override;

    // Null is ignored.
    void destroy(ShadingResultFrameBuffer* framebuffer) override;
};

}   // namespace renderer
