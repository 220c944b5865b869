#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QEvent;
class QRubberBand;
class QWidget;
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }

namespace lanterrow {
namespace studio {

//
// Lets the user drag a rectangle over a viewport widget with a rubber band and reports
// it in image pixels (inclusive corners, clamped at 0 on the top and left), as a
// rectangle selection or as a render region. An event filter of the widget for its
// lifetime; it never consumes an event. GUI thread only.
//

class RenderRegionHandler
  : public QObject
{
    Q_OBJECT

  public:
    enum Mode
    {
        RectangleSelectionMode,
        RenderRegionMode
    };

    RenderRegionHandler(QWidget* widget, const MouseCoordinatesTracker& mouse_tracker);
    ~RenderRegionHandler() override;

    void set_mode(const Mode mode);

  signals:
    void signal_rectangle_selection(const QRect& rect);
    void signal_render_region(const QRect& rect);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*                        m_widget;
    const MouseCoordinatesTracker&  m_mouse_tracker;
    Mode                            m_mode;
    QRubberBand*                    m_rubber_band;
    QPoint                          m_origin;
};

}   // namespace studio
}   // namespace lanterrow
