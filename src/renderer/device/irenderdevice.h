#pragma once

#include "renderer/kernel/rendering/irenderercontroller.h"

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace foundation { class IAbortSwitch; }
namespace foundation { class SearchPaths; }
namespace renderer { class Frame; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }

namespace renderer
{

// What a render device keeps for the renders that run on it.
class IRenderContext
{
  public:
    virtual ~IRenderContext() = default;
};

//
// Does the device-specific part of a render for the master renderer: the texture and
// shading systems, the renderer components rebuilt at every rendering cycle, and the
// frame renderer driven under the controllers. Every operation runs on the thread that
// runs the render.
//

class IRenderDevice
  : public foundation::NonCopyable
{
  public:
    virtual ~IRenderDevice() = default;

    // Prepares a rendering cycle; false, after logging why, when the renderer chain
    // cannot be built. The tile callback factory may be null.
    virtual bool initialize(
        const foundation::SearchPaths&  resource_search_paths,
        ITileCallbackFactory*           tile_callback_factory,
        foundation::IAbortSwitch&       abort_switch) = 0;

    virtual bool build_or_update_scene() = 0;

    virtual bool load_checkpoint(Frame& frame, const std::size_t pass_count) = 0;

    // The frame renderer's own controller, or null.
    virtual IRendererController* get_frame_renderer_controller() = 0;

    virtual bool on_render_begin(
        OnRenderBeginRecorder&          recorder,
        foundation::IAbortSwitch*       abort_switch) = 0;

    virtual bool on_frame_begin(
        OnFrameBeginRecorder&           recorder,
        foundation::IAbortSwitch*       abort_switch) = 0;

    virtual const IRenderContext& get_render_context() const = 0;

    // Renders the frame until the frame renderer has finished or the controller asks
    // to end; returns the status that ended it.
    virtual IRendererController::Status render_frame(
        ITileCallbackFactory*           tile_callback_factory,
        IRendererController&            renderer_controller,
        foundation::IAbortSwitch&       abort_switch) = 0;

    virtual void print_settings() const = 0;
};

}   // namespace renderer
