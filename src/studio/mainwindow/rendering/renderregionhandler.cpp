/*
 * Turns a left-button drag over the viewport widget into a pixel rectangle. A press records the
 * origin and shows the rubber band, moves stretch it, and the release hides it, converts both ends
 * through the mouse tracker and emits one signal. The mode set by set_mode() picks which signal
 * that is.
 */
#include "renderregionhandler.h"

#include "studio/utility/mousecoordinatestracker.h"

#include "foundation/math/vector.h"

#include <QEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace lanterrow {
namespace studio {

RenderRegionHandler::RenderRegionHandler(QWidget* widget, const MouseCoordinatesTracker& mouse_tracker)
  : m_widget(widget)
  , m_mouse_tracker(mouse_tracker)
  , m_mode(RectangleSelectionMode)
  , m_rubber_band(new QRubberBand(QRubberBand::Rectangle, widget))
{
    m_widget->installEventFilter(this);
}

RenderRegionHandler::~RenderRegionHandler()
{
    // The widget is used here, so it must still exist when the handler is destroyed.
    m_widget->removeEventFilter(this);
}

void RenderRegionHandler::set_mode(const Mode mode)
{
    m_mode = mode;
}

bool RenderRegionHandler::eventFilter(QObject* object, QEvent* event)
{
    switch (event->type())
    {
      case QEvent::MouseButtonPress:
        {
            const QMouseEvent* mouse_event = static_cast<QMouseEvent*>(event);
            if (mouse_event->button() == Qt::LeftButton &&
                !(mouse_event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            {
                m_origin = mouse_event->pos();
                m_rubber_band->setGeometry(QRect(m_origin, QSize()));
                m_rubber_band->show();
            }
        }
        break;

      case QEvent::MouseMove:
        // A drag up or to the left gives a negative width or height; normalized() swaps the edges
        // so that the band still shows.
        m_rubber_band->setGeometry(QRect(m_origin, static_cast<QMouseEvent*>(event)->pos()).normalized());
        break;

      case QEvent::MouseButtonRelease:
        {
            const QMouseEvent* mouse_event = static_cast<QMouseEvent*>(event);
            if (mouse_event->button() == Qt::LeftButton)
            {
                m_rubber_band->hide();

                const foundation::Vector2i p0 = m_mouse_tracker.widget_to_pixel(m_origin);
                const foundation::Vector2i p1 = m_mouse_tracker.widget_to_pixel(mouse_event->pos());
                // Sorts the corners for any drag direction: pixels (50, 40) to (-3, 10) give
                // corners (0, 10) and (50, 40), which QRect counts as 51 by 31.
                const QRect rect(
                    QPoint(std::max(std::min(p0.x, p1.x), 0), std::max(std::min(p0.y, p1.y), 0)),
                    QPoint(std::max(p0.x, p1.x), std::max(p0.y, p1.y)));

                // The mode counts at the release, not at the press.
                if (m_mode == RenderRegionMode)
                    emit signal_render_region(rect);
                else emit signal_rectangle_selection(rect);
            }
        }
        break;

      default:
        break;
    }

    return QObject::eventFilter(object, event);
}

}   // namespace studio
}   // namespace lanterrow
