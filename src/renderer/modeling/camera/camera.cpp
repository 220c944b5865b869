#include "renderer/modeling/camera/camera.h"

#include "renderer/global/globallogger.h"

#include "foundation/math/transform.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Camera::get_class_uid()
{
    return g_class_uid;
}

Camera::Camera(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

Camera::~Camera() = default;

bool Camera::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_transform_sequence.optimize();

    if (!m_transform_sequence.prepare())
        LOG_WARNING(global_logger(), "camera \"%s\" has one or more invalid transforms.", get_path().c_str());

    return true;
}

bool Camera::project_point(
    const float             time,
    const Vector3d&         point,
    Vector2d&               ndc) const
{
    Transformd scratch;
    const Transformd& transform = m_transform_sequence.evaluate(time, scratch);

    return project_camera_space_point(transform.point_to_local(point), ndc);
}

}   // namespace renderer
