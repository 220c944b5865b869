#pragma once

#include "foundation/core/concepts/iunknown.h"

namespace renderer { class IRendererController; }

namespace renderer
{

//
// Renders a whole frame on threads of its own. Every operation is called from the
// thread that drives the render.
//

class IFrameRenderer
  : public foundation::IUnknown
{
  public:
    // A controller of the frame renderer's own that the caller polls together with
    // its controller, or null.
    virtual IRendererController* get_renderer_controller() = 0;

    // Logs the settings of the frame renderer and of the chain below it.
    virtual void print_settings() const = 0;

    // Renders the frame and returns when it is done.
    virtual void render() = 0;

    virtual bool is_rendering() const = 0;

    virtual void start_rendering() = 0;

    // Stops at once; work not done yet is dropped.
    virtual void stop_rendering() = 0;

    // Workers hold between jobs until resumed.
    virtual void pause_rendering() = 0;
    virtual void resume_rendering() = 0;

    // Stops and finishes the frame.
    virtual void terminate_rendering() = 0;
};


// Makes frame renderers.
class IFrameRendererFactory
  : public foundation::IUnknown
{
  public:
    // A new frame renderer, owned by the caller.
    virtual IFrameRenderer* create() = 0;
};

}   // namespace renderer
