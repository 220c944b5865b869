/*
 * Declares an event filter that drives both scroll bars of a scroll area, with a State that lets a
 * caller save and restore the scroll position.
 */
#pragma once

#include <QObject>
#include <QPoint>

class QEvent;
class QMouseEvent;
class QScrollArea;

namespace lanterrow {
namespace studio {

//
// Pans a scroll area by a Shift + left-button drag. GUI thread only.
//

class ScrollAreaPanHandler
  : public QObject
{
    Q_OBJECT

  public:
    struct State
    {
        int m_hbar_value;
        int m_vbar_value;
    };

    // The scroll area must outlive the handler, whose destructor still uses it.
    explicit ScrollAreaPanHandler(QScrollArea* scroll_area);
    ~ScrollAreaPanHandler() override;

    State save_state() const;
    void load_state(const State& state);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QScrollArea*    m_scroll_area;
    bool            m_is_dragging;
    // This and the initial state hold the start of the drag and are read only while m_is_dragging
    // is set.
    QPoint          m_initial_mouse_position;
    State           m_initial_state;

    bool handle_mouse_button_press_event(const QMouseEvent* event);
    bool handle_mouse_button_release_event(const QMouseEvent* event);
    bool handle_mouse_move_event(const QMouseEvent* event);
};

}   // namespace studio
}   // namespace lanterrow
