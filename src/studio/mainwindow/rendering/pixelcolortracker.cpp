/*
 * Watches the mouse over a widget through an event filter and writes the colour under it into four
 * labels. A move is turned into a pixel by the coordinates tracker and read from the render
 * widget; a leave, or a pixel that cannot be read, empties the labels. The widgets and the tracker
 * are borrowed and must stay alive as long as this object filters events.
 */
#include "pixelcolortracker.h"

#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "foundation/math/vector.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace lanterrow {
namespace studio {

PixelColorTracker::PixelColorTracker(
    QWidget*                        widget,
    QLabel*                         r_label,
    QLabel*                         g_label,
    QLabel*                         b_label,
    QLabel*                         a_label,
    const MouseCoordinatesTracker&  mouse_tracker,
    RenderWidget&                   render_widget)
  : m_widget(widget)
  , m_r_label(r_label)
  , m_g_label(g_label)
  , m_b_label(b_label)
  , m_a_label(a_label)
  , m_mouse_tracker(mouse_tracker)
  , m_render_widget(render_widget)
  , m_enabled(true)
{
    m_widget->installEventFilter(this);
}

PixelColorTracker::~PixelColorTracker()
{
    m_widget->removeEventFilter(this);
}

void PixelColorTracker::set_enabled(const bool enabled)
{
    // Affects later events only: the labels keep the text they had.
    m_enabled = enabled;
}

bool PixelColorTracker::eventFilter(QObject* object, QEvent* event)
{
    if (m_enabled)
    {
        // Qt sends moves made without a button held only to a widget with mouse tracking on, which
        // is not switched on here.
        if (event->type() == QEvent::Leave)
            clear_rgba_labels();
        else if (event->type() == QEvent::MouseMove)
            set_rgba_labels(static_cast<QMouseEvent*>(event)->localPos().toPoint());
    }

    return QObject::eventFilter(object, event);
}

void PixelColorTracker::set_rgba_labels(const QPoint& point) const
{
    const foundation::Vector2i pixel = m_mouse_tracker.widget_to_pixel(point);

    float rgba[4];
    if (!m_render_widget.read_pixel(pixel.x, pixel.y, rgba))
    {
        clear_rgba_labels();
        return;
    }

    // Three decimals, not clamped: 0.5 shows as 0.500 and 12.34567 as 12.346.
    m_r_label->setText(QString::asprintf("%4.3f", rgba[0]));
    m_g_label->setText(QString::asprintf("%4.3f", rgba[1]));
    m_b_label->setText(QString::asprintf("%4.3f", rgba[2]));
    m_a_label->setText(QString::asprintf("%4.3f", rgba[3]));
}

void PixelColorTracker::clear_rgba_labels() const
{
    m_r_label->clear();
    m_g_label->clear();
    m_b_label->clear();
    m_a_label->clear();
}

}   // namespace studio
}   // namespace lanterrow
