#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/visibilityflags.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace renderer
{

//
// The fraction of probe rays of length max_distance, cast over the hemisphere above the
// point's shading normal, that something blocks. The sampling function maps [0, 1)^2 to
// a local direction whose second component is its height above the surface; directions
// under the geometric surface are not cast. Probe rays leave from the biased origin with
// the point as parent, so a flat surface does not occlude itself. The given sampling
// context is not advanced. Returns 0 when no ray was cast.
//

template <typename SamplingFunction>
double compute_ambient_occlusion(
    const SamplingContext&      sampling_context,
    SamplingFunction&           sampling_function,
    const Intersector&          intersector,
    const ShadingPoint&         shading_point,
    const double                max_distance,
    const std::size_t           sample_count)
{
    const foundation::Vector3d& geometric_normal = shading_point.get_geometric_normal();
    const foundation::Basis3d& shading_basis = shading_point.get_shading_basis();

    SamplingContext child_sampling_context = sampling_context.split(2, sample_count);

    ShadingRay probe_ray;
    probe_ray.m_tmin = 0.0;
    probe_ray.m_tmax = max_distance;
    probe_ray.m_time = shading_point.get_ray().m_time;
    probe_ray.m_flags = VisibilityFlags::ProbeRay;
    probe_ray.m_depth = shading_point.get_ray().m_depth + 1;

    std::size_t cast = 0;
    std::size_t occluded = 0;

    for (std::size_t i = 0; i < sample_count; ++i)
    {
        const foundation::Vector2d s = child_sampling_context.next2<double, 2>();
        const foundation::Vector3d direction = shading_basis.transform_to_parent(sampling_function(s));

        if (foundation::dot(direction, geometric_normal) <= 0.0)
            continue;

        probe_ray.m_org = shading_point.get_biased_point(direction);
        probe_ray.m_dir = direction;

        ++cast;

        if (intersector.trace_probe(probe_ray, &shading_point))
            ++occluded;
    }

    return cast > 1 ? static_cast<double>(occluded) / cast : static_cast<double>(occluded);
}

}   // namespace renderer
