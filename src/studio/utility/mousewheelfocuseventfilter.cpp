/*
 * Keeps the focus state in the widget's own focus policy, WheelFocus while focused and StrongFocus
 * otherwise, and judges wheel events by it.
 */
#include "mousewheelfocuseventfilter.h"

#include <QEvent>
#include <QWidget>

namespace lanterrow {
namespace studio {

MouseWheelFocusEventFilter::MouseWheelFocusEventFilter(QWidget* widget)
  : QObject(widget)
  , m_widget(widget)
{
    m_widget->installEventFilter(this);
    // StrongFocus accepts focus by Tab and click but not by the wheel, so scrolling past does not
    // focus the widget.
    m_widget->setFocusPolicy(Qt::StrongFocus);
}

bool MouseWheelFocusEventFilter::eventFilter(QObject* object, QEvent* event)
{
    switch (event->type())
    {
      case QEvent::Wheel:
        if (m_widget->focusPolicy() != Qt::WheelFocus)
        {
            // Ignored, so Qt passes it on to the parents: a surrounding scroll area scrolls.
            event->ignore();
            // Keeps the event from the widget, which could otherwise change its value.
            return true;
        }
        event->accept();
        return false;

      case QEvent::FocusIn:
        m_widget->setFocusPolicy(Qt::WheelFocus);
        event->accept();
        return false;

      case QEvent::FocusOut:
        m_widget->setFocusPolicy(Qt::StrongFocus);
        event->accept();
        return false;

      default:
        return QObject::eventFilter(object, event);
    }
}

}   // namespace studio
}   // namespace lanterrow
