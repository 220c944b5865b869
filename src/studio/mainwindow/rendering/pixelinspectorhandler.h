#pragma once

#include <QObject>

class QEvent;
class QWidget;
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class RenderWidget; } }

namespace lanterrow {
namespace studio {

//
// While enabled, shows a tool tip beside the cursor with the pixel under it, its
// normalised coordinates and its colour as rendered. Pixels are read from the render
// widget's working copy under its lock. An event filter of the widget for its lifetime;
// it never consumes an event. GUI thread only.
//

class PixelInspectorHandler
  : public QObject
{
    Q_OBJECT

  public:
    PixelInspectorHandler(
        QWidget*                        widget,
        const MouseCoordinatesTracker&  mouse_tracker,
        RenderWidget&                   render_widget);
    ~PixelInspectorHandler() override;

    void set_enabled(const bool enabled);

    // Shows the tool tip for the cursor's position when enabled, hides it otherwise.
    void update_tooltip_visibility();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*                        m_widget;
    const MouseCoordinatesTracker&  m_mouse_tracker;
    RenderWidget&                   m_render_widget;
    bool                            m_enabled;

    void show_tooltip();
};

}   // namespace studio
}   // namespace lanterrow
