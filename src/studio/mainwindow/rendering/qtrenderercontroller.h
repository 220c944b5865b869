#pragma once

#include "renderer/kernel/rendering/defaultrenderercontroller.h"

#include <QObject>

#include <atomic>

namespace lanterrow {
namespace studio {

//
// The controller of every render of the application: each event the master renderer
// raises on the render thread becomes a Qt signal, and the status that the GUI thread
// stores (pause, resume, abort, restart, reinitialise) is what the renderer polls. The
// status is the only shared value; it is atomic.
//

class QtRendererController
  : public QObject
  , public renderer::DefaultRendererController
{
    Q_OBJECT

  public:
    QtRendererController();

    void set_status(const Status status);

    void on_rendering_begin() override;
    void on_rendering_success() override;
    void on_rendering_abort() override;
    void on_rendering_pause() override;
    void on_rendering_resume() override;
    void on_frame_begin() override;
    void on_frame_end() override;

    Status get_status() const override;

  signals:
    void signal_rendering_begin();
    void signal_rendering_success();
    void signal_rendering_abort();
    void signal_rendering_pause();
    void signal_rendering_resume();
    void signal_frame_begin();
    void signal_frame_end();

  private:
    std::atomic<int> m_status;
};

}   // namespace studio
}   // namespace lanterrow
