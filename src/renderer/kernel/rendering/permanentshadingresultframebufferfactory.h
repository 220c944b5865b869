#pragma once

#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace renderer
{

//
// Keeps one framebuffer per tile of the frame for its whole life, so that the samples
// of successive passes add up and each pass develops the average of all passes so far.
// A tile's framebuffer is made on its first request and deleted with the factory.
//
// No lock: concurrent requests are for distinct tiles, and a tile is requested again
// only once the previous pass over it is over.
//

class PermanentShadingResultFrameBufferFactory
  : public IShadingResultFrameBufferFactory
{
  public:
    explicit PermanentShadingResultFrameBufferFactory(const Frame& frame);

    ~PermanentShadingResultFrameBufferFactory() override;

    void release() override;

    // The tile's framebuffer with its sums; the box is only used when it is made.
    ShadingResultFrameBuffer* create(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const foundation::AABB2u&   tile_bbox) override;

    // Does nothing: the framebuffers stay with the factory.
    void destroy(ShadingResultFrameBuffer* framebuffer) override;

  private:
    const std::size_t                                       m_tile_count_x;
    std::vector<std::unique_ptr<ShadingResultFrameBuffer>>  m_framebuffers;
    EphemeralShadingResultFrameBufferFactory                m_maker;
};

}   // namespace renderer
