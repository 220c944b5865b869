#pragma once

#include "renderer/kernel/rendering/scenepicker.h"

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/ui/cameracontroller.h"

#include <QObject>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPoint;
class QWidget;
namespace renderer { class Camera; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Moves a scene camera with the mouse (Control + left: tumble, + Alt or middle: track,
// right: dolly) and key F (look at the pivot: the centre of the object instance picked
// last, else of the scene) over a viewport widget. It changes its own copy of the
// placement and writes it into the camera only in update_camera_transform(), which
// applies the move to every key of the camera's transform sequence, so the camera's
// motion is kept. Without a camera of its own it uses the project's active camera,
// looked up at each use. GUI thread only.
//

class CameraController
  : public QObject
{
    Q_OBJECT

  public:
    CameraController(QWidget* widget, renderer::Project& project, renderer::Camera* camera = nullptr);
    ~CameraController() override;

    void set_enabled(const bool enabled);

    foundation::Transformd get_transform() const;

    void update_camera_transform();
    void save_camera_target();

  signals:
    void signal_camera_change_begin();
    void signal_camera_changed();
    void signal_camera_change_end();

  public slots:
    // The instance picked becomes what key F frames; nothing picked, the scene.
    void slot_entity_picked(renderer::ScenePicker::PickingResult result);
    void slot_frame_modified();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*                                    m_widget;
    renderer::Project&                          m_project;
    renderer::Camera*                           m_camera;
    bool                                        m_enabled;
    foundation::CameraController<double>        m_controller;
    foundation::Vector3d                        m_pivot;

    // The camera's earliest transform when the controller was configured: the moves
    // are applied relative to it.
    foundation::Transformd                      m_initial_transform;

    foundation::Vector3d scene_center() const;
    renderer::Camera* fetch_camera() const;
    void configure_controller();
    bool handle_mouse_button_press_event(const QMouseEvent* event);
    bool handle_mouse_button_release_event(const QMouseEvent* event);
    bool handle_mouse_move_event(const QMouseEvent* event);
    bool handle_key_press_event(const QKeyEvent* event);
    foundation::Vector2d get_mouse_position(const QPoint& point) const;
    void frame_selected_object();
};

}   // namespace studio
}   // namespace lanterrow
