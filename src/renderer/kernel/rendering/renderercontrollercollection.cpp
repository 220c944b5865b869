/*
 * Fans calls out to a list of controllers: each event method hands its own member pointer to
 * forward(), which runs the loop, while get_status() walks the list itself, since it returns a
 * value and can stop early. With an empty list, events do nothing.
 */
#include "renderer/kernel/rendering/renderercontrollercollection.h"

namespace renderer
{

void RendererControllerCollection::insert(IRendererController* controller)
{
    // The pointer must not be null, as it is called through without a test. A controller inserted
    // twice gets each event twice.
    m_controllers.push_back(controller);
}

void RendererControllerCollection::forward(void (IRendererController::*event)())
{
    // The call is virtual; if one controller throws, those after it miss the event.
    for (IRendererController* controller : m_controllers)
        (controller->*event)();
}

void RendererControllerCollection::on_rendering_begin()
{
    forward(&IRendererController::on_rendering_begin);
}

void RendererControllerCollection::on_rendering_success()
{
    forward(&IRendererController::on_rendering_success);
}

void RendererControllerCollection::on_rendering_abort()
{
    forward(&IRendererController::on_rendering_abort);
}

void RendererControllerCollection::on_rendering_pause()
{
    forward(&IRendererController::on_rendering_pause);
}

void RendererControllerCollection::on_rendering_resume()
{
    forward(&IRendererController::on_rendering_resume);
}

void RendererControllerCollection::on_frame_begin()
{
    forward(&IRendererController::on_frame_begin);
}

void RendererControllerCollection::on_frame_end()
{
    forward(&IRendererController::on_frame_end);
}

void RendererControllerCollection::on_progress()
{
    forward(&IRendererController::on_progress);
}

IRendererController::Status RendererControllerCollection::get_status() const
{
    for (const IRendererController* controller : m_controllers)
    {
        const Status status = controller->get_status();

        if (status != ContinueRendering)
            return status;
    }

    return ContinueRendering;
}

}   // namespace renderer
