#pragma once

#include "renderer/kernel/rendering/scenepicker.h"

#include "foundation/math/vector.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPoint;
class QRect;
class QScrollArea;
class QToolBar;
class QToolButton;
namespace lanterrow { namespace studio { class CameraController; } }
namespace lanterrow { namespace studio { class LightPathsPickingHandler; } }
namespace lanterrow { namespace studio { class LightPathsWidget; } }
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class RenderClipboardHandler; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace lanterrow { namespace studio { class ScrollAreaPanHandler; } }
namespace lanterrow { namespace studio { class WidgetZoomHandler; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// The "Light Paths" tab of the main window: the light paths view of the scene under a
// toolbar that saves the recorded paths and steps through the displayed ones. Paths are
// picked in the render tabs, whose picks and rectangles reach the public slots; picks and
// saves are refused while a render of the project runs. GUI thread only; the main window
// keeps it while the project's recorder holds paths.
//

class LightPathsTab
  : public QWidget
{
    Q_OBJECT

  public:
    LightPathsTab(
        renderer::Project&          project,
        renderer::ParamArray&       application_settings,
        const RenderingManager&     rendering_manager);
    ~LightPathsTab() override;

    LightPathsWidget* get_light_paths_widget() const;

  public slots:
    void slot_entity_picked(renderer::ScenePicker::PickingResult result);
    void slot_rectangle_selection(const QRect& rect);

  private slots:
    void slot_light_path_selection_changed(const int selected_light_path_index, const int total_light_paths) const;
    void slot_context_menu(const QPoint& point);
    void slot_save_light_paths();
    void slot_camera_changed();

  private:
    renderer::Project&                          m_project;
    renderer::ParamArray&                       m_application_settings;
    const RenderingManager&                     m_rendering_manager;
    LightPathsWidget*                           m_light_paths_widget;
    QScrollArea*                                m_scroll_area;
    QToolBar*                                   m_toolbar;
    QToolButton*                                m_prev_light_path_button;
    QToolButton*                                m_next_light_path_button;
    QLabel*                                     m_info_label;
    bool                                        m_has_picked_pixel;     // the last pick was of a pixel
    foundation::Vector2i                        m_picked_pixel;
    std::unique_ptr<WidgetZoomHandler>          m_zoom_handler;
    std::unique_ptr<ScrollAreaPanHandler>       m_pan_handler;
    std::unique_ptr<MouseCoordinatesTracker>    m_mouse_tracker;
    std::unique_ptr<LightPathsPickingHandler>   m_picking_handler;
    std::unique_ptr<CameraController>           m_camera_controller;
    std::unique_ptr<RenderClipboardHandler>     m_clipboard_handler;

    QString save_light_paths_text() const;
    void create_toolbar();
    void create_scrollarea();
    void recreate_handlers();
};

}   // namespace studio
}   // namespace lanterrow
