/*
 * Allocates a framebuffer matching a tile of the frame's main image and zeroes it before handing
 * it out; create() and destroy() form a pair.
 */
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"

#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/image.h"
#include "foundation/image/tile.h"

namespace renderer
{

void EphemeralShadingResultFrameBufferFactory::release()
{
    delete this;
}

ShadingResultFrameBuffer* EphemeralShadingResultFrameBufferFactory::create(
    const Frame&                frame,
    const std::size_t           tile_x,
    const std::size_t           tile_y,
    const foundation::AABB2u&   tile_bbox)
{
    const foundation::Tile& tile = frame.image().tile(tile_x, tile_y);

    ShadingResultFrameBuffer* framebuffer =
        new ShadingResultFrameBuffer(
            tile.get_width(),
            tile.get_height(),
            frame.aov_images().size(),
            tile_bbox);

    // Samples are added to what the buffer holds, so it must start from zero.
    framebuffer->clear();

    // The caller holds it until it passes it to destroy() of this factory.
    return framebuffer;
}

void EphemeralShadingResultFrameBufferFactory::destroy(ShadingResultFrameBuffer* framebuffer)
{
    delete framebuffer;
}

}   // namespace renderer
