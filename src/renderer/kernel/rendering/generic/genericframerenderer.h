#pragma once

#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/utility/paramarray.h"

namespace foundation { class Dictionary; }
namespace renderer { class Frame; }
namespace renderer { class IPassCallback; }
namespace renderer { class IShadingResultFrameBufferFactory; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class ITileRendererFactory; }

namespace renderer
{

//
// The frame renderer of tiled final rendering. It renders the frame pass after pass,
// each pass as one job per tile on its own worker threads (one tile renderer and one
// tile callback per worker), scheduled by a "pass_manager" thread; after the last
// pass of a render that was not stopped, the frame post-processes its AOV images.
//
// A tile job that fails ends the render: the pass ends, no further pass runs and
// nothing is post-processed; the frame renderer then keeps reporting that it renders,
// and its controller reports AbortRendering, until it is stopped or terminated, so
// that a caller that polls both never takes the frame for finished.
//
// The factories, the callback factory and the pass callback are not owned and must
// outlive the frame renderers made over them.
//

class GenericFrameRendererFactory
  : public IFrameRendererFactory
{
  public:
    // The tile callback factory and the pass callback may be null.
    GenericFrameRendererFactory(
        const Frame&                        frame,
        IShadingResultFrameBufferFactory*   framebuffer_factory,
        ITileRendererFactory*               tile_renderer_factory,
        ITileCallbackFactory*               tile_callback_factory,
        IPassCallback*                      pass_callback,
        const ParamArray&                   params);

    void release() override;

    IFrameRenderer* create() override;

    static IFrameRenderer* create(
        const Frame&                        frame,
        IShadingResultFrameBufferFactory*   framebuffer_factory,
        ITileRendererFactory*               tile_renderer_factory,
        ITileCallbackFactory*               tile_callback_factory,
        IPassCallback*                      pass_callback,
        const ParamArray&                   params);

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const Frame&                        m_frame;
    IShadingResultFrameBufferFactory*   m_framebuffer_factory;
    ITileRendererFactory*               m_tile_renderer_factory;
    ITileCallbackFactory*               m_tile_callback_factory;
    IPassCallback*                      m_pass_callback;
    const ParamArray                    m_params;
};

}   // namespace renderer
