#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/math/aabb.h"

#include <cstddef>

namespace renderer { class Frame; }
namespace renderer { class ShadingResultFrameBuffer; }

namespace renderer
{

//
// Provides the framebuffer that the samples of one tile accumulate into. A framebuffer
// obtained from create() is handed back through destroy() of the same factory.
// Worker threads call both concurrently, each for a tile no other thread renders.
//

class IShadingResultFrameBufferFactory
  : public foundation::IUnknown
{
  public:
    // tile_bbox is the part of the tile inside the crop window, in tile coordinates.
    virtual ShadingResultFrameBuffer* create(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const foundation::AABB2u&   tile_bbox) = 0;

    virtual void destroy(ShadingResultFrameBuffer* framebuffer) = 0;
};

}   // namespace renderer
