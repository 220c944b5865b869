/*
 * Projects the hit point and the same point displaced by its world-space velocity with the active
 * camera, both at the ray's absolute time, and encodes the difference of the two projections as a
 * colour.
 */
#include "renderer/kernel/aov/screenspacevelocity.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

using namespace foundation;

namespace renderer
{

Color3f compute_screen_space_velocity_color(
    const ShadingPoint&     shading_point,
    const double            max_displacement)
{
    const Camera* camera = shading_point.get_scene().get_active_camera();
    if (camera == nullptr)
        return Color3f(0.0f);

    const Vector3d& p0 = shading_point.get_point();
    const Vector3d p1 = p0 + shading_point.get_world_space_point_velocity();

    Vector2d ndc0, ndc1;
    if (!camera->project_segment(shading_point.get_ray().m_time.m_absolute, p0, p1, ndc0, ndc1))
        return Color3f(0.0f);

    const Vector2d d = ndc1 - ndc0;

    if (max_displacement > 0.0)
    {
        // With a maximum of 0.1, a d of (0.05, -0.2) gives (0.75, 0, 0), the second ratio being
        // clamped from -2 to -1. A zero d gives (0.5, 0.5, 0) here.
        return Color3f(
            static_cast<float>((clamp(d.x / max_displacement, -1.0, 1.0) + 1.0) * 0.5),
            static_cast<float>((clamp(d.y / max_displacement, -1.0, 1.0) + 1.0) * 0.5),
            0.0f);
    }

    const double length = norm(d);
    // Keeps a zero length out of the divisions. A d of (0.03, -0.04) has length 0.05 and gives
    // (0.8, 0.1, 0.05).
    if (length > 0.0)
    {
        return Color3f(
            static_cast<float>((d.x / length + 1.0) * 0.5),
            static_cast<float>((d.y / length + 1.0) * 0.5),
            static_cast<float>(length));
    }

    return Color3f(0.0f);
}

}   // namespace renderer
