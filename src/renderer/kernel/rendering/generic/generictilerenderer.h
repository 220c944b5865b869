#pragma once

#include "renderer/kernel/rendering/itilerenderer.h"

#include <cstddef>

namespace renderer { class Frame; }
namespace renderer { class IPixelRendererFactory; }
namespace renderer { class IShadingResultFrameBufferFactory; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The tile renderer of tiled final rendering. It renders the pixels of the tile that
// lie in the frame's crop window, along a Hilbert curve, each through the thread's
// pixel renderer into a framebuffer of the framebuffer factory, then develops the
// framebuffer into the frame's tile and the matching AOV tiles. A tile outside the
// crop window is left alone; an aborted tile keeps its previous content. The factories
// are not owned and must outlive this factory and its renderers.
//

class GenericTileRendererFactory
  : public ITileRendererFactory
{
  public:
    // No parameter is read.
    GenericTileRendererFactory(
        const Frame&                        frame,
        IPixelRendererFactory*              pixel_renderer_factory,
        IShadingResultFrameBufferFactory*   framebuffer_factory,
        const ParamArray&                   params);

    void release() override;

    ITileRenderer* create(const std::size_t thread_index) override;

  private:
    const Frame&                        m_frame;
    IPixelRendererFactory*              m_pixel_renderer_factory;
    IShadingResultFrameBufferFactory*   m_framebuffer_factory;
};

}   // namespace renderer
