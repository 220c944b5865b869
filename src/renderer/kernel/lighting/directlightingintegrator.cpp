/*
 * Both sampling estimates reduce to the same product: the material's value times the light that
 * gets through, times a scale that divides out the sampling densities. The light side draws a
 * position on an emitter, asks the material for its value and only then traces a shadow ray; the
 * material side draws a direction and looks at what the ray hits. For multiple importance sampling
 * the two sides compute the same pair of densities, each from its own end, so their emitter tests,
 * sample counts and units must stay in step. The sampling context is advanced along the way, so
 * the order of the calls determines which samples each part receives.
 */
#include "renderer/kernel/lighting/directlightingintegrator.h"

#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    // The EDF's inputs when evaluating them needs no shading point: uniform, with no
    // shader to run first. Null otherwise.
    const void* point_independent_edf_inputs(const Material::RenderData& render_data)
    {
        return render_data.m_shader_group == nullptr ? render_data.m_edf->get_uniform_inputs() : nullptr;
    }

    // Whether any light gets through: a clear path, or a transmission that is not 0 in
    // every band.
    inline bool gets_through(const Tracer::Visibility visibility, const DynamicSpectrum31f& transmission)
    {
        // The transmission counts only for an attenuated path. The callers follow the same rule
        // and multiply by it only in that case.
        return visibility == Tracer::Clear || (visibility == Tracer::Attenuated && !is_zero(transmission));
    }

    // madd() over the components the integrator computes, for the weight light * scale,
    // computed once per group of four for all the components and left unstored: the
    // same bits as scaling a copy of the light, then accumulating.
    __attribute__((always_inline)) inline void accumulate_scaled(
        const ShadingComponents::Contents           components,
        DirectShadingComponents&                    radiance,
        const DirectShadingComponents&              value,
        const DynamicSpectrum31f&                   light,
        const float                                 scale)
    {
        // The scale is copied into the four lanes of a register, so that each group takes one
        // multiplication by the light and one per component.
        const __m128 s = _mm_set1_ps(scale);
        const auto add = [](DynamicSpectrum31f& r, const DynamicSpectrum31f& v, const std::size_t i, const __m128 w)
        {
            // The aligned loads and stores require 16-byte aligned spectrum data and an index that
            // advances in fours.
            _mm_store_ps(r.data() + i, _mm_add_ps(_mm_load_ps(r.data() + i), _mm_mul_ps(_mm_load_ps(v.data() + i), w)));
        };

        // With the beauty alone, the other four components of the radiance are neither read nor
        // written.
        if (components == ShadingComponents::BeautyOnly)
        {
            DynamicSpectrum31f::for_each_group(
                [&](const std::size_t i)
                {
                    add(radiance.m_beauty, value.m_beauty, i, _mm_mul_ps(_mm_load_ps(light.data() + i), s));
                });
        }
        else
        {
            DynamicSpectrum31f::for_each_group(
                [&](const std::size_t i)
                {
                    // One weight serves the five components. With a light of 4 and a scale of 0.5
                    // in some band, w is 2, and a diffuse value of 0.3 adds 0.6 to that band.
                    const __m128 w = _mm_mul_ps(_mm_load_ps(light.data() + i), s);
                    add(radiance.m_beauty, value.m_beauty, i, w);
                    add(radiance.m_diffuse, value.m_diffuse, i, w);
                    add(radiance.m_glossy, value.m_glossy, i, w);
                    add(radiance.m_volume, value.m_volume, i, w);
                    add(radiance.m_emission, value.m_emission, i, w);
                });
        }
    }
}

void DirectLightingIntegrator::compute_outgoing_radiance_light_sampling_low_variance(
    SamplingContext&            sampling_context,
    const MISHeuristic          mis_heuristic,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance,
    LightPathStream*            light_path_stream) const
{
    // Clearing comes before the early returns, so a point that no light can reach still yields
    // zero and not the caller's old values.
    clear(m_components, radiance);

    if (!m_light_sampler.has_lights() || !m_material_sampler.contributes_to_light_sampling())
        return;

    // Here the sample count acts only as a switch: with a count of 16 each non-physical light is
    // still sampled once, and with 0 not at all.
    if (m_light_sample_count > 0)
    {
        for (std::size_t i = 0, e = m_light_sampler.get_non_physical_light_count(); i < e; ++i)
        {
            LightSample sample;
            // The loop visits each of these lights, so none is picked at random and the selection
            // probability passed in is 1.
            m_light_sampler.sample_non_physical_light(m_time, i, sample, 1.0f);
            add_non_physical_light_sample_contribution(sampling_context, sample, outgoing, radiance, light_path_stream);
        }
    }

    if (!m_light_sampler.has_light_set_emitters())
        return;

    // The three dimensions and the sample count must match the next2<float, 3>() calls in the loop
    // of add_light_set_samples(), so this has to come before it.
    sampling_context.split_in_place(3, m_light_sample_count);

    // Without non-physical lights the radiance is still zero: the light set's samples
    // gather in it directly.
    if (m_light_sampler.get_non_physical_light_count() == 0 || m_light_sample_count == 0)
    {
        add_light_set_samples(sampling_context, mis_heuristic, outgoing, radiance, light_path_stream);
        return;
    }

    // A separate sum is needed because add_light_set_samples() divides all of its target by the
    // sample count. With 4 samples, the non-physical lights already in radiance would otherwise
    // shrink to a quarter.
    DirectShadingComponents sum;
    add_light_set_samples(sampling_context, mis_heuristic, outgoing, sum, light_path_stream);
    radiance += sum;
}

// Inlined into the light sampling estimate: one frame for both.
__attribute__((always_inline)) inline void DirectLightingIntegrator::add_light_set_samples(
    SamplingContext&            sampling_context,
    const MISHeuristic          mis_heuristic,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    sum,
    LightPathStream*            light_path_stream) const
{
    const Vector3d& point = m_material_sampler.get_point();
    const ShadingPoint& shading_point = *m_material_sampler.get_shading_point();
    const Vector3f outgoing_f(outgoing.get_value());

    for (std::size_t i = 0; i < m_light_sample_count; ++i)
    {
        const Vector3f s = sampling_context.next2<float, 3>();

        LightSample sample;
        m_light_sampler.sample_lightset(m_time, s, shading_point, sample);

        // A null shape marks a sample that came from a non-physical light of the set, so m_light
        // is used instead.
        if (sample.m_shape != nullptr)
            add_emitting_shape_sample(sampling_context, sample, mis_heuristic, point, outgoing_f, sum, light_path_stream);
        else add_non_physical_light_sample_contribution(sampling_context, sample, outgoing, sum, light_path_stream);
    }

    // Samples that returned early still count in the mean, as zeros. The test also keeps a count
    // of 0 from dividing by zero, and skips a division by 1.
    if (m_light_sample_count > 1)
        sum /= static_cast<float>(m_light_sample_count);
}

void DirectLightingIntegrator::compute_outgoing_radiance_material_sampling(
    SamplingContext&            sampling_context,
    const MISHeuristic          mis_heuristic,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance) const
{
    clear(m_components, radiance);

    // A traced ray can only find emitters that have a surface, so without emitting shapes there is
    // nothing to gain from tracing.
    if (m_light_sampler.get_emitting_shape_count() == 0 || m_material_sample_count == 0)
        return;

    for (std::size_t i = 0; i < m_material_sample_count; ++i)
        take_single_material_sample(sampling_context, mis_heuristic, outgoing, radiance);

    // The divisor is the number of samples taken, not of those that hit an emitter: one hit worth
    // 2 among 4 samples gives 0.5.
    if (m_material_sample_count > 1)
        radiance /= static_cast<float>(m_material_sample_count);
}

void DirectLightingIntegrator::compute_outgoing_radiance_combined_sampling_low_variance(
    SamplingContext&            sampling_context,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance) const
{
    // Both estimates must use the same heuristic, or their weights for one light path would no
    // longer balance. Each call clears its output first, which is why the light sampling result
    // goes into a variable of its own and is added afterwards.
    compute_outgoing_radiance_material_sampling(sampling_context, MISPower2, outgoing, radiance);

    DirectShadingComponents light_radiance;
    compute_outgoing_radiance_light_sampling_low_variance(sampling_context, MISPower2, outgoing, light_radiance);
    radiance += light_radiance;
}

// Adds one unaveraged sample; the caller divides by the sample count. A return at any of the tests
// below leaves radiance as it was, which amounts to a sample of zero.
void DirectLightingIntegrator::take_single_material_sample(
    SamplingContext&            sampling_context,
    const MISHeuristic          mis_heuristic,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance) const
{
    Dual<Vector3f> incoming;
    DirectShadingComponents value;
    float probability;
    if (!m_material_sampler.sample(sampling_context, outgoing, incoming, value, probability))
        return;

    DynamicSpectrum31f transmission;
    const ShadingPoint& light_shading_point =
        m_material_sampler.trace_full(m_shading_context, incoming.get_value(), transmission);

    // A ray that leaves the scene adds nothing here, since this estimate takes light from surfaces
    // only.
    if (!light_shading_point.hit_surface())
        return;

    const Material* material = light_shading_point.get_material();
    if (material == nullptr)
        return;

    const Material::RenderData& render_data = material->get_render_data();
    const EDF* edf = render_data.m_edf;
    // The light sampling side applies the same test. Were the two to differ, one technique would
    // be weighted down for an emitter that the other never samples.
    if (edf == nullptr || (m_indirect && (edf->get_flags() & EDF::CastIndirectLight) == 0))
        return;

    // The incoming direction points from the lit point to the emitter, hence the minus sign. Zero
    // or less means that the emitter is seen edge-on or from behind.
    const float cos_on = -dot(incoming.get_value(), Vector3f(light_shading_point.get_shading_normal()));
    if (cos_on <= 0.0f)
        return;

    const void* edf_data = point_independent_edf_inputs(render_data);
    if (edf_data == nullptr)
        edf_data = m_shading_context.evaluate_edf_inputs(*edf, render_data.m_shader_group, light_shading_point);

    DynamicSpectrum31f emission;
    float edf_prob;
    edf->evaluate(
        edf_data,
        Vector3f(light_shading_point.get_geometric_normal()),
        to_float_basis(light_shading_point.get_shading_basis()),
        -incoming.get_value(),
        emission,
        edf_prob);
    // A zero probability is taken as no emission in this direction, and the sample ends before the
    // light sampler's density is computed.
    if (edf_prob == 0.0f)
        return;

    // From the sampled point, not from the last surface the ray passed through on its
    // way (a medium's boundary, a transparent surface).
    const double d2 = square_norm(light_shading_point.get_point() - m_material_sampler.get_point());
    // Light starts at this distance from the emitter. Squares are compared to avoid a root: with a
    // near start of 2, a squared distance of 3.9 is rejected and one of 4 is kept.
    const double near_start = edf->get_light_near_start();
    if (near_start * near_start > d2)
        return;

    // For a Dirac delta the probability is a marker and not a density, so nothing is divided by
    // it. No weight applies either, as light sampling has no chance of hitting upon that one
    // direction.
    if (probability == BSDF::DiracDelta)
        emission *= transmission;
    else
    {
        // The distance test guards the division by d2 below.
        if (mis_heuristic != MISNone && d2 > 0.0)
        {
            const float light_pdf = m_light_sampler.evaluate_pdf(light_shading_point, *m_material_sampler.get_shading_point());
            // The material's density is per unit of solid angle and the light sampler's per unit
            // of area, so cos / d2 converts the first before they are compared. A probability of
            // 0.5 with a cosine of 0.5 at distance 2 becomes 0.5 * 0.5 / 4 = 0.0625, times the
            // number of material samples.
            const float q = static_cast<float>(m_material_sample_count) * probability * cos_on / static_cast<float>(d2);
            const float o = static_cast<float>(m_light_sample_count) * light_pdf;
            // The weight is folded into the transmission, which multiplies the emission just
            // below.
            transmission *= mis(mis_heuristic, q, o);
        }

        emission *= transmission / probability;
    }

    madd(m_components, radiance, value, emission);
}

// Serves both the loop over the non-physical lights and the light set. The sample must carry a
// light, as m_light is used without a test.
void DirectLightingIntegrator::add_non_physical_light_sample_contribution(
    SamplingContext&            sampling_context,
    const LightSample&          light_sample,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance,
    LightPathStream*            light_path_stream) const
{
    const Light* light = light_sample.m_light;

    if (m_indirect && (light->get_flags() & Light::CastIndirectLight) == 0)
        return;

    // The light's two sample dimensions come from a child context.
    SamplingContext child_sampling_context = sampling_context.split(2, 1);
    const Vector2d s = child_sampling_context.next2<double, 2>();

    Vector3d emission_position, emission_direction;
    DynamicSpectrum31f light_value;
    float light_prob;
    light->sample(
        m_shading_context,
        light_sample.m_light_transform,
        m_material_sampler.get_point(),
        s,
        emission_position,
        emission_direction,
        light_value,
        light_prob);

    // The material first: where it does not scatter towards the light, no shadow ray.
    DirectShadingComponents material_value;
    // The emission direction leads away from the light, while the material expects the direction
    // towards it, hence the negation.
    const float material_prob = m_material_sampler.evaluate(
        Vector3f(outgoing.get_value()),
        Vector3f(-emission_direction),
        m_light_sampling_modes,
        material_value);
    if (material_prob == 0.0f)
        return;

    const Vector3d segment = emission_position - m_material_sampler.get_point();
    DynamicSpectrum31f transmission;
    const Tracer::Visibility visibility =
        m_material_sampler.trace_between(m_shading_context, emission_position, segment, square_norm(segment), transmission);
    if (!gets_through(visibility, transmission))
        return;

    // Non-physical lights cannot be reached by material sampling: no weighting.
    const float attenuation = light->compute_distance_attenuation(m_material_sampler.get_point(), emission_position);
    if (visibility == Tracer::Attenuated)
        light_value *= transmission;
    // Divides by the chance of picking this light and by the light's own sampling probability. An
    // attenuation of 0.5 with probabilities of 0.25 and 1 gives a scale of 2.
    const float scale = attenuation / (light_sample.m_probability * light_prob);

    if (light_path_stream != nullptr)
    {
        // The stream receives the light with the scale applied. A copy is scaled because
        // accumulate_scaled() below applies the scale itself, and would otherwise apply it twice.
        DynamicSpectrum31f value = light_value;
        value *= scale;
        light_path_stream->sampled_non_physical_light(*light, emission_position, material_value.m_beauty, value);
    }

    accumulate_scaled(m_components, radiance, material_value, light_value, scale);
}

void DirectLightingIntegrator::add_emitting_shape_sample_contribution(
    SamplingContext&            sampling_context,
    const LightSample&          light_sample,
    const MISHeuristic          mis_heuristic,
    const Dual<Vector3d>&       outgoing,
    DirectShadingComponents&    radiance,
    LightPathStream*            light_path_stream) const
{
    add_emitting_shape_sample(
        sampling_context,
        light_sample,
        mis_heuristic,
        m_material_sampler.get_point(),
        Vector3f(outgoing.get_value()),
        radiance,
        light_path_stream);
}

// Inlined into the light set's loop.
__attribute__((always_inline)) inline void DirectLightingIntegrator::add_emitting_shape_sample(
    SamplingContext&            sampling_context,
    const LightSample&          light_sample,
    const MISHeuristic          mis_heuristic,
    const Vector3d&             point,
    const Vector3f&             outgoing,
    DirectShadingComponents&    radiance,
    LightPathStream*            light_path_stream) const
{
    // The shape of the sample must have a material, since only its EDF is tested for null.
    const Material* material = light_sample.m_shape->get_material();
    const Material::RenderData& render_data = material->get_render_data();
    const EDF* edf = render_data.m_edf;

    if (edf == nullptr || (m_indirect && (edf->get_flags() & EDF::CastIndirectLight) == 0))
        return;

    const Vector3d segment = light_sample.m_point - point;
    // Until it is multiplied by rcp_d below, this is the cosine times the distance. The sign is
    // already right, so emitters facing away are rejected before the square root. For a segment
    // (0, 0, 2) and a normal (0, 0, -1) it is 2 here and 1 after the scaling.
    double cos_on = -dot(segment, light_sample.m_shading_normal);
    if (cos_on <= 0.0)
        return;

    const double d2 = square_norm(segment);
    const double near_start = edf->get_light_near_start();
    if (near_start * near_start > d2)
        return;

    // A positive cos_on has already ruled out a segment of zero, for which this division would be
    // undefined.
    const double rcp_d2 = 1.0 / d2;
    const double rcp_d = std::sqrt(rcp_d2);
    cos_on *= rcp_d;
    const Vector3d incoming = segment * rcp_d;

    float survival_prob = 1.0f;
    // Russian roulette on weak samples, to save their shadow rays. With a threshold of 0.1 and an
    // estimate u of 0.025, a quarter of the samples survive and each is scaled up by 4 in the
    // final scale, so the expected result stays the same. A threshold of 0 turns this off.
    if (m_low_light_threshold > 0.0f)
    {
        const float u = static_cast<float>(static_cast<double>(light_sample.m_shape->get_flux()) * rcp_d2 * cos_on);
        if (u < m_low_light_threshold)
        {
            SamplingContext child_sampling_context = sampling_context.split(1, 1);
            const float s = child_sampling_context.next2<float, 1>()[0];
            survival_prob = u / m_low_light_threshold;
            // When u is 0 the survival probability is 0 and no s passes, so the division by
            // survival_prob further down never sees a zero.
            if (!(s < survival_prob))
                return;
        }
    }

    // The material first: where it does not scatter towards the light, no shadow ray.
    DirectShadingComponents material_value;
    const float material_prob = m_material_sampler.evaluate(
        outgoing,
        Vector3f(incoming),
        m_light_sampling_modes,
        material_value);
    if (material_prob == 0.0f)
        return;

    DynamicSpectrum31f transmission;
    const Tracer::Visibility visibility =
        m_material_sampler.trace_between(m_shading_context, light_sample.m_point, segment, d2, transmission);
    if (!gets_through(visibility, transmission))
        return;

    // The EDF's inputs are prepared only once the light is known to get through, because this may
    // mean building a shading point and running a shader group.
    const void* edf_data = point_independent_edf_inputs(render_data);
    if (edf_data == nullptr)
    {
        ShadingPoint light_shading_point;
        light_sample.m_shape->make_shading_point(
            light_shading_point,
            light_sample.m_point,
            light_sample.m_shading_normal,
            light_sample.m_param_coords,
            m_shading_context.get_intersector());

        edf_data = m_shading_context.evaluate_edf_inputs(*edf, render_data.m_shader_group, light_shading_point);
    }

    // An EDF of uniform emission over the hemisphere needs no call where it emits, and
    // its value is read in place.
    const Vector3f emission_direction = -Vector3f(incoming);
    const Vector3f shading_normal(light_sample.m_shading_normal);
    const DynamicSpectrum31f* emission = edf->get_uniform_hemisphere_radiance(edf_data);
    DynamicSpectrum31f evaluated_emission;
    // From here on, emission points either to a spectrum obtained from the EDF or to
    // evaluated_emission, which therefore has to live until the end of the method.
    if (emission == nullptr || !(dot(emission_direction, shading_normal) > 0.0f))
    {
        edf->evaluate(
            edf_data,
            Vector3f(light_sample.m_geometric_normal),
            Basis3f(shading_normal),
            emission_direction,
            evaluated_emission);
        emission = &evaluated_emission;
    }

    // The mirror image of the weighting in take_single_material_sample(): here the light sampler's
    // density is the technique in use and the material's is the other one. Both are per unit of
    // area and multiplied by their sample counts.
    const float q = static_cast<float>(m_light_sample_count) * light_sample.m_probability;
    const float o = static_cast<float>(static_cast<double>(m_material_sample_count) * material_prob * rcp_d2 * cos_on);
    const float weight = mis(mis_heuristic, q, o);

    if (visibility == Tracer::Attenuated)
    {
        // The emission may point to a spectrum that does not belong to this method, so it is
        // copied before being attenuated.
        evaluated_emission = *emission;
        evaluated_emission *= transmission;
        emission = &evaluated_emission;
    }

    // Here cos_on * rcp_d2 turns the area density into one over directions. With a weight of 1, a
    // cosine of 0.5, a squared distance of 4, a survival probability of 0.5 and a sample
    // probability of 0.25, the scale is 0.125 / 0.125 = 1.
    const float scale = static_cast<float>(weight * cos_on * rcp_d2 / (survival_prob * light_sample.m_probability));

    if (light_path_stream != nullptr)
    {
        // The recorded value includes the weight and the roulette's compensation, but not the
        // division by the light sample count, which add_light_set_samples() applies later to the
        // sum alone.
        DynamicSpectrum31f value = *emission;
        value *= scale;
        light_path_stream->sampled_emitting_shape(*light_sample.m_shape, light_sample.m_point, material_value.m_beauty, value);
    }

    accumulate_scaled(m_components, radiance, material_value, *emission, scale);
}

}   // namespace renderer
