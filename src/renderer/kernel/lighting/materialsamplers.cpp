/*
 * Gives direct lighting two interchangeable sources of scattering: a surface hit with its BSDF,
 * and a point inside a volume with its phase function. An estimator either draws a direction with
 * sample() and follows it with trace_full() or trace_simple(), or takes a direction towards a
 * light, weighs it with evaluate() and checks visibility with trace_between(). The samplers hold
 * their inputs by reference or pointer and change nothing in themselves while tracing or sampling.
 * The surface sampler hands its shading point to the tracer as the ray's parent, while the volume
 * sampler starts from a bare position in space.
 */
#include "renderer/kernel/lighting/materialsamplers.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/volume/volume.h"

#include <limits>

using namespace foundation;

namespace renderer
{

// The converted normal and basis are temporaries; the constructor delegated to copies them into
// members, so they need not outlive this call.
BSDFSampler::BSDFSampler(
    const BSDF&                 bsdf,
    const void*                 bsdf_data,
    const int                   bsdf_sampling_modes,
    const ShadingPoint&         shading_point)
  : BSDFSampler(
        bsdf,
        bsdf_data,
        bsdf_sampling_modes,
        shading_point,
        Vector3f(shading_point.get_geometric_normal()),
        to_float_basis(shading_point.get_shading_basis()))
{
}

namespace
{
    // The ray starts one level deeper than the reference and at the same time, so moving objects
    // are seen where the reference ray saw them. The direction is widened but not renormalized:
    // distances along the ray are in units of its length.
    ShadingRay make_direction_ray(const Vector3d& origin, const Vector3f& direction, const ShadingRay& reference)
    {
        ShadingRay ray(
            origin,
            Vector3d(direction),
            0.0,
            std::numeric_limits<double>::max(),
            reference.m_time,
            VisibilityFlags::ShadowRay,
            reference.m_depth + 1);
        // The constructor is given no media, so they are copied separately; without this the ray
        // would forget which medium it starts in.
        ray.copy_media_from(reference);
        return ray;
    }
}

// The ray may leave the scene, so test hit_surface() on the result before reading surface data
// from it.
const ShadingPoint& BSDFSampler::trace_full(
    const ShadingContext&       shading_context,
    const Vector3f&             direction,
    DynamicSpectrum31f&         transmission) const
{
    const ShadingRay ray = make_direction_ray(get_point(), direction, m_shading_point.get_ray());
    return shading_context.get_tracer().do_trace(shading_context, ray, transmission, &m_shading_point);
}

void BSDFSampler::trace_simple(
    const ShadingContext&       shading_context,
    const Vector3f&             direction,
    DynamicSpectrum31f&         transmission) const
{
    const ShadingRay ray = make_direction_ray(get_point(), direction, m_shading_point.get_ray());
    Tracer& tracer = shading_context.get_tracer();

    if (tracer.is_probe_tracing())
    {
        // A probe only answers hit or no hit, so the transmission is exactly 0 or 1 here, with no
        // partial values.
        transmission.set(shading_context.get_intersector().trace_probe(ray, &m_shading_point) ? 0.0f : 1.0f);
        return;
    }

    // With no surface hit, the transmission that the tracer gathered on the way stands; a surface
    // where the trace stopped blocks everything, whatever was gathered before it.
    if (tracer.do_trace(shading_context, ray, transmission, &m_shading_point).hit_surface())
        transmission.set(0.0f);
}

Tracer::Visibility BSDFSampler::trace_between(
    const ShadingContext&       shading_context,
    const Vector3d&             target,
    const Vector3d&             segment,
    const double                square_distance,
    DynamicSpectrum31f&         transmission) const
{
    return
        shading_context.get_tracer().trace_between_segment(
            shading_context,
            m_shading_point,
            target,
            segment,
            square_distance,
            m_shading_point.get_ray(),
            VisibilityFlags::ShadowRay,
            transmission);
}

bool BSDFSampler::sample(
    SamplingContext&            sampling_context,
    const Dual<Vector3d>&       outgoing,
    Dual<Vector3f>&             incoming,
    DirectShadingComponents&    value,
    float&                      pdf) const
{
    BSDFSample sample(
        &m_shading_point,
        m_geometric_normal,
        m_shading_basis,
        to_float_dual(outgoing));

    // The first flag is the adjoint one: direct lighting evaluates scattering for walks from the
    // camera. evaluate() must pass the same flags, or its values and densities would not match
    // those drawn here.
    m_bsdf.sample(sampling_context, m_bsdf_data, false, true, m_bsdf_sampling_modes, sample);

    // An absorbed sample, or one outside the allowed modes, leaves the caller's outputs untouched,
    // so they must not be read after false.
    if ((sample.m_mode & m_bsdf_sampling_modes) == 0)
        return false;

    incoming = sample.m_incoming;
    value = sample.m_value;
    // This may be the BSDF::DiracDelta marker instead of a density, so compare it before dividing
    // by it.
    pdf = sample.m_probability;
    return true;
}

// The modes come from the caller, not from m_bsdf_sampling_modes, so light sampling can be limited
// to other lobes than sample() uses.
float BSDFSampler::evaluate(
    const Vector3f&             outgoing,
    const Vector3f&             incoming,
    const int                   light_sampling_modes,
    DirectShadingComponents&    value) const
{
    return
        m_bsdf.evaluate(
            m_bsdf_data,
            false,
            true,
            m_geometric_normal,
            m_shading_basis,
            outgoing,
            incoming,
            light_sampling_modes,
            value);
}

// The base is built before m_point has a value, which works because it only stores the address; it
// must not read the point in its constructor. For an origin of (0, 0, 0), a direction of (0, 0, 2)
// and a distance of 1.5, the point is (0, 0, 3).
VolumeSampler::VolumeSampler(
    const ShadingRay&           volume_ray,
    const Volume&               volume,
    const void*                 volume_data,
    const float                 distance,
    const ShadingPoint&         shading_point)
  : IMaterialSampler(m_point, &shading_point, true)
  , m_volume_ray(volume_ray)
  , m_volume(volume)
  , m_volume_data(volume_data)
  , m_distance(distance)
  , m_shading_point(shading_point)
  , m_point(volume_ray.m_org + static_cast<double>(distance) * volume_ray.m_dir)
{
}

const ShadingPoint& VolumeSampler::trace_full(
    const ShadingContext&       shading_context,
    const Vector3f&             direction,
    DynamicSpectrum31f&         transmission) const
{
    const ShadingRay ray = make_direction_ray(m_point, direction, m_volume_ray);
    // No parent is passed: the origin lies along the volume ray, not on a surface that the new ray
    // would have to avoid hitting again.
    return shading_context.get_tracer().do_trace(shading_context, ray, transmission);
}

void VolumeSampler::trace_simple(
    const ShadingContext&       shading_context,
    const Vector3f&             direction,
    DynamicSpectrum31f&         transmission) const
{
    const ShadingRay ray = make_direction_ray(m_point, direction, m_volume_ray);
    Tracer& tracer = shading_context.get_tracer();

    if (tracer.is_probe_tracing())
    {
        transmission.set(shading_context.get_intersector().trace_probe(ray) ? 0.0f : 1.0f);
        return;
    }

    if (tracer.do_trace(shading_context, ray, transmission).hit_surface())
        transmission.set(0.0f);
}

Tracer::Visibility VolumeSampler::trace_between(
    const ShadingContext&       shading_context,
    const Vector3d&             target,
    const Vector3d&             segment,
    const double                square_distance,
    DynamicSpectrum31f&         transmission) const
{
    shading_context.get_tracer().trace_between_simple(
        shading_context,
        m_point,
        target,
        m_volume_ray,
        VisibilityFlags::ShadowRay,
        transmission);
    // Full occlusion is reported as attenuation too, so the caller has to read the transmission,
    // which may be zero.
    return Tracer::Attenuated;
}

bool VolumeSampler::sample(
    SamplingContext&            sampling_context,
    const Dual<Vector3d>&       outgoing,
    Dual<Vector3f>&             incoming,
    DirectShadingComponents&    value,
    float&                      pdf) const
{
    Vector3f wi;
    pdf = m_volume.sample(sampling_context, m_volume_data, m_volume_ray, m_distance, wi);
    // The direction is built without derivatives, so rays made from it get no differentials.
    incoming = Dual<Vector3f>(wi);

    m_volume.scattering_coefficient(m_volume_data, m_volume_ray, m_distance, value.m_volume);
    // The phase function is sampled by its own density, so value over pdf leaves the scattering
    // coefficient: 0.5 with a pdf of 0.08 gives 0.04, and 0.04 / 0.08 is 0.5 again.
    value.m_volume *= pdf;
    // Copied last, so that the beauty includes the density; the other components are not written
    // here.
    value.m_beauty = value.m_volume;
    return true;
}

float VolumeSampler::evaluate(
    const Vector3f&             outgoing,
    const Vector3f&             incoming,
    const int                   light_sampling_modes,
    DirectShadingComponents&    value) const
{
    const float pdf = m_volume.evaluate(m_volume_data, m_volume_ray, m_distance, incoming);

    // Must build the value just as sample() does, since both strategies estimate the same
    // scattering. A zero density gives a zero value.
    m_volume.scattering_coefficient(m_volume_data, m_volume_ray, m_distance, value.m_volume);
    value.m_volume *= pdf;
    value.m_beauty = value.m_volume;
    return pdf;
}

}   // namespace renderer
