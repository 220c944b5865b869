/*
 * Keeps references to the project and parameters for the derived devices, and supervises a frame
 * that is already rendering. The frame renderer must have been started before wait_for_event() is
 * called, which turns the controller's status into pause and resume calls. Ending the frame
 * renderer after any other status is left to the caller.
 */
#include "renderer/device/renderdevicebase.h"

#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/thread.h"

#include <string>

namespace renderer
{

RenderDeviceBase::RenderDeviceBase(Project& project, const ParamArray& params)
  : m_project(project)
  , m_params(params)
{
}

IRendererController* RenderDeviceBase::get_frame_renderer_controller()
{
    return nullptr;
}

Project& RenderDeviceBase::get_project()
{
    return m_project;
}

const Project& RenderDeviceBase::get_project() const
{
    return m_project;
}

const ParamArray& RenderDeviceBase::get_params() const
{
    return m_params;
}

bool RenderDeviceBase::is_progressive_render() const
{
    return m_params.strings().get<std::string>("frame_renderer") == "progressive";
}

IRendererController::Status RenderDeviceBase::wait_for_event(
    IFrameRenderer&         frame_renderer,
    IRendererController&    renderer_controller)
{
    // A frame renderer that is idle on entry ends the wait before the controller is asked for its
    // status.
    if (!frame_renderer.is_rendering())
        return IRendererController::TerminateRendering;

    bool paused = false;

    do
    {
        const IRendererController::Status status = renderer_controller.get_status();

        if (status == IRendererController::PauseRendering)
        {
            // The status is read at every poll, so the flag passes on changes only: pause, pause,
            // continue gives one pause_rendering() and one resume_rendering().
            if (!paused)
            {
                frame_renderer.pause_rendering();
                paused = true;
            }
        }
        else if (status == IRendererController::ContinueRendering)
        {
            if (paused)
            {
                frame_renderer.resume_rendering();
                paused = false;
            }
        }
        else return status;

        renderer_controller.on_progress();

        foundation::sleep(1);
    } while (frame_renderer.is_rendering());

    return IRendererController::TerminateRendering;
}

}   // namespace renderer
