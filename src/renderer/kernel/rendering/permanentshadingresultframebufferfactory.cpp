/*
 * Finds a tile's framebuffer in a vector sized once from the frame's tile count; an empty slot is
 * filled through the ephemeral factory, and later requests return that same object.
 */
#include "renderer/kernel/rendering/permanentshadingresultframebufferfactory.h"

#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/image.h"

#include <cassert>

namespace renderer
{

PermanentShadingResultFrameBufferFactory::PermanentShadingResultFrameBufferFactory(const Frame& frame)
  : m_tile_count_x(frame.image().properties().m_tile_count_x)
  , m_framebuffers(frame.image().properties().m_tile_count)
{
}

PermanentShadingResultFrameBufferFactory::~PermanentShadingResultFrameBufferFactory() = default;

void PermanentShadingResultFrameBufferFactory::release()
{
    delete this;
}

ShadingResultFrameBuffer* PermanentShadingResultFrameBufferFactory::create(
    const Frame&                frame,
    const std::size_t           tile_x,
    const std::size_t           tile_y,
    const foundation::AABB2u&   tile_bbox)
{
    // Row-major slot: with 4 tiles per row, tile (1, 2) is 2 * 4 + 1 = 9. The test on tile_x is
    // needed as well, since x = 4 in row 0 would give the valid index of tile (0, 1).
    const std::size_t index = tile_y * m_tile_count_x + tile_x;
    assert(tile_x < m_tile_count_x && index < m_framebuffers.size());

    // Taken by reference so that the reset below fills the slot itself.
    std::unique_ptr<ShadingResultFrameBuffer>& framebuffer = m_framebuffers[index];

    if (!framebuffer)
        framebuffer.reset(m_maker.create(frame, tile_x, tile_y, tile_bbox));

    return framebuffer.get();
}

void PermanentShadingResultFrameBufferFactory::destroy(ShadingResultFrameBuffer* framebuffer)
{
}

}   // namespace renderer
