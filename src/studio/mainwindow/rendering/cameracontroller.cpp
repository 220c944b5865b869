/*
 * Lets the user steer a camera with mouse and keyboard from within a widget. An event filter
 * passes the widget's events to handlers that drive m_controller, which holds the working
 * placement and target, and signals report each change. The scene's camera is not touched by this:
 * update_camera_transform() writes the placement back and save_camera_target() stores the target.
 * configure_controller() goes the other way and loads both from the camera, so placements not yet
 * written back are lost when it runs.
 */
#include "cameracontroller.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Three numbers separated by spaces; false for anything else.
    bool parse_target(const std::string& text, Vector3d& target)
    {
        // The target is written only on success. configure_controller() depends on this: after a
        // failed parse, its default target, the pivot, is still in place.
        std::vector<std::string> tokens;
        split(text, " ", tokens);

        std::vector<double> values;
        for (const std::string& token : tokens)
        {
            // Repeated spaces give empty tokens, which are skipped, so "1  2 3" is accepted while
            // "1 2" fails the count below.
            if (token.empty())
                continue;
            try
            {
                values.push_back(from_string<double>(token));
            }
            catch (const ExceptionStringConversionError&)
            {
                return false;
            }
        }

        if (values.size() != 3)
            return false;

        target = Vector3d(values[0], values[1], values[2]);
        return true;
    }
}

CameraController::CameraController(QWidget* widget, Project& project, Camera* camera)
  : m_widget(widget)
  , m_project(project)
  , m_camera(camera)
  , m_enabled(true)
  , m_controller(Matrix4d::make_identity())
  , m_initial_transform(Transformd::make_identity())
{
    // The controller gets its placement and target before the filter lets any event reach it.
    configure_controller();
    m_widget->installEventFilter(this);
}

CameraController::~CameraController()
{
    // The widget is used here, so it must outlive this object.
    m_widget->removeEventFilter(this);
}

void CameraController::set_enabled(const bool enabled)
{
    // While disabled, events pass on to the widget unhandled; the placement and target are kept.
    m_enabled = enabled;
}

Transformd CameraController::get_transform() const
{
    const Matrix4d m = m_controller.get_transform();
    return Transformd(m, inverse(m, 1.0e-14));
}

void CameraController::update_camera_transform()
{
    Camera* camera = fetch_camera();
    if (camera == nullptr)
        return;

    // The move from the configured placement, applied to every key.
    const Matrix4d delta =
        m_controller.get_transform() * m_initial_transform.get_parent_to_local();

    TransformSequence& sequence = camera->get_transform_sequence();

    // The keys are copied out first, because the sequence is cleared before the moved ones are put
    // back.
    std::vector<std::pair<float, Transformd>> keys(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i)
        sequence.get_transform(i, keys[i].first, keys[i].second);

    // A camera without keys is treated as having an identity key at time 0, so the move still has
    // something to act on.
    if (keys.empty())
        keys.emplace_back(0.0f, Transformd::make_identity());

    sequence.clear();
    for (const auto& key : keys)
    {
        const Matrix4d m = delta * key.second.get_local_to_parent();
        sequence.set_transform(key.first, Transformd(m, inverse(m, 1.0e-14)));
    }

    // The written placement becomes the new reference. Without this, the next call would apply the
    // same move to the keys again.
    m_initial_transform = get_transform();
}

void CameraController::save_camera_target()
{
    Camera* camera = fetch_camera();
    if (camera == nullptr)
        return;

    // Written as three numbers with single spaces, the form that parse_target() reads.
    const Vector3d& target = m_controller.get_target();
    camera->get_parameters().insert(
        "controller_target",
        to_string(target.x) + " " + to_string(target.y) + " " + to_string(target.z));
}

void CameraController::slot_entity_picked(ScenePicker::PickingResult result)
{
    if (result.m_object_instance != nullptr)
    {
        const AABB3d bbox(result.m_object_instance->compute_parent_bbox());
        // The centre is carried through the picked assembly instance's transform before it becomes
        // the pivot. The view does not move yet: the pivot is used when the F key calls
        // frame_selected_object().
        m_pivot = result.m_assembly_instance_transform.point_to_parent(bbox.center());
    }
    else m_pivot = scene_center();
}

void CameraController::slot_frame_modified()
{
    configure_controller();
}

Vector3d CameraController::scene_center() const
{
    const AABB3f scene_bbox = m_project.get_scene() != nullptr ? m_project.get_scene()->compute_bbox() : AABB3f::invalid();
    // Without a scene, or with an invalid box, the origin serves as the centre.
    return scene_bbox.is_valid() ? Vector3d(scene_bbox.center()) : Vector3d(0.0);
}

Camera* CameraController::fetch_camera() const
{
    // A camera given to the constructor takes precedence. Otherwise the project is asked at every
    // call, so the result may change between calls and may be null.
    return m_camera != nullptr ? m_camera : m_project.get_uncached_active_camera();
}

void CameraController::configure_controller()
{
    // Also discards the pivot of an earlier pick.
    m_pivot = scene_center();

    Camera* camera = fetch_camera();
    Vector3d target = m_pivot;
    bool stored_target = false;

    if (camera != nullptr)
    {
        // The controller starts at the earliest key, and the same transform is remembered as the
        // reference from which update_camera_transform() measures the move.
        m_initial_transform = camera->get_transform_sequence().get_earliest_transform();
        m_controller.set_transform(m_initial_transform.get_local_to_parent());

        // An unreadable stored target is treated as absent.
        if (camera->get_parameters().strings().exist("controller_target"))
            stored_target = parse_target(camera->get_parameters().get<std::string>("controller_target"), target);
    }
    else
    {
        // Without a camera, the view is placed at (1, 1, 1). The columns are unit axes at right
        // angles, and since the camera looks along its negative z axis, it faces the origin.
        Matrix4d m = Matrix4d::make_identity();
        const double x[3] = { 0.7071067811865476, 0.0, -0.7071067811865476 };
        const double y[3] = { -0.4082482904638631, 0.8164965809277261, -0.4082482904638631 };
        const double z[3] = { 0.5773502691896258, 0.5773502691896258, 0.5773502691896258 };
        for (std::size_t i = 0; i < 3; ++i)
        {
            m(i, 0) = x[i];
            m(i, 1) = y[i];
            m(i, 2) = z[i];
            m(i, 3) = 1.0;
        }
        m_initial_transform = Transformd(m, inverse(m, 1.0e-14));
        m_controller.set_transform(m);
    }

    // The target lies on the viewing ray, in front of the camera.
    const Matrix4d placement = m_controller.get_transform();
    const Vector3d position(placement(0, 3), placement(1, 3), placement(2, 3));
    // Column 2 of the placement is the camera's z axis; normalizing removes any scale, so u below
    // is a true distance along the view.
    const Vector3d d = normalize(-Vector3d(placement(0, 2), placement(1, 2), placement(2, 2)));
    const double u = dot(target - position, d);

    // From (0, 0, 5) looking along -z, a target at (1, 0, 2) has u = 3 and lies 1 off the ray, so
    // it moves to (0, 0, 2). A target at (0, 0, 9) has u = -4, is behind the camera and becomes
    // (0, 0, 4), one unit ahead.
    Vector3d realigned = target;
    if (u < 0.0)
        realigned = position + d;
    else if (norm((target - position) - u * d) > 1.0e-4)
        realigned = position + u * d;

    // Only a stored target is worth a warning; the default one, the pivot, is realigned silently.
    if (stored_target && realigned != target)
        LOG_WARNING(global_logger(), "camera's controller target is off the viewing direction, realigning it.");

    m_controller.set_target(realigned);

    // The realigned value replaces the stored one, while a camera that had no readable target is
    // not given one here.
    if (stored_target)
        save_camera_target();
}

bool CameraController::eventFilter(QObject* object, QEvent* event)
{
    if (m_enabled)
    {
        switch (event->type())
        {
          case QEvent::MouseButtonPress:
            // Returning true stops the event here, so the widget does not see input that steered
            // the camera.
            if (handle_mouse_button_press_event(static_cast<QMouseEvent*>(event)))
                return true;
            break;

          case QEvent::MouseButtonRelease:
            if (handle_mouse_button_release_event(static_cast<QMouseEvent*>(event)))
                return true;
            break;

          case QEvent::MouseMove:
            if (handle_mouse_move_event(static_cast<QMouseEvent*>(event)))
                return true;
            break;

          case QEvent::KeyPress:
            if (handle_key_press_event(static_cast<QKeyEvent*>(event)))
                return true;
            break;

          default:
            break;
        }
    }

    return QObject::eventFilter(object, event);
}

bool CameraController::handle_mouse_button_press_event(const QMouseEvent* event)
{
    // A second button pressed during a drag is refused, so the movement chosen at the start stays
    // in force.
    if (m_controller.is_dragging() || !(event->modifiers() & Qt::ControlModifier))
        return false;

    foundation::CameraController<double>::Movement movement;
    switch (event->button())
    {
      case Qt::LeftButton:
        movement =
            (event->modifiers() & Qt::AltModifier)
                ? foundation::CameraController<double>::Track
                : foundation::CameraController<double>::Tumble;
        break;

      case Qt::MiddleButton:
        movement = foundation::CameraController<double>::Track;
        break;

      case Qt::RightButton:
        movement = foundation::CameraController<double>::Dolly;
        break;

      default:
        return false;
    }

    // Listeners hear of the change before the drag starts, while the controller still has the old
    // placement.
    emit signal_camera_change_begin();
    m_controller.begin_drag(movement, get_mouse_position(event->pos()));
    return true;
}

bool CameraController::handle_mouse_button_release_event(const QMouseEvent* event)
{
    // Neither the button nor Control is checked: the first release during a drag ends it.
    if (!m_controller.is_dragging())
        return false;

    m_controller.end_drag();
    emit signal_camera_change_end();
    return true;
}

bool CameraController::handle_mouse_move_event(const QMouseEvent* event)
{
    if (!m_controller.is_dragging())
        return false;

    m_controller.update_drag(get_mouse_position(event->pos()));
    emit signal_camera_changed();
    return true;
}

bool CameraController::handle_key_press_event(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_F)
        return false;

    frame_selected_object();
    return true;
}

Vector2d CameraController::get_mouse_position(const QPoint& point) const
{
    const double x = static_cast<double>(point.x()) / m_widget->width();
    // Qt counts y downwards, the controller's position upwards. In a widget of 800 by 600, the
    // point (200, 150) becomes (0.25, 0.75); points outside the widget give values outside 0 to 1.
    const double y = 1.0 - static_cast<double>(point.y()) / m_widget->height();
    return Vector2d(x, y);
}

void CameraController::frame_selected_object()
{
    // The target is set first because look_at_target() turns towards it. Only the change signal
    // follows, without the begin and end signals of a drag.
    m_controller.set_target(m_pivot);
    m_controller.look_at_target();
    emit signal_camera_changed();
}

}   // namespace studio
}   // namespace lanterrow
