#pragma once

#include "renderer/kernel/rendering/irenderercontroller.h"

#include <vector>

namespace renderer
{

//
// Forwards every event to its controllers in insertion order; its status is the first
// member status that is not ContinueRendering. The controllers are not owned and must
// outlive the collection. Used from one thread at a time; no lock.
//

class RendererControllerCollection
  : public IRendererController
{
  public:
    void insert(IRendererController* controller);

    void on_rendering_begin() override;
    void on_rendering_success() override;
    void on_rendering_abort() override;
    void on_rendering_pause() override;
    void on_rendering_resume() override;

    void on_frame_begin() override;
    void on_frame_end() override;

    void on_progress() override;

    // Reads each member once, in order, up to the first that does not continue.
    Status get_status() const override;

  private:
    std::vector<IRendererController*> m_controllers;

    void forward(void (IRendererController::*event)());
};

}   // namespace renderer
