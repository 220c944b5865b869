/*
 * Declares a view widget that delegates its interaction to small handler objects, one each for
 * tasks such as zooming, panning, camera control, picking and region selection. The tab owns these
 * handlers through unique_ptr, while the project explorer, the project and the rendering manager
 * are only referenced and belong to others. The zoom and pan positions can be taken out as a value
 * and given back later through the matching pair of methods.
 */
#pragma once

#include "renderer/kernel/rendering/scenepicker.h"

#include <OpenColorIO/OpenColorIO.h>

#include "studio/utility/scrollareapanhandler.h"
#include "studio/utility/widgetzoomhandler.h"

#include <QObject>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPoint;
class QRect;
class QScrollArea;
class QSize;
class QToolBar;
namespace lanterrow { namespace studio { class CameraController; } }
namespace lanterrow { namespace studio { class MaterialDropHandler; } }
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class PixelColorTracker; } }
namespace lanterrow { namespace studio { class PixelInspectorHandler; } }
namespace lanterrow { namespace studio { class ProjectExplorer; } }
namespace lanterrow { namespace studio { class RenderClipboardHandler; } }
namespace lanterrow { namespace studio { class RenderRegionHandler; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace lanterrow { namespace studio { class RenderWidget; } }
namespace lanterrow { namespace studio { class ScenePickingHandler; } }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// One render view of the main window: a toolbar, and the pixel readouts under it, over a
// scroll area that holds the render widget. Its buttons emit signals that the main
// window turns into commands. Lives on the GUI thread, as long as the main window keeps
// it (one per open project).
//

class RenderTab
  : public QWidget
{
    Q_OBJECT

  public:
    // A plain value holding the zoom and pan positions and no pixels. save_state returns it by
    // value, so it can be kept after the tab it came from is gone and handed to another one.
    struct State
    {
        WidgetZoomHandler::State    m_zoom_handler_state;
        ScrollAreaPanHandler::State m_pan_handler_state;
    };

    // The first three arguments are kept as references, so those objects must outlive the tab. The
    // color configuration is a shared pointer, and the tab's copy keeps it alive.
    RenderTab(
        ProjectExplorer&                    project_explorer,
        renderer::Project&                  project,
        RenderingManager&                   rendering_manager,
        OCIO_NAMESPACE::ConstConfigRcPtr    ocio_config);

    // Declared here and defined elsewhere because the unique_ptr members point to types that are
    // only forward-declared in this header, and deleting them needs the full definitions.
    ~RenderTab() override;

    RenderWidget* get_render_widget() const;
    // The camera controller and the picking handler stay owned by unique_ptr members. Callers must
    // not delete them, nor hold the pointers beyond the life of the tab or of the handler itself.
    CameraController* get_camera_controller() const;
    ScenePickingHandler* get_scene_picking_handler() const;

    void set_clear_frame_button_enabled(const bool enabled);
    void set_render_region_buttons_enabled(const bool enabled);

    void clear();
    void darken();
    // Hides QWidget::update(), which is not virtual: a call through a QWidget pointer reaches Qt's
    // version instead of this one.
    void update();
    void reset_zoom();
    void update_size();

    State save_state() const;
    void load_state(const State& state);

  signals:
    void signal_save_frame_and_aovs();
    void signal_quicksave_frame_and_aovs();
    void signal_set_render_region(const QRect& rect);
    void signal_clear_render_region();
    void signal_render_widget_context_menu(const QPoint& point);
    void signal_reset_zoom();
    void signal_clear_frame();
    void signal_project_modified();
    void signal_camera_change_begin();
    void signal_camera_changed();
    void signal_camera_change_end();
    // Passes the result by value, so a receiver has its own copy of the structure, though the
    // entity pointers in it still refer to the scene.
    void signal_entity_picked(renderer::ScenePicker::PickingResult result);
    void signal_rectangle_selection(const QRect& rect);

  private slots:
    void slot_render_widget_context_menu(const QPoint& point);
    void slot_toggle_render_region(const bool checked);
    void slot_toggle_pixel_inspector(const bool checked);
    void slot_set_render_region(const QRect& rect);

  private:
    RenderWidget*                       m_render_widget;
    QScrollArea*                        m_scroll_area;
    QToolBar*                           m_toolbar;
    QToolBar*                           m_pixel_readout_toolbar;
    QAction*                            m_set_render_region_action;
    QAction*                            m_clear_render_region_action;
    QAction*                            m_clear_frame_action;
    QLabel*                             m_info_label;
    QLabel*                             m_r_label;
    QLabel*                             m_g_label;
    QLabel*                             m_b_label;
    QLabel*                             m_a_label;
    QAction*                            m_pixel_inspector_action;
    QComboBox*                          m_picking_mode_combo;
    ProjectExplorer&                    m_project_explorer;
    renderer::Project&                  m_project;
    RenderingManager&                   m_rendering_manager;
    OCIO_NAMESPACE::ConstConfigRcPtr    m_ocio_config;
    // Members are destroyed in reverse order of declaration and before the QWidget base deletes
    // its children. Handlers can therefore still reach child widgets in their destructors, as
    // ScenePickingHandler does to remove its event filter. The mouse tracker comes before the
    // picking handler, whose constructor takes a reference to a tracker; keep that order when
    // adding members.
    std::unique_ptr<WidgetZoomHandler>          m_zoom_handler;
    std::unique_ptr<ScrollAreaPanHandler>       m_pan_handler;
    std::unique_ptr<MouseCoordinatesTracker>    m_mouse_tracker;
    std::unique_ptr<CameraController>           m_camera_controller;
    std::unique_ptr<MaterialDropHandler>        m_material_drop_handler;
    std::unique_ptr<ScenePickingHandler>        m_scene_picking_handler;
    std::unique_ptr<RenderRegionHandler>        m_render_region_handler;
    std::unique_ptr<RenderClipboardHandler>     m_clipboard_handler;
    std::unique_ptr<PixelColorTracker>          m_pixel_color_tracker;
    std::unique_ptr<PixelInspectorHandler>      m_pixel_inspector;

    QSize view_size() const;
    void create_toolbar();
    void create_pixel_readout_toolbar();
    void create_scrollarea();
    void recreate_handlers();
};

}   // namespace studio
}   // namespace lanterrow
