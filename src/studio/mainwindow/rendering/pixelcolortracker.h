#pragma once

#include <QObject>

class QEvent;
class QLabel;
class QPoint;
class QWidget;
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class RenderWidget; } }

namespace lanterrow {
namespace studio {

//
// Shows the red, green, blue and alpha values of the pixel under the mouse in four
// labels, as rendered (before the display transform), and empties them when the mouse
// leaves the image. Pixels are read from the render widget's working copy under its
// lock, never from the frame the rendering threads write. An event filter of the widget
// for its lifetime; it never consumes an event. GUI thread only.
//

class PixelColorTracker
  : public QObject
{
    Q_OBJECT

  public:
    PixelColorTracker(
        QWidget*                        widget,
        QLabel*                         r_label,
        QLabel*                         g_label,
        QLabel*                         b_label,
        QLabel*                         a_label,
        const MouseCoordinatesTracker&  mouse_tracker,
        RenderWidget&                   render_widget);
    ~PixelColorTracker() override;

    void set_enabled(const bool enabled);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*                        m_widget;
    QLabel*                         m_r_label;
    QLabel*                         m_g_label;
    QLabel*                         m_b_label;
    QLabel*                         m_a_label;
    const MouseCoordinatesTracker&  m_mouse_tracker;
    RenderWidget&                   m_render_widget;
    bool                            m_enabled;

    void set_rgba_labels(const QPoint& point) const;
    void clear_rgba_labels() const;
};

}   // namespace studio
}   // namespace lanterrow
