/*
 * Keeps one scale factor and resizes the content widget from it. Wheel and key events, like the
 * public zoom methods, change the factor, and apply_scale_factor() then sets the new size and
 * corrects the scroll bars. Sizes are computed from the size at construction, not the current one,
 * so rounding does not build up over many steps.
 */
#include "widgetzoomhandler.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace lanterrow {
namespace studio {

WidgetZoomHandler::WidgetZoomHandler(QScrollArea* scroll_area, QWidget* content_widget)
  : m_scroll_area(scroll_area)
  , m_content_widget(content_widget)
  , m_content_width(content_widget->width())
  , m_content_height(content_widget->height())
  , m_scale_factor(1.0)
{
    compute_min_max_scale_factors();

    m_scroll_area->installEventFilter(this);
    // Wheel events arrive at the viewport first, and the scroll area would scroll on them if they
    // were not caught here.
    m_scroll_area->viewport()->installEventFilter(this);
}

WidgetZoomHandler::~WidgetZoomHandler()
{
    m_scroll_area->viewport()->removeEventFilter(this);
    m_scroll_area->removeEventFilter(this);
}

WidgetZoomHandler::State WidgetZoomHandler::save_state() const
{
    return State{ m_scale_factor };
}

void WidgetZoomHandler::load_state(const State& state)
{
    // Taken as it is, without the limits that multiply_scale_factor() applies.
    m_scale_factor = state.m_scale_factor;
    apply_scale_factor();
}

void WidgetZoomHandler::zoom_in()
{
    multiply_scale_factor(1.25);
}

void WidgetZoomHandler::zoom_out()
{
    // The inverse of 1.25, so a step in and a step out return to the same factor unless a limit
    // cut one of them.
    multiply_scale_factor(0.8);
}

void WidgetZoomHandler::multiply_scale_factor(const double factor)
{
    m_scale_factor = std::min(std::max(m_scale_factor * factor, m_min_scale_factor), m_max_scale_factor);
    apply_scale_factor();
}

void WidgetZoomHandler::reset_zoom()
{
    m_scale_factor = 1.0;
    apply_scale_factor();
}

bool WidgetZoomHandler::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
    {
        if (handle_key_press_event(static_cast<QKeyEvent*>(event)))
            return true;
    }
    else if (event->type() == QEvent::Wheel)
    {
        if (handle_wheel_event(static_cast<QWheelEvent*>(event)))
            return true;
    }

    return QObject::eventFilter(object, event);
}

bool WidgetZoomHandler::handle_key_press_event(const QKeyEvent* event)
{
    // On keyboards where plus is Shift and the equals key, the press may be reported as either
    // key.
    if (event->key() == Qt::Key_Plus ||
        (event->key() == Qt::Key_Equal && (event->modifiers() & Qt::ShiftModifier)))
    {
        zoom_in();
        return true;
    }

    if (event->key() == Qt::Key_Minus)
    {
        zoom_out();
        return true;
    }

    return false;
}

bool WidgetZoomHandler::handle_wheel_event(const QWheelEvent* event)
{
    const int delta = event->angleDelta().y();

    if (delta > 0)
        zoom_in();
    else if (delta < 0)
        zoom_out();

    // A purely horizontal wheel movement has no vertical delta and is left to the scroll area.
    return delta != 0;
}

void WidgetZoomHandler::compute_min_max_scale_factors()
{
    const double w = m_content_width;
    const double h = m_content_height;

    // Neither side below one pixel, nor above 65536 pixels.
    m_min_scale_factor = std::max(std::max(1.0 / w, 1.0 / h), 1.0 / 65536.0);
    // For 640 x 480 content the limits are 1/480 and 102.4, the first set by the shorter side and
    // the second by the longer.
    m_max_scale_factor = std::min(std::min(65536.0 / w, 65536.0 / h), 65536.0);
}

void WidgetZoomHandler::apply_scale_factor()
{
    // Everything old is read before the resize, which can change the bars' ranges and values.
    QScrollBar* hbar = m_scroll_area->horizontalScrollBar();
    QScrollBar* vbar = m_scroll_area->verticalScrollBar();
    const int old_hbar_value = hbar->value();
    const int old_vbar_value = vbar->value();
    const int old_hbar_page_step = hbar->pageStep();
    const int old_vbar_page_step = vbar->pageStep();

    QWidget* area_widget = m_scroll_area->widget();
    const int old_width = area_widget->width();
    const int old_height = area_widget->height();

    m_content_widget->setFixedSize(
        static_cast<int>(m_content_width * m_scale_factor),
        static_cast<int>(m_content_height * m_scale_factor));

    // Runs the pending layout now instead of at a later event, because the new size is read just
    // below.
    if (area_widget->layout() != nullptr)
        area_widget->layout()->activate();

    const int new_width = area_widget->width();
    const int new_height = area_widget->height();

    // The point at the centre of the view stays there.
    hbar->setValue(
        static_cast<int>(
            (old_hbar_value + old_hbar_page_step / 2.0) * new_width / old_width - hbar->pageStep() / 2.0));
    // With value 100, page step 400 and a height growing from 800 to 1000, the centre moves from
    // 300 to 375 and the value becomes 175. The bar limits the value to its range, so near an edge
    // the centre can shift.
    vbar->setValue(
        static_cast<int>(
            (old_vbar_value + old_vbar_page_step / 2.0) * new_height / old_height - vbar->pageStep() / 2.0));
}

}   // namespace studio
}   // namespace lanterrow
