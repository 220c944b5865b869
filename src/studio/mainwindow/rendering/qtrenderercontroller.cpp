#include "qtrenderercontroller.h"

namespace lanterrow {
namespace studio {

QtRendererController::QtRendererController()
  : m_status(ContinueRendering)
{
}

void QtRendererController::set_status(const Status status)
{
    m_status.exchange(status);
}

void QtRendererController::on_rendering_begin()
{
    // A rendering cycle starts afresh, but for an abort asked for before the rendering
    // thread got here: dropping it would leave the caller waiting for a render that goes on.
    int status = m_status.load();
    while (status != AbortRendering && !m_status.compare_exchange_weak(status, ContinueRendering))
    {
    }
    emit signal_rendering_begin();
}

void QtRendererController::on_rendering_success()
{
    emit signal_rendering_success();
}

void QtRendererController::on_rendering_abort()
{
    emit signal_rendering_abort();
}

void QtRendererController::on_rendering_pause()
{
    emit signal_rendering_pause();
}

void QtRendererController::on_rendering_resume()
{
    emit signal_rendering_resume();
}

void QtRendererController::on_frame_begin()
{
    // A restart is a one-shot request, consumed here. Compare-and-set, so that an abort
    // stored by the GUI thread at the same moment is never lost. A reinitialisation asked
    // for while the scene was being prepared is kept: it ends this frame at once, and the
    // actions scheduled with it run at the next rendering begin.
    int expected = RestartRendering;
    m_status.compare_exchange_strong(expected, ContinueRendering);

    emit signal_frame_begin();
}

void QtRendererController::on_frame_end()
{
    emit signal_frame_end();
}

renderer::IRendererController::Status QtRendererController::get_status() const
{
    return static_cast<Status>(m_status.load());
}

}   // namespace studio
}   // namespace lanterrow
