/*
 * Turns Control with the wheel or certain keys into font size steps. Both handlers end in
 * change_font_size(), which sets the font and then signals it, so that dependants such as the
 * script editor's gutter can follow. Other input goes on to QPlainTextEdit.
 */
#include "zoomableplaintextedit.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <QWheelEvent>

namespace lanterrow {
namespace studio {

ZoomablePlainTextEdit::ZoomablePlainTextEdit(QWidget* parent)
  : QPlainTextEdit(parent)
{
}

void ZoomablePlainTextEdit::change_font_size(const int delta)
{
    QFont new_font = font();
    new_font.setPointSize(new_font.pointSize() + delta);
    setFont(new_font);
    emit fontChanged(new_font);
}

void ZoomablePlainTextEdit::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
    {
        // Whole notches only: a smaller movement changes nothing.
        change_font_size(event->angleDelta().y() / 120);
        event->accept();
    }
    else QPlainTextEdit::wheelEvent(event);
}

void ZoomablePlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
    {
        switch (event->key())
        {
          case Qt::Key_Equal:
          case Qt::Key_Plus:
            change_font_size(1);
            // Returns without the base class, so a zoom key does not also reach the text.
            return;

          case Qt::Key_Minus:
            change_font_size(-1);
            return;

          case Qt::Key_0:
            // Expressed as a difference, so the reset takes the same path and is signalled too:
            // from 14 back to a default of 9 the delta is -5.
            change_font_size(QFont().pointSize() - font().pointSize());
            return;

          default:
            break;
        }
    }

    QPlainTextEdit::keyPressEvent(event);
}

PythonOutput::PythonOutput(QWidget* parent)
  : ZoomablePlainTextEdit(parent)
{
    setObjectName("python_output");
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setReadOnly(true);
    // Set after setReadOnly(), which chooses interaction flags of its own and would overwrite
    // these.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

}   // namespace studio
}   // namespace lanterrow
