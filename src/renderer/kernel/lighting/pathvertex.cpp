#include "renderer/kernel/lighting/pathvertex.h"

#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/material.h"

#include "foundation/math/basis.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

PathVertex::PathVertex(SamplingContext& sampling_context)
  : m_sampling_context(sampling_context)
  , m_path_length(1)
  , m_scattering_modes(ScatteringMode::All)
  , m_throughput(1.0f)
  , m_shading_point(nullptr)
  , m_parent_shading_point(nullptr)
  , m_cos_on(0.0)
  , m_edf(nullptr)
  , m_bsdf(nullptr)
  , m_bsdf_data(nullptr)
  , m_bsdf_sample(nullptr)
  , m_bssrdf(nullptr)
  , m_bssrdf_data(nullptr)
  , m_volume_data(nullptr)
  , m_prev_mode(ScatteringMode::Specular)
  , m_prev_prob(BSDF::DiracDelta)
  , m_aov_mode(ScatteringMode::None)
  , m_passed_distance(0.0)
  , m_segment_absorption(nullptr)
{
}

void PathVertex::compute_emitted_radiance(
    const ShadingContext&   shading_context,
    DynamicSpectrum31f&     radiance) const
{
    const ShadingPoint& point = *m_shading_point;

    // From the previous vertex that scattered, or from the camera for a camera ray. An
    // orthographic camera's rays count from its plane, and what lies behind the plane,
    // at negative distances, is as far from the camera as it is from the plane.
    if (m_edf->get_light_near_start() > std::abs(point.get_distance_from_ray_start() + m_passed_distance))
    {
        radiance.set(0.0f);
        return;
    }

    const Material* material = point.get_material();
    const void* data = shading_context.evaluate_edf_inputs(
        *m_edf, material != nullptr ? material->get_render_data().m_shader_group : nullptr, point);

    m_edf->evaluate(
        data,
        Vector3f(point.get_geometric_normal()),
        to_float_basis(point.get_shading_basis()),
        Vector3f(m_outgoing.get_value()),
        radiance);
}

}   // namespace renderer
