/*
 * Shows the position, normalised coordinates and colour of the pixel under the cursor in a tool
 * tip. Mouse moves reach show_tooltip() through the event filter, while
 * update_tooltip_visibility() gets there without an event, so the position is taken from the
 * global cursor in both cases. set_enabled() only stores the flag; a tip already on screen is
 * hidden by calling update_tooltip_visibility() after it.
 */
#include "pixelinspectorhandler.h"

#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "foundation/math/vector.h"

#include <QCursor>
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QToolTip>
#include <QWidget>

namespace lanterrow {
namespace studio {

PixelInspectorHandler::PixelInspectorHandler(
    QWidget*                        widget,
    const MouseCoordinatesTracker&  mouse_tracker,
    RenderWidget&                   render_widget)
  : m_widget(widget)
  , m_mouse_tracker(mouse_tracker)
  , m_render_widget(render_widget)
  , m_enabled(true)
{
    m_widget->installEventFilter(this);
}

PixelInspectorHandler::~PixelInspectorHandler()
{
    // Calls into the widget, which must therefore still exist here.
    m_widget->removeEventFilter(this);
}

void PixelInspectorHandler::set_enabled(const bool enabled)
{
    m_enabled = enabled;
}

void PixelInspectorHandler::update_tooltip_visibility()
{
    if (m_enabled)
        show_tooltip();
    else QToolTip::showText(QPoint(0, 0), QString());
}

bool PixelInspectorHandler::eventFilter(QObject* object, QEvent* event)
{
    if (m_enabled && event->type() == QEvent::MouseMove)
        show_tooltip();

    return QObject::eventFilter(object, event);
}

void PixelInspectorHandler::show_tooltip()
{
    const QPoint global_point = QCursor::pos();
    const QPoint point = m_widget->mapFromGlobal(global_point);
    const foundation::Vector2i pixel = m_mouse_tracker.widget_to_pixel(point);
    const foundation::Vector2d ndc = m_mouse_tracker.widget_to_ndc(point);

    float rgba[4];
    // The widget's bounds are tested first, so no pixel is read for a cursor outside it. Showing
    // an empty text is how Qt hides a tool tip.
    if (!m_widget->rect().contains(point) || !m_render_widget.read_pixel(pixel.x, pixel.y, rgba))
    {
        QToolTip::showText(QPoint(0, 0), QString());
        return;
    }

    // NDC values get five decimals and colours three: 0.25 shows as 0.25000 for a coordinate and
    // as 0.250 for a channel.
    QToolTip::showText(
        global_point,
        QString("Pixel:\n  X: %1\n  Y: %2\n\nNDC:\n  X: %3\n  Y: %4\n\nColor:\n  R: %5\n  G: %6\n  B: %7\n  A: %8")
            .arg(QString::number(pixel.x), QString::number(pixel.y),
                 QString::number(ndc.x, 'f', 5), QString::number(ndc.y, 'f', 5),
                 QString::number(rgba[0], 'f', 3), QString::number(rgba[1], 'f', 3),
                 QString::number(rgba[2], 'f', 3), QString::number(rgba[3], 'f', 3)),
        m_widget);
}

}   // namespace studio
}   // namespace lanterrow
