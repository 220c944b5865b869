/*
 * Generates the rays of parallel beams. A disk is first chosen over the whole scene or over one
 * light target, along with the coordinates to use on it; a ray origin is then placed on that disk,
 * upstream of the scene. The scene's sphere must be read at frame begin before a disk is chosen
 * from it.
 */
#include "renderer/modeling/light/parallellight.h"

#include "renderer/modeling/light/lighttarget.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

void SceneSphere::read(const Project& project)
{
    // Without a scene nothing is written, so a fresh sphere keeps its zeros.
    if (const Scene* scene = project.get_scene())
    {
        const Scene::RenderData& scene_data = scene->get_render_data();
        m_center = Vector3d(scene_data.m_center);
        m_radius = scene_data.m_radius;
        m_safe_diameter = scene_data.m_safe_diameter;
    }
}

void choose_emission_disk(
    const SceneSphere&          scene_sphere,
    const LightTargetArray&     light_targets,
    const Vector2d&             s,
    Vector3d&                   center,
    double&                     radius,
    Vector2d&                   disk_s)
{
    const std::size_t target_count = light_targets.size();

    if (target_count == 0)
    {
        center = scene_sphere.m_center;
        radius = scene_sphere.m_radius;
        disk_s = s;
        return;
    }

    // With 4 targets and s[0] = 0.6, x is 2.4: target 2 is chosen and 0.4 is left as the disk's
    // first coordinate.
    const double x = static_cast<double>(target_count) * s[0];
    // The clamp covers x reaching the count, as when s[0] is 1, which would index past the last
    // target.
    const std::size_t target_index = std::min(static_cast<std::size_t>(x), target_count - 1);

    const LightTarget& target = light_targets[target_index];
    center = target.m_center;
    radius = target.m_radius;
    disk_s = Vector2d(x - static_cast<double>(target_index), s[1]);
}

Vector3d sample_disk_offset(const Vector3d& w, const Vector2d& s, const double radius)
{
    // Orthonormal basis around w (Duff et al., Building an Orthonormal Basis,
    // Revisited, 2017).
    const double sign = std::signbit(w.z) ? -1.0 : 1.0;
    // Taking the sign of w.z keeps the denominator at least 1 in size: for w.z = -1 it is -2 and k
    // is 0.5, where a fixed +1 would divide by zero.
    const double k = -1.0 / (sign + w.z);
    const double l = w.x * w.y * k;
    const Vector3d b1(1.0 + sign * w.x * w.x * k, sign * l, -sign * w.x);
    const Vector3d b2(l, sign + w.y * w.y * k, -w.y);

    // The concentric mapping gives (r cos phi, r sin phi); the disk point is
    // (r sin phi, r cos phi).
    const Vector2d p = sample_disk_uniform(s);

    return (radius * p[1]) * b1 + (radius * p[0]) * b2;
}

void sample_parallel_disk(
    const Vector3d&             n,
    const Vector2d&             s,
    const Vector3d&             center,
    const double                radius,
    const double                safe_diameter,
    Vector3d&                   position,
    Vector3d&                   outgoing,
    float&                      probability)
{
    outgoing = -n;
    // Adding along n moves the disk against the beam, so the rays travel toward the scene.
    position = center + safe_diameter * n + sample_disk_offset(outgoing, s, radius);

    const float r = static_cast<float>(radius);
    // One over the disk's area: a radius of 2 gives about 0.0796. The radius must be positive for
    // the density to be finite.
    probability = 1.0f / (r * r * Pi<float>());
}

}   // namespace renderer
