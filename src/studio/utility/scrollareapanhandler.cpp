/*
 * Turns mouse events that reach the scroll area into scroll bar values. A press records the mouse
 * position and both bar values, moves set the bars from those records plus the mouse offset, and
 * the release ends the drag. Events used this way stop here, and the others go on to the scroll
 * area.
 */
#include "scrollareapanhandler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace lanterrow {
namespace studio {

ScrollAreaPanHandler::ScrollAreaPanHandler(QScrollArea* scroll_area)
  : m_scroll_area(scroll_area)
  , m_is_dragging(false)
  , m_initial_state{ 0, 0 }
{
    m_scroll_area->installEventFilter(this);
}

ScrollAreaPanHandler::~ScrollAreaPanHandler()
{
    m_scroll_area->removeEventFilter(this);
}

ScrollAreaPanHandler::State ScrollAreaPanHandler::save_state() const
{
    return State{ m_scroll_area->horizontalScrollBar()->value(), m_scroll_area->verticalScrollBar()->value() };
}

void ScrollAreaPanHandler::load_state(const State& state)
{
    // A drag in progress continues from the loaded values instead of jumping back to the old ones
    // at its next move.
    m_initial_state = state;
    m_scroll_area->horizontalScrollBar()->setValue(state.m_hbar_value);
    m_scroll_area->verticalScrollBar()->setValue(state.m_vbar_value);
}

bool ScrollAreaPanHandler::eventFilter(QObject* object, QEvent* event)
{
    switch (event->type())
    {
      case QEvent::MouseButtonPress:
      // Qt reports the second press of a double click as this type, so a drag can start from it
      // too.
      case QEvent::MouseButtonDblClick:
        if (handle_mouse_button_press_event(static_cast<QMouseEvent*>(event)))
            return true;
        break;

      case QEvent::MouseButtonRelease:
        if (handle_mouse_button_release_event(static_cast<QMouseEvent*>(event)))
            return true;
        break;

      case QEvent::MouseMove:
        if (handle_mouse_move_event(static_cast<QMouseEvent*>(event)))
            return true;
        break;

      default:
        break;
    }

    return QObject::eventFilter(object, event);
}

bool ScrollAreaPanHandler::handle_mouse_button_press_event(const QMouseEvent* event)
{
    // Shift counts only at the press; letting go of it does not end the drag.
    if (!(event->modifiers() & Qt::ShiftModifier) || event->button() != Qt::LeftButton || m_is_dragging)
        return false;

    m_is_dragging = true;
    m_initial_mouse_position = event->pos();
    m_initial_state = save_state();
    m_scroll_area->setCursor(Qt::ClosedHandCursor);
    return true;
}

bool ScrollAreaPanHandler::handle_mouse_button_release_event(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_is_dragging)
        return false;

    m_scroll_area->setCursor(Qt::ArrowCursor);
    m_is_dragging = false;
    return true;
}

bool ScrollAreaPanHandler::handle_mouse_move_event(const QMouseEvent* event)
{
    if (!m_is_dragging)
        return false;

    // The content follows the mouse.
    const QPoint delta = m_initial_mouse_position - event->pos();
    // Dragging 30 pixels right from a bar value of 100 gives an offset of -30 and a value of 70.
    m_scroll_area->horizontalScrollBar()->setValue(m_initial_state.m_hbar_value + delta.x());
    m_scroll_area->verticalScrollBar()->setValue(m_initial_state.m_vbar_value + delta.y());
    return true;
}

}   // namespace studio
}   // namespace lanterrow
