/*
 * Keeps a button in step with the visibility of one dock, through the dock's toggle view action. A
 * press only triggers that action; m_on and the object name change afterwards, in the slot that
 * its toggled signal calls, so a toggle made elsewhere is followed too.
 */
#include "minimizebutton.h"

#include <QAction>
#include <QDockWidget>
#include <QMouseEvent>
#include <QStyle>

namespace lanterrow {
namespace studio {

MinimizeButton::MinimizeButton(QDockWidget* dock, QWidget* parent)
  : QPushButton(dock->windowTitle(), parent)
  , m_dock(dock)
  , m_on(true)
  , m_saved(false)
{
    setObjectName("toggle_button_on");
    connect(m_dock->toggleViewAction(), &QAction::toggled, this, &MinimizeButton::slot_minimize);
}

bool MinimizeButton::is_on() const
{
    return m_on;
}

void MinimizeButton::set_fullscreen(const bool fullscreen)
{
    if (fullscreen)
    {
        m_saved = m_on;
        if (!m_on)
            m_dock->toggleViewAction()->activate(QAction::Trigger);
    }
    else
    {
        if (!m_saved)
            m_dock->toggleViewAction()->activate(QAction::Trigger);
    }
}

void MinimizeButton::mousePressEvent(QMouseEvent* event)
{
    // The button's own press handling does not run: no pressed state, no clicked().
    if (event->buttons() & Qt::LeftButton)
        m_dock->toggleViewAction()->activate(QAction::Trigger);
}

void MinimizeButton::slot_minimize()
{
    m_on = !m_on;
    setObjectName(m_on ? "toggle_button_on" : "toggle_button_off");
    // Qt matches object-name selectors when it polishes a widget, so without these two calls the
    // old look would stay.
    style()->unpolish(this);
    style()->polish(this);
}

}   // namespace studio
}   // namespace lanterrow
