#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace renderer { class Material; }
namespace renderer { class OSLShaderGroupExec; }
namespace renderer { class Scene; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Answers how much light gets through along a ray or between two points, across
// surfaces made partly transparent by their alpha and across medium boundaries.
// Without alpha mapping and participating media in the scene every question reduces
// to one any-hit probe; otherwise rays are traced hit after hit while the
// transmission is accumulated.
//
// One tracer per rendering thread. Its two shading points are reused by every query:
// the point a query returns is valid until the thread's next query. Never allocates.
//

class Tracer
  : public foundation::NonCopyable
{
  public:
    Tracer(
        const Scene&                    scene,
        const Intersector&              intersector,
        OSLShaderGroupExec&             shadergroup_exec,
        const float                     transmission_threshold = 0.001f,
        const std::size_t               max_iterations = 100,
        const bool                      print_details = true);

    // What gets through between two points.
    enum Visibility
    {
        Blocked,        // nothing
        Clear,          // everything
        Attenuated      // the transmission, which may be 0 in every band
    };

    // True when every query reduces to the intersector's probe.
    bool is_probe_tracing() const;

    // The point where the ray stopped: the first opaque surface, or the miss.
    const ShadingPoint& do_trace(
        const ShadingContext&           shading_context,
        const ShadingRay&               ray,
        DynamicSpectrum31f&             transmission,
        const ShadingPoint*             parent_shading_point = nullptr);

    // The same for a ray aimed at a target point; media attenuate up to the target.
    const ShadingPoint& do_trace_between(
        const ShadingContext&           shading_context,
        const foundation::Vector3d&     target,
        const ShadingRay&               ray,
        DynamicSpectrum31f&             transmission,
        const ShadingPoint*             parent_shading_point = nullptr);

    // Transmission between the origin and the target: 0 in every band when they are
    // not mutually visible.
    void trace_between_simple(
        const ShadingContext&           shading_context,
        const ShadingPoint&             origin,
        const foundation::Vector3d&     target,
        const ShadingRay&               parent_ray,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    void trace_between_simple(
        const ShadingContext&           shading_context,
        const ShadingPoint&             origin,
        const foundation::Vector3d&     target,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    // The same along the segment from the origin's point to the target that the
    // caller has computed (target minus the point, and its square norm), without
    // writing the transmission unless the answer is Attenuated. Probe tracing answers
    // Blocked or Clear; standard tracing Blocked when a surface stops the ray. Always
    // inlined: called for every shadow ray of direct lighting.
    Visibility trace_between_segment(
        const ShadingContext&           shading_context,
        const ShadingPoint&             origin,
        const foundation::Vector3d&     target,
        const foundation::Vector3d&     segment,
        const double                    square_distance,
        const ShadingRay&               parent_ray,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    void trace_between_simple(
        const ShadingContext&           shading_context,
        const foundation::Vector3d&     origin,
        const foundation::Vector3d&     target,
        const ShadingRay&               parent_ray,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    void trace_between_simple(
        const ShadingContext&           shading_context,
        const foundation::Vector3d&     origin,
        const foundation::Vector3d&     target,
        const ShadingRay::Time&         time,
        const VisibilityFlags::Type     ray_type,
        const ShadingRay::DepthType     ray_depth,
        DynamicSpectrum31f&             transmission);

    // The standard query from a shading point; returns where it stopped.
    const ShadingPoint& trace_between_full(
        const ShadingContext&           shading_context,
        const ShadingPoint&             origin,
        const foundation::Vector3d&     target,
        const ShadingRay&               parent_ray,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    // The point's alpha times the shadow transparency of the material's shader group.
    void evaluate_alpha(
        const Material&                 material,
        const ShadingPoint&             shading_point,
        Alpha&                          alpha) const;

  private:
    // Keeps a target lying on a surface from being occluded by it.
    static constexpr double TargetDistanceFactor = 0.999999;

    const Intersector&      m_intersector;
    OSLShaderGroupExec&     m_shadergroup_exec;
    const bool              m_assume_no_alpha_mapping;
    const bool              m_assume_no_participating_media;
    const float             m_transmission_threshold;
    const std::uint64_t     m_max_iterations;
    ShadingPoint            m_shading_points[2];

    template <bool Between>
    const ShadingPoint& trace_loop(
        const ShadingContext&           shading_context,
        const foundation::Vector3d&     target,
        const ShadingRay&               ray,
        DynamicSpectrum31f&             transmission,
        const ShadingPoint*             parent_shading_point);

    // trace_between_full() along a segment of the given length.
    const ShadingPoint& trace_segment_full(
        const ShadingContext&           shading_context,
        const ShadingPoint&             origin,
        const foundation::Vector3d&     target,
        const foundation::Vector3d&     segment,
        const double                    distance,
        const ShadingRay&               parent_ray,
        const VisibilityFlags::Type     ray_type,
        DynamicSpectrum31f&             transmission);

    void probe_between(
        const foundation::Vector3d&     origin,
        const foundation::Vector3d&     target,
        const ShadingRay::Time&         time,
        const VisibilityFlags::Type     ray_type,
        const ShadingRay::DepthType     ray_depth,
        DynamicSpectrum31f&             transmission) const;
};

inline bool Tracer::is_probe_tracing() const
{
    return m_assume_no_alpha_mapping && m_assume_no_participating_media;
}

__attribute__((always_inline)) inline Tracer::Visibility Tracer::trace_between_segment(
    const ShadingContext&           shading_context,
    const ShadingPoint&             origin,
    const foundation::Vector3d&     target,
    const foundation::Vector3d&     segment,
    const double                    square_distance,
    const ShadingRay&               parent_ray,
    const VisibilityFlags::Type     ray_type,
    DynamicSpectrum31f&             transmission)
{
    const double d = std::sqrt(square_distance);

    if (is_probe_tracing())
    {
        // Direction and distance from the exact position, the start from the biased one.
        const foundation::Vector3d direction = segment / d;
        const ShadingRay ray(
            origin.get_biased_point(direction),
            direction,
            0.0,
            d * TargetDistanceFactor,
            parent_ray.m_time,
            ray_type,
            parent_ray.m_depth);
        return m_intersector.trace_probe(ray, &origin) ? Blocked : Clear;
    }

    const ShadingPoint& shading_point =
        trace_segment_full(shading_context, origin, target, segment, d, parent_ray, ray_type, transmission);

    return shading_point.hit_surface() ? Blocked : Attenuated;
}

}   // namespace renderer
