/*
 * Carries tile events from the render threads to the render widget: a callback draws into the
 * widget at once, then emits a queued signal so that the repaint happens on the GUI thread. The
 * factory hands its widget to each callback it creates. Both kinds of object delete themselves in
 * release(), so they have to be created with new and not be used after that call.
 */
#include "qttilecallback.h"

#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/kernel/rendering/tilecallbackbase.h"

#include <QObject>

#include <cstddef>

namespace lanterrow {
namespace studio {

//
// One callback of a render; its signal is connected queued to the widget's update().
//

class QtTileCallback
  : public QObject
  , public renderer::TileCallbackBase
{
    Q_OBJECT

  public:
    explicit QtTileCallback(RenderWidget* render_widget)
      : m_render_widget(render_widget)
    {
        // The cast picks the update() overload without arguments. Queued delivery is named
        // outright because the signal is emitted on a library thread, where a widget must not be
        // repainted.
        connect(
            this, &QtTileCallback::signal_update,
            m_render_widget, static_cast<void (QWidget::*)()>(&QWidget::update),
            Qt::QueuedConnection);
    }

    void release() override
    {
        delete this;
    }

    void on_tile_begin(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override
    {
        m_render_widget->highlight_tile(*frame, tile_x, tile_y);
        emit signal_update();
    }

    void on_tile_end(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override
    {
        m_render_widget->blit_tile(*frame, tile_x, tile_y);
        emit signal_update();
    }

    void on_progressive_frame_update(const renderer::Frame* frame) override
    {
        m_render_widget->blit_frame(*frame);
        emit signal_update();
    }

  signals:
    void signal_update();

  private:
    RenderWidget* m_render_widget;
};

QtTileCallbackFactory::QtTileCallbackFactory(RenderWidget* render_widget)
  : m_render_widget(render_widget)
{
}

void QtTileCallbackFactory::release()
{
    delete this;
}

renderer::ITileCallback* QtTileCallbackFactory::create()
{
    return new QtTileCallback(m_render_widget);
}

}   // namespace studio
}   // namespace lanterrow

#include "qttilecallback.moc"
