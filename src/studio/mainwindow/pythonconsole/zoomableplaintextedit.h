#pragma once

#include <QFont>
#include <QObject>
#include <QPlainTextEdit>

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace lanterrow {
namespace studio {

//
// A plain-text edit whose font size the user changes: Control with plus or equals and
// with minus steps it by a point, Control with zero goes back to the application's
// default size, Control with the wheel steps it by one point per notch. Every change is
// announced with fontChanged().
//

class ZoomablePlainTextEdit
  : public QPlainTextEdit
{
    Q_OBJECT

  public:
    explicit ZoomablePlainTextEdit(QWidget* parent);

    void change_font_size(const int delta);

  signals:
    void fontChanged(const QFont& font);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

//
// The console's output pane: read-only, without undo history, wrapping at its width;
// the program appends to it.
//

class PythonOutput
  : public ZoomablePlainTextEdit
{
    Q_OBJECT

  public:
    explicit PythonOutput(QWidget* parent);
};

}   // namespace studio
}   // namespace lanterrow
