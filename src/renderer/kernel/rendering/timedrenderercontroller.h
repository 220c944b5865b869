#pragma once

#include "renderer/kernel/rendering/defaultrenderercontroller.h"

#include <memory>

namespace renderer
{

//
// Ends every frame once it has rendered for a given wall-clock time: the clock starts
// at construction and again at each frame begin, and paused time does not count.
// Used from one thread at a time; no lock.
//

class TimedRendererController
  : public DefaultRendererController
{
  public:
    explicit TimedRendererController(const double time_limit);

    ~TimedRendererController() override;

    void on_rendering_pause() override;
    void on_rendering_resume() override;

    void on_frame_begin() override;

    // TerminateRendering once the limit in seconds is reached.
    Status get_status() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
