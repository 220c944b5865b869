/*
 * Translates mouse positions on a widget into image coordinates and writes them to a label. As an
 * event filter it sees each mouse move before the widget does, divides the position by the
 * widget's current size, and scales that fraction by the size stored at construction. The reading
 * therefore stays right when the widget is zoomed.
 */
#include "mousecoordinatestracker.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace lanterrow {
namespace studio {

MouseCoordinatesTracker::MouseCoordinatesTracker(QWidget* widget, QLabel* label)
  : m_widget(widget)
  , m_label(label)
  , m_content_width(widget->width())
  , m_content_height(widget->height())
{
    m_widget->installEventFilter(this);
}

MouseCoordinatesTracker::~MouseCoordinatesTracker()
{
    // Uses the widget, which must therefore outlive the tracker.
    m_widget->removeEventFilter(this);
}

foundation::Vector2d MouseCoordinatesTracker::widget_to_ndc(const QPoint& point) const
{
    return
        foundation::Vector2d(
            static_cast<double>(point.x()) / m_widget->width(),
            static_cast<double>(point.y()) / m_widget->height());
}

foundation::Vector2i MouseCoordinatesTracker::widget_to_pixel(const QPoint& point) const
{
    const foundation::Vector2d ndc = widget_to_ndc(point);

    // With 640 x 480 stored and the widget zoomed to 1280 x 960, the point (320, 240) gives the
    // fraction 0.25, 0.25 and so pixel 160, 120.
    return
        foundation::Vector2i(
            static_cast<int>(m_content_width * ndc.x),
            static_cast<int>(m_content_height * ndc.y));
}

void MouseCoordinatesTracker::set_label_text(const QPoint& point) const
{
    const foundation::Vector2i pix = widget_to_pixel(point);
    const foundation::Vector2d ndc = widget_to_ndc(point);

    m_label->setText(
        QString("Pixel: %1, %2 - NDC: %3, %4")
            .arg(pix.x, 4)
            .arg(pix.y, 4)
            .arg(ndc.x, 0, 'f', 5)
            .arg(ndc.y, 0, 'f', 5));
}

bool MouseCoordinatesTracker::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        set_label_text(static_cast<QMouseEvent*>(event)->pos());
    else if (event->type() == QEvent::Leave)
        m_label->clear();

    // The base class returns false, so the widget still gets the events shown here.
    return QObject::eventFilter(object, event);
}

}   // namespace studio
}   // namespace lanterrow
