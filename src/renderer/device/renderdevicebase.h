#pragma once

#include "renderer/device/irenderdevice.h"

namespace renderer { class IFrameRenderer; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// What render devices share: the project and the render parameters, both held by
// reference (the parameters are the master renderer's, so that changes made between
// renders are seen), and the poll of a rendering frame.
//

class RenderDeviceBase
  : public IRenderDevice
{
  public:
    RenderDeviceBase(Project& project, const ParamArray& params);

    IRendererController* get_frame_renderer_controller() override;

  protected:
    Project& get_project();
    const Project& get_project() const;
    const ParamArray& get_params() const;

    // The "frame_renderer" parameter is "progressive"; it must exist.
    bool is_progressive_render() const;

    // Polls every millisecond until the frame renderer has finished (then
    // TerminateRendering) or the controller asks for something other than going on or
    // pausing, which is returned. Pauses and resumes the frame renderer as asked and
    // raises on_progress at every poll.
    static IRendererController::Status wait_for_event(
        IFrameRenderer&         frame_renderer,
        IRendererController&    renderer_controller);

  private:
    Project&                    m_project;
    const ParamArray&           m_params;
};

}   // namespace renderer
