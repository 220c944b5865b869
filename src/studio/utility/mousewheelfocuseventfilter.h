#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace lanterrow {
namespace studio {

//
// Lets an input widget react to the mouse wheel only while it has the keyboard focus,
// so that the wheel over an unfocused widget scrolls the form around it. A child of
// the widget it filters. GUI thread only.
//

class MouseWheelFocusEventFilter
  : public QObject
{
    Q_OBJECT

  public:
    explicit MouseWheelFocusEventFilter(QWidget* widget);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget* m_widget;
};

}   // namespace studio
}   // namespace lanterrow
