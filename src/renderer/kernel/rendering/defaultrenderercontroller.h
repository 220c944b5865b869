#pragma once

#include "renderer/kernel/rendering/irenderercontroller.h"

namespace renderer
{

//
// A controller that never interferes: every event does nothing and rendering always
// continues. The base of controllers that react to some events only.
//

class DefaultRendererController
  : public IRendererController
{
  public:
    void on_rendering_begin() override {}
    void on_rendering_success() override {}
    void on_rendering_abort() override {}
    void on_rendering_pause() override {}
    void on_rendering_resume() override {}

    void on_frame_begin() override {}
    void on_frame_end() override {}

    void on_progress() override {}

    Status get_status() const override
    {
        return ContinueRendering;
    }
};

}   // namespace renderer
