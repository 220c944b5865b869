/*
 * Computes transmission by following a ray from hit to hit, multiplying in the attenuation of
 * media and the see-through share of surfaces until something stops it. The simple queries pick
 * either a single probe or this loop, whose two variants come from one template switched by
 * whether there is a target. The loop yields two results, the transmission so far and the point
 * where it stopped; the simple queries fold them into one by zeroing the transmission when that
 * point lies on a surface. Callers of the other queries must check the point themselves.
 */
#include "renderer/kernel/lighting/tracer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/volume/volume.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    // The segment ray runs from its origin to the hit that ended it.
    void apply_volume_transmission(
        const ShadingContext&   shading_context,
        const Volume&           volume,
        const ShadingRay&       segment_ray,
        DynamicSpectrum31f&     transmission)
    {
        // The three volume calls build on one another: the inputs are evaluated, then prepared in
        // place, and only then can the transmission be read from them.
        void* data = volume.evaluate_inputs(shading_context, segment_ray);
        volume.prepare_inputs(shading_context.get_arena(), segment_ray, data);

        DynamicSpectrum31f segment_transmission;
        volume.evaluate_transmission(data, segment_ray, segment_transmission);
        // Multiplying keeps what earlier segments left: 0.5 so far and 0.4 for this one give 0.2.
        transmission *= segment_transmission;
    }
}

// The scene is examined once, here. Both flags are constant afterwards, so a tracer does not
// notice alpha mapping or media added to the scene later.
Tracer::Tracer(
    const Scene&                scene,
    const Intersector&          intersector,
    OSLShaderGroupExec&         shadergroup_exec,
    const float                 transmission_threshold,
    const std::size_t           max_iterations,
    const bool                  print_details)
  : m_intersector(intersector)
  , m_shadergroup_exec(shadergroup_exec)
  , m_assume_no_alpha_mapping(!scene.uses_alpha_mapping())
  , m_assume_no_participating_media(!scene.has_participating_media())
  , m_transmission_threshold(transmission_threshold)
  , m_max_iterations(max_iterations)
{
    if (print_details)
    {
        if (is_probe_tracing())
        {
            LOG_INFO(
                global_logger(),
                "the scene does not rely on alpha mapping and does not contain participating media; using probe tracing.");
        }
        else
        {
            LOG_INFO(
                global_logger(),
                "the scene uses alpha mapping or contains participating media; using standard tracing.");
        }
    }
}

const ShadingPoint& Tracer::do_trace(
    const ShadingContext&       shading_context,
    const ShadingRay&           ray,
    DynamicSpectrum31f&         transmission,
    const ShadingPoint*         parent_shading_point)
{
    // The zero target is a placeholder that the loop never reads when Between is false.
    return trace_loop<false>(shading_context, Vector3d(0.0), ray, transmission, parent_shading_point);
}

// A hit in the returned point means the target was not reached, even if the transmission is above
// 0: it then holds only what arrived at that surface.
const ShadingPoint& Tracer::do_trace_between(
    const ShadingContext&       shading_context,
    const Vector3d&             target,
    const ShadingRay&           ray,
    DynamicSpectrum31f&         transmission,
    const ShadingPoint*         parent_shading_point)
{
    return trace_loop<true>(shading_context, target, ray, transmission, parent_shading_point);
}

// Each turn handles the hit found by the previous trace, then either returns it or traces the next
// segment. With Between, every new segment is aimed at the target again and a miss means arrival;
// without it, the ray keeps its direction and has no far limit.
template <bool Between>
const ShadingPoint& Tracer::trace_loop(
    const ShadingContext&       shading_context,
    const Vector3d&             target,
    const ShadingRay&           ray,
    DynamicSpectrum31f&         transmission,
    const ShadingPoint*         parent_shading_point)
{
    transmission.set(1.0f);

    std::size_t current = 0;
    m_shading_points[current].clear();
    m_intersector.trace(ray, m_shading_points[current], parent_shading_point);

    // Counting from 1 accounts for the trace above: a limit of 100 allows that one plus 99 in the
    // loop, 100 rays in total.
    for (std::uint64_t iterations = 1; iterations < m_max_iterations; ++iterations)
    {
        const ShadingPoint& shading_point = m_shading_points[current];
        const ShadingRay& current_ray = shading_point.get_ray();

        const ShadingRay::Medium* medium = current_ray.get_current_medium();
        const Volume* volume = medium != nullptr ? medium->get_volume() : nullptr;
        const bool in_volume = volume != nullptr;

        // A target reached inside a medium is attenuated by it.
        if (Between && in_volume)
            apply_volume_transmission(shading_context, *volume, current_ray, transmission);

        if (!shading_point.hit_surface())
        {
            // A ray that leaves the scene inside a medium is fully absorbed.
            if (!Between && in_volume)
                transmission.set(0.0f);
            return shading_point;
        }

        const Material* material = shading_point.get_material();
        if (material == nullptr)
            return shading_point;

        // Complements the earlier Between case, so a segment is attenuated once in either variant.
        // Here it waits until the ray is known to have ended on a surface with a material.
        if (!Between && in_volume)
            apply_volume_transmission(shading_context, *volume, current_ray, transmission);

        const Material::RenderData& render_data = material->get_render_data();

        Alpha alpha;
        if (render_data.m_bsdf == nullptr && render_data.m_bssrdf == nullptr && render_data.m_volume != nullptr)
        {
            // A medium boundary lets everything through.
            alpha[0] = 0.0f;
        }
        else
        {
            evaluate_alpha(*material, shading_point, alpha);
            if (alpha[0] >= 1.0f)
                return shading_point;
        }

        transmission *= 1.0f - alpha[0];
        // Stops once even the strongest band is negligible. With a threshold of 0.001, surfaces of
        // alpha 0.95 leave 0.05, 0.0025, then 0.000125, which ends the loop at the third. The
        // returned point is a hit, so the simple queries turn this remainder into 0.
        if (max_value(transmission) < m_transmission_threshold)
            return shading_point;

        Vector3d direction = current_ray.m_dir;
        double tmax = std::numeric_limits<double>::max();
        if (Between)
        {
            // Distance and limit are measured afresh from this hit: with the target 10 away and a
            // surface at 4, the next ray may travel 6 * 0.999999 = 5.999994.
            const Vector3d v = target - shading_point.get_point();
            const double d = norm(v);
            direction = v / d;
            tmax = d * TargetDistanceFactor;
        }

        ShadingRay next_ray(
            shading_point.get_point(),
            direction,
            0.0,
            tmax,
            current_ray.m_time,
            current_ray.m_flags,
            in_volume ? current_ray.m_depth + 1 : current_ray.m_depth);

        // The next ray's media derive from the current ray's: hitting a front side enters the
        // object, any other side leaves it. The next turn reads its volume from this list.
        if (shading_point.get_side() == ObjectInstance::FrontSide)
            next_ray.add_medium(current_ray, &shading_point.get_object_instance(), material, 1.0f);
        else next_ray.remove_medium(current_ray, &shading_point.get_object_instance());

        // The two slots alternate because the current point is still needed while the next is
        // traced: it is the parent of that trace, and current_ray refers into it.
        const std::size_t next = 1 - current;
        m_shading_points[next].clear();
        m_intersector.trace(next_ray, m_shading_points[next], &shading_point);
        current = next;
    }

    LOG_WARNING(
        global_logger(),
        "reached hard iteration limit (%s), breaking trace loop.",
        pretty_uint(m_max_iterations).c_str());

    return m_shading_points[current];
}

void Tracer::probe_between(
    const Vector3d&             origin,
    const Vector3d&             target,
    const ShadingRay::Time&     time,
    const VisibilityFlags::Type ray_type,
    const ShadingRay::DepthType ray_depth,
    DynamicSpectrum31f&         transmission) const
{
    const Vector3d v = target - origin;
    const double d = norm(v);

    const ShadingRay ray(origin, v / d, 0.0, d * TargetDistanceFactor, time, ray_type, ray_depth);

    transmission.set(m_intersector.trace_probe(ray) ? 0.0f : 1.0f);
}

void Tracer::trace_between_simple(
    const ShadingContext&       shading_context,
    const ShadingPoint&         origin,
    const Vector3d&             target,
    const ShadingRay&           parent_ray,
    const VisibilityFlags::Type ray_type,
    DynamicSpectrum31f&         transmission)
{
    const Vector3d segment = target - origin.get_point();
    const Visibility visibility =
        trace_between_segment(shading_context, origin, target, segment, square_norm(segment), parent_ray, ray_type, transmission);

    // For Blocked and Clear the transmission may be unwritten or hold a partial product, so it is
    // set here. Attenuated already left the final value in it.
    if (visibility != Attenuated)
        transmission.set(visibility == Clear ? 1.0f : 0.0f);
}

void Tracer::trace_between_simple(
    const ShadingContext&       shading_context,
    const ShadingPoint&         origin,
    const Vector3d&             target,
    const VisibilityFlags::Type ray_type,
    DynamicSpectrum31f&         transmission)
{
    // The ray that reached the origin serves as parent and supplies the time, depth and media.
    trace_between_simple(shading_context, origin, target, origin.get_ray(), ray_type, transmission);
}

void Tracer::trace_between_simple(
    const ShadingContext&       shading_context,
    const Vector3d&             origin,
    const Vector3d&             target,
    const ShadingRay&           parent_ray,
    const VisibilityFlags::Type ray_type,
    DynamicSpectrum31f&         transmission)
{
    if (is_probe_tracing())
    {
        probe_between(origin, target, parent_ray.m_time, ray_type, parent_ray.m_depth, transmission);
        return;
    }

    const Vector3d v = target - origin;
    const double d = norm(v);

    ShadingRay ray(origin, v / d, 0.0, d * TargetDistanceFactor, parent_ray.m_time, ray_type, parent_ray.m_depth + 1);
    ray.copy_media_from(parent_ray);

    // Behind a pane of alpha 0.5, an opaque wall stops the loop with 0.5 still in the
    // transmission, although nothing reaches the target; hence the reset.
    if (do_trace_between(shading_context, target, ray, transmission, nullptr).hit_surface())
        transmission.set(0.0f);
}

void Tracer::trace_between_simple(
    const ShadingContext&       shading_context,
    const Vector3d&             origin,
    const Vector3d&             target,
    const ShadingRay::Time&     time,
    const VisibilityFlags::Type ray_type,
    const ShadingRay::DepthType ray_depth,
    DynamicSpectrum31f&         transmission)
{
    if (is_probe_tracing())
    {
        probe_between(origin, target, time, ray_type, ray_depth, transmission);
        return;
    }

    const Vector3d v = target - origin;
    const double d = norm(v);

    // Without a parent ray there are no media to copy, so attenuation starts only at a boundary
    // crossed on the way. For a distance of 10 the ray covers 0.00001 to 9.99999.
    const ShadingRay ray(origin, v / d, d * 0.000001, d * TargetDistanceFactor, time, ray_type, ray_depth + 1);

    if (do_trace_between(shading_context, target, ray, transmission, nullptr).hit_surface())
        transmission.set(0.0f);
}

// Goes through the loop even when probe tracing would do, because a probe yields no shading point
// to return. The transmission is not zeroed on a hit.
const ShadingPoint& Tracer::trace_between_full(
    const ShadingContext&       shading_context,
    const ShadingPoint&         origin,
    const Vector3d&             target,
    const ShadingRay&           parent_ray,
    const VisibilityFlags::Type ray_type,
    DynamicSpectrum31f&         transmission)
{
    const Vector3d v = target - origin.get_point();
    return trace_segment_full(shading_context, origin, target, v, norm(v), parent_ray, ray_type, transmission);
}

// The distance must be the length of the segment, since dividing by it is what makes the direction
// a unit vector. The segment is measured from the exact origin, while the ray starts at the biased
// one.
const ShadingPoint& Tracer::trace_segment_full(
    const ShadingContext&       shading_context,
    const ShadingPoint&         origin,
    const Vector3d&             target,
    const Vector3d&             segment,
    const double                distance,
    const ShadingRay&           parent_ray,
    const VisibilityFlags::Type ray_type,
    DynamicSpectrum31f&         transmission)
{
    const Vector3d direction = segment / distance;

    ShadingRay ray(
        origin.get_biased_point(direction),
        direction,
        0.0,
        distance * TargetDistanceFactor,
        parent_ray.m_time,
        ray_type,
        parent_ray.m_depth + 1);
    // Without the parent's media, an origin inside a volume would have its first segment treated
    // as empty space.
    ray.copy_media_from(parent_ray);

    return do_trace_between(shading_context, target, ray, transmission, &origin);
}

void Tracer::evaluate_alpha(
    const Material&             material,
    const ShadingPoint&         shading_point,
    Alpha&                      alpha) const
{
    alpha = shading_point.get_alpha();

    const ShaderGroup* shader_group = material.get_render_data().m_shader_group;
    if (shader_group != nullptr && shader_group->has_transparent_closures())
    {
        Alpha shadow;
        // The shader result scales opacity: 1 keeps the alpha, 0 lets everything through. An alpha
        // of 0.8 and a shadow of 0.5 give 0.4, so the loop passes on 0.6.
        m_shadergroup_exec.execute_shadow(*shader_group, shading_point, shadow);
        alpha[0] *= shadow[0];
    }
}

}   // namespace renderer
