/*
 * Shows coloured log text, following new entries while the view is at the bottom and holding still
 * when the reader has scrolled up or selected something.
 */
#include "logwidget.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

namespace lanterrow {
namespace studio {

LogWidget::LogWidget(QWidget* parent)
  : QTextEdit(parent)
  , m_action_clear_all(new QAction("Clear All", this))
{
    m_action_clear_all->setShortcut(QKeySequence("Ctrl+K"));
    connect(m_action_clear_all, &QAction::triggered, this, &LogWidget::slot_clear_all);
    // Adding the action to the widget makes its shortcut work without the context menu being open.
    addAction(m_action_clear_all);
}

void LogWidget::slot_append_item(const QColor& color, const QString& text)
{
    const QTextCursor user_cursor = textCursor();
    QScrollBar* scrollbar = verticalScrollBar();
    const int scroll_value = scrollbar->value();
    // Measured before the insertion, which can raise the scroll bar's maximum and make a view at
    // the end look scrolled up.
    const bool at_end = scroll_value == scrollbar->maximum();

    // A separate cursor inserts the text, so the user's selection is not replaced. No line break
    // is added; the text has to bring its own.
    QTextCursor end_cursor(document());
    end_cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    end_cursor.insertText(text, format);

    if (at_end && !user_cursor.hasSelection())
    {
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
        scrollbar->setValue(scrollbar->maximum());
    }
    else
    {
        // The view does not move under the reader.
        setTextCursor(user_cursor);
        // Comes after setTextCursor(), which may scroll to make the cursor visible.
        scrollbar->setValue(scroll_value);
    }
}

void LogWidget::slot_clear_all()
{
    clear();
}

void LogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->addAction(m_action_clear_all);
    menu->exec(event->globalPos());
    // The caller owns the standard menu. The clear action belongs to the widget and survives this.
    delete menu;
}

}   // namespace studio
}   // namespace lanterrow
