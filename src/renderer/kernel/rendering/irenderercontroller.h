#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace renderer
{

//
// Steers a render from outside. The master renderer reports what happens through the
// events and asks, many times a second, what to do next through get_status(). Every
// call comes from the thread that runs the render. The caller owns its controller.
//

class IRendererController
  : public foundation::NonCopyable
{
  public:
    enum Status
    {
        ContinueRendering       = 0,
        PauseRendering          = 1,
        TerminateRendering      = 2,    // finish the render as a success
        AbortRendering          = 3,
        RestartRendering        = 4,    // render the frame again, same components
        ReinitializeRendering   = 5     // prepare the scene and the components again
    };

    virtual ~IRendererController() = default;

    virtual void on_rendering_begin() = 0;
    virtual void on_rendering_success() = 0;
    virtual void on_rendering_abort() = 0;
    virtual void on_rendering_pause() = 0;
    virtual void on_rendering_resume() = 0;

    virtual void on_frame_begin() = 0;
    virtual void on_frame_end() = 0;

    // Raised at every poll while a frame renders.
    virtual void on_progress() = 0;

    virtual Status get_status() const = 0;
};

}   // namespace renderer
