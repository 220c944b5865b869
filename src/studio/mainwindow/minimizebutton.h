#pragma once

#include <QObject>
#include <QPushButton>

class QDockWidget;
class QMouseEvent;
class QWidget;

namespace lanterrow {
namespace studio {

//
// A status-bar button that shows or hides one dock. Its object name follows the dock
// ("toggle_button_on" / "toggle_button_off") so the style sheet can draw it; the
// full-screen command hides the shown docks through it and brings them back.
//

class MinimizeButton
  : public QPushButton
{
    Q_OBJECT

  public:
    MinimizeButton(QDockWidget* dock, QWidget* parent = nullptr);

    bool is_on() const;

    void set_fullscreen(const bool fullscreen);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private slots:
    void slot_minimize();

  private:
    QDockWidget*    m_dock;
    bool            m_on;
    bool            m_saved;
};

}   // namespace studio
}   // namespace lanterrow
