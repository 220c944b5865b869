#pragma once

#include <QObject>

class QEvent;
class QKeyEvent;
class QScrollArea;
class QWheelEvent;
class QWidget;

namespace lanterrow {
namespace studio {

//
// Zooms the content widget of a scroll area by the wheel and the + and - keys, keeping
// the centre of the view in place. The content size at factor 1 is the widget's size at
// construction: a handler is made again whenever the image size changes. GUI thread only.
//

class WidgetZoomHandler
  : public QObject
{
    Q_OBJECT

  public:
    struct State
    {
        double m_scale_factor;
    };

    WidgetZoomHandler(QScrollArea* scroll_area, QWidget* content_widget);
    ~WidgetZoomHandler() override;

    State save_state() const;
    void load_state(const State& state);

    void zoom_in();
    void zoom_out();
    void multiply_scale_factor(const double factor);
    void reset_zoom();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QScrollArea*    m_scroll_area;
    QWidget*        m_content_widget;
    const int       m_content_width;
    const int       m_content_height;
    double          m_min_scale_factor;
    double          m_max_scale_factor;
    double          m_scale_factor;

    bool handle_key_press_event(const QKeyEvent* event);
    bool handle_wheel_event(const QWheelEvent* event);
    void compute_min_max_scale_factors();
    void apply_scale_factor();
};

}   // namespace studio
}   // namespace lanterrow
