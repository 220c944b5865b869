/*
 * Estimates the light scattered toward the origin of a volume ray by random sampling of distances.
 * Each compute method clears the caller's radiance, fetches the ray's extinction and loops over
 * lights or distance samples. Exponential distances follow the extinction of a randomly picked
 * band, equiangular ones the position of a light. At each distance, direct lighting is estimated,
 * multiplied by the transmission and added with a factor of weight over density. The methods leave
 * the object unchanged but advance the sampling context, so reordering the draws changes the
 * random numbers that later steps receive.
 */
#include "renderer/kernel/lighting/volumelightingintegrator.h"

#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/directlightingintegrator.h"
#include "renderer/kernel/lighting/imagebasedlighting.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/volume/volume.h"

#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    // The equiangular distribution of distances along a ray toward a light point P:
    // density proportional to the inverse squared distance to P.
    struct EquiangularGeometry
    {
        float   m_h;            // distance along the ray to the foot of P
        float   m_d;            // distance from P to the ray's line
        // Angles at P, measured from the perpendicular to the ray, at which the start and the end
        // of the segment are seen. A point at angle a lies m_d * tan(a) beyond the foot.
        float   m_theta_a;
        float   m_theta_b;
        bool    m_valid;        // false on the ray's line or for an empty segment

        // The projection onto the direction is a distance only if the direction has unit length.
        // With P one unit along the ray and one unit off it, and a length of 2, m_h and m_d are 1
        // and the angles are -pi/4 and pi/4.
        EquiangularGeometry(const ShadingRay& ray, const Vector3d& target, const bool is_infinite, const float length)
        {
            const Vector3f direction(ray.m_dir);
            const Vector3f delta(target - ray.m_org);
            m_h = dot(direction, delta);
            // For a point almost on the line, rounding can make the difference slightly negative;
            // without the max the square root would give NaN.
            m_d = std::sqrt(std::max(square_norm(delta) - m_h * m_h, 0.0f));
            m_theta_a = std::atan2(-m_h, m_d);
            m_theta_b = is_infinite ? HalfPi<float>() : std::atan2(length - m_h, m_d);
            m_valid = m_d > 0.0f && m_theta_b > m_theta_a;
        }

        // Picks an angle uniformly and maps it back to a distance, which is what makes the density
        // fall with the squared distance to P. With angles of -pi/4 and pi/4 and m_h = m_d = 1, u
        // = 0.5 gives angle 0 and t = 1.
        float sample(const float u) const
        {
            return m_d * std::tan(u * m_theta_b + (1.0f - u) * m_theta_a) + m_h;
        }

        float evaluate(const float t) const
        {
            // With a density of 0 here, the exponential technique gets the full weight when no
            // equiangular distance can be drawn.
            if (!m_valid)
                return 0.0f;
            const float x = t - m_h;
            // Angle range in the denominator normalizes the density over the segment. For m_h =
            // m_d = 1 and a length of 2, it is 1 / (pi/2) = 0.64 at the foot and half that, 0.32,
            // at both ends.
            return m_d / ((m_theta_b - m_theta_a) * (x * x + m_d * m_d));
        }
    };

    float draw(SamplingContext& sampling_context)
    {
        // Opens a new one-dimensional, one-sample split, so successive draws do not share a
        // dimension.
        sampling_context.split_in_place(1, 1);
        return sampling_context.next2<float, 1>()[0];
    }

    // Scaled components added into the radiance.
    void add_scaled(DirectShadingComponents& radiance, DirectShadingComponents& value, const float scale)
    {
        // Scales value in place: afterwards it holds the weighted contribution, and callers must
        // refill it before using it again.
        value *= scale;
        radiance += value;
    }
}

// Keeps references to most arguments, the ray's time included. With no distance samples the
// reciprocal is set to 0 instead of dividing by zero. A ray counts as infinite unless its tmax is
// below the largest double, which selects the unbounded formulas in the sampling methods.
VolumeLightingIntegrator::VolumeLightingIntegrator(
    const ShadingContext&           shading_context,
    const BackwardLightSampler&     light_sampler,
    const Volume&                   volume,
    const ShadingRay&               volume_ray,
    const void*                     volume_data,
    const ShadingPoint&             shading_point,
    const int                       scattering_modes,
    const std::size_t               distance_sample_count,
    const std::size_t               light_sample_count,
    const float                     low_light_threshold,
    const bool                      indirect)
  : m_shading_context(shading_context)
  , m_light_sampler(light_sampler)
  , m_time(volume_ray.m_time)
  , m_volume(volume)
  , m_volume_ray(volume_ray)
  , m_volume_data(volume_data)
  , m_shading_point(shading_point)
  , m_scattering_modes(scattering_modes)
  , m_distance_sample_count(distance_sample_count)
  , m_rcp_distance_sample_count(distance_sample_count > 0 ? 1.0f / static_cast<float>(distance_sample_count) : 0.0f)
  , m_light_sample_count(light_sample_count)
  , m_low_light_threshold(low_light_threshold)
  , m_indirect(indirect)
  , m_is_infinite(!(volume_ray.m_tmax < std::numeric_limits<double>::max()))
  , m_ray_length(static_cast<float>(norm(volume_ray.m_dir) * (volume_ray.m_tmax - volume_ray.m_tmin)))
{
}

// Inverts the cumulative distribution of the exponential density. The extinction must be above 0,
// since the result is divided by it; the callers here reject bands without extinction first.
float VolumeLightingIntegrator::draw_exponential_sample(
    SamplingContext&                sampling_context,
    const float                     extinction) const
{
    const float u = draw(sampling_context);

    if (m_is_infinite)
        return -std::log(1.0f - u) / extinction;

    // Through expm1 and log1p: over a segment that the medium barely attenuates, 1 minus
    // the exponential would round to 0.
    const float t = -std::log1p(std::expm1(-extinction * m_ray_length) * u) / extinction;
    // Rounding may push t slightly past an end of the segment. For an extinction and a length of
    // 1, u = 0.5 gives -log(1 - 0.632 * 0.5) = 0.38, nearer the origin than the midpoint.
    return clamp(t, 0.0f, m_ray_length);
}

// Must stay the exact density of draw_exponential_sample, because contributions are divided by it.
// For an extinction and a length of 1 it falls from 1.58 at distance 0 to 0.58 at distance 1.
float VolumeLightingIntegrator::evaluate_exponential_sample(
    const float                     distance,
    const float                     extinction) const
{
    // The limit for vanishing extinction is a uniform density over the segment; the general
    // formula would compute 0 / 0.
    if (extinction == 0.0f)
        return static_cast<float>(1.0 / static_cast<double>(m_ray_length));

    if (m_is_infinite)
        return std::exp(-extinction * distance) * extinction;

    // The difference of the two exponentials, e^(x t) - e^(x (t - L)), as a product: over
    // a segment that the medium barely attenuates it would round to 0, and the density
    // to infinity, where it is close to 1 / L.
    return extinction / (std::exp((distance - m_ray_length) * extinction) * std::expm1(extinction * m_ray_length));
}

void VolumeLightingIntegrator::evaluate_exponential_bands(
    const float                     distance,
    const DynamicSpectrum31f&       extinction,
    float&                          mixture_density,
    float&                          squared_sum) const
{
    const std::size_t band_count = DynamicSpectrum31f::size();

    mixture_density = 0.0f;
    squared_sum = 0.0f;

    for (std::size_t i = 0; i < band_count; ++i)
    {
        // A band without extinction cannot produce a distance, so it must not contribute the
        // uniform density that evaluate_exponential_sample returns for 0.
        if (extinction[i] > 0.0f)
        {
            const float p = evaluate_exponential_sample(distance, extinction[i]);
            mixture_density += p;
            squared_sum += p * p;
        }
    }

    // Divided by the number of all bands, not just the absorbing or scattering ones, because
    // choose_band picks among all of them with equal probability.
    mixture_density /= static_cast<float>(band_count);
}

std::size_t VolumeLightingIntegrator::choose_band(SamplingContext& sampling_context) const
{
    const std::size_t band_count = DynamicSpectrum31f::size();
    const std::size_t j = truncate<std::size_t>(draw(sampling_context) * static_cast<float>(band_count));
    // Guards against the product rounding up to band_count, which would index past the last band.
    // With 3 bands, u = 0.7 gives 2.1 and so band 2.
    return std::min(j, band_count - 1);
}

// Adds to radiance without clearing it. The light sample must have a shape or a light, since the
// light is dereferenced when the shape is null.
void VolumeLightingIntegrator::add_single_distance_sample_contribution(
    const LightSample&              light_sample,
    const DynamicSpectrum31f&       extinction,
    SamplingContext&                sampling_context,
    const MISHeuristic              mis_heuristic,
    DirectShadingComponents&        radiance,
    const bool                      is_sampling_material) const
{
    const std::size_t band_count = DynamicSpectrum31f::size();
    const std::size_t j = choose_band(sampling_context);
    const float sigma = extinction[j];

    // The point toward which equiangular distances are drawn.
    Vector3d target;
    // A light without a shape has no stored point to aim at, so it is sampled once for a position.
    // The direction, value and probability are discarded: the lighting itself is estimated later,
    // at the chosen distance.
    if (light_sample.m_shape == nullptr)
    {
        sampling_context.split_in_place(2, 1);
        const Vector2d s = sampling_context.next2<double, 2>();
        Vector3d direction;
        DynamicSpectrum31f value(1.0f);
        float probability;
        light_sample.m_light->sample(
            m_shading_context,
            light_sample.m_light_transform,
            s,
            target,
            direction,
            value,
            probability);
    }
    else target = light_sample.m_point;

    const EquiangularGeometry equiangular(m_volume_ray, target, m_is_infinite, m_ray_length);

    DirectShadingComponents value;
    DynamicSpectrum31f transmission;

    // Exponential technique. Its density against the equiangular one is that of the
    // technique as a whole (over the choice of band), so that the two weights sum to 1
    // at every distance; the band weight is the power heuristic over the bands.
    if (sigma > 0.0f)
    {
        const float t = draw_exponential_sample(sampling_context, sigma);
        const float p = evaluate_exponential_sample(t, sigma);

        float mixture, squared_sum;
        evaluate_exponential_bands(t, extinction, mixture, squared_sum);

        if (p > 0.0f && squared_sum > 0.0f)
        {
            // Power heuristic weight p^2 / squared_sum, divided by the 1 / band_count chance of
            // picking this band. With 3 bands, two of equal density and one without extinction, it
            // is 3 / 2; the empty band is picked a third of the time and adds nothing, so the
            // average is 2/3 * 3/2 = 1.
            const float band_weight = p * p * static_cast<float>(band_count) / squared_sum;
            // Where both densities are equal, each technique gets a weight of 1/2.
            const float weight = mis(mis_heuristic, mixture, equiangular.evaluate(t));

            // Clears value before filling it, so nothing carries over from one technique to the
            // other.
            take_single_direction_sample(is_sampling_material, sampling_context, &light_sample, t, mis_heuristic, value);
            m_volume.evaluate_transmission(m_volume_data, m_volume_ray, t, transmission);
            value *= transmission;
            add_scaled(radiance, value, band_weight * m_rcp_distance_sample_count * weight / p);
        }
    }

    // Equiangular technique.
    if (equiangular.m_valid)
    {
        const float u = draw(sampling_context);
        // Near the ends, and above all near pi/2 on an unbounded ray, the tangent can overshoot
        // the segment. The density below is taken at the clamped distance.
        const float t = std::min(std::max(equiangular.sample(u), 0.0f), m_ray_length);
        const float p = equiangular.evaluate(t);

        float mixture, squared_sum;
        evaluate_exponential_bands(t, extinction, mixture, squared_sum);

        if (p > 0.0f)
        {
            // If no band has extinction, mixture is 0 and this technique carries the whole
            // estimate.
            const float weight = mis(mis_heuristic, p, mixture);

            take_single_direction_sample(is_sampling_material, sampling_context, &light_sample, t, mis_heuristic, value);
            m_volume.evaluate_transmission(m_volume_data, m_volume_ray, t, transmission);
            value *= transmission;
            add_scaled(radiance, value, weight * m_rcp_distance_sample_count / p);
        }
    }
}

// On false the outputs may be unset or unusable, so callers must add nothing. The failed draw
// still counts among the distance samples: the band weights already make up for it.
bool VolumeLightingIntegrator::draw_exponential_distance(
    SamplingContext&                sampling_context,
    const DynamicSpectrum31f&       extinction,
    float&                          distance,
    float&                          density,
    float&                          band_weight) const
{
    const std::size_t band_count = DynamicSpectrum31f::size();
    const std::size_t j = choose_band(sampling_context);
    const float sigma = extinction[j];
    if (sigma == 0.0f)
        return false;

    distance = draw_exponential_sample(sampling_context, sigma);
    density = evaluate_exponential_sample(distance, sigma);

    // Bands without extinction are never chosen: they take no share of the weights,
    // which therefore sum to 1 over the bands that are.
    float mixture, squared_sum;
    evaluate_exponential_bands(distance, extinction, mixture, squared_sum);
    // Written as negated comparisons so that a NaN density is rejected too.
    if (!(density > 0.0f) || !(squared_sum > 0.0f))
        return false;

    band_weight = density * density * static_cast<float>(band_count) / squared_sum;
    return true;
}

// A null light sample is allowed here and makes take_single_direction_sample draw one from the
// light set. No equiangular density enters the weight, as no such distance is drawn.
void VolumeLightingIntegrator::add_single_distance_sample_contribution_exponential_only(
    const LightSample*              light_sample,
    const DynamicSpectrum31f&       extinction,
    SamplingContext&                sampling_context,
    const MISHeuristic              mis_heuristic,
    DirectShadingComponents&        radiance,
    const bool                      is_sampling_material) const
{
    float t, p, band_weight;
    if (!draw_exponential_distance(sampling_context, extinction, t, p, band_weight))
        return;

    DirectShadingComponents value;
    take_single_direction_sample(is_sampling_material, sampling_context, light_sample, t, mis_heuristic, value);

    DynamicSpectrum31f transmission;
    m_volume.evaluate_transmission(m_volume_data, m_volume_ray, t, transmission);
    value *= transmission;

    // 2N distances are taken in all.
    add_scaled(radiance, value, m_rcp_distance_sample_count * 0.5f * band_weight / p);
}

// Overwrites radiance with the lighting at one distance, before transmission and distance
// weighting, which are left to the caller.
void VolumeLightingIntegrator::take_single_direction_sample(
    const bool                      is_sampling_material,
    SamplingContext&                sampling_context,
    const LightSample*              light_sample,
    const float                     distance,
    const MISHeuristic              mis_heuristic,
    DirectShadingComponents&        radiance) const
{
    radiance.set(0.0f);

    const VolumeSampler volume_sampler(m_volume_ray, m_volume, m_volume_data, distance, m_shading_point);
    // The counts 1 and m_light_sample_count mirror the callers' loops, which take at most one
    // phase-function sample for each group of m_light_sample_count light samples. Changing a loop
    // without these counts would unbalance the weights between the two.
    const DirectLightingIntegrator integrator(
        m_shading_context,
        m_light_sampler,
        volume_sampler,
        m_time,
        m_scattering_modes,
        1,
        m_light_sample_count,
        m_low_light_threshold,
        m_indirect);

    const Dual<Vector3d> outgoing(m_volume_ray.m_dir);

    if (is_sampling_material)
    {
        integrator.take_single_material_sample(sampling_context, mis_heuristic, outgoing, radiance);
        return;
    }

    // A sample on a shape only served to aim the equiangular distances; the light is drawn afresh
    // for the actual distance. If the fresh sample has neither shape nor light, radiance stays
    // black.
    if (light_sample == nullptr || light_sample->m_shape != nullptr)
    {
        sampling_context.split_in_place(3, 1);
        const Vector3f s = sampling_context.next2<float, 3>();
        LightSample fresh_sample;
        m_light_sampler.sample_lightset(m_time, s, m_shading_point, fresh_sample);

        if (fresh_sample.m_shape != nullptr)
            integrator.add_emitting_shape_sample_contribution(sampling_context, fresh_sample, mis_heuristic, outgoing, radiance);
        else if (fresh_sample.m_light != nullptr)
            integrator.add_non_physical_light_sample_contribution(sampling_context, fresh_sample, outgoing, radiance);
    }
    else integrator.add_non_physical_light_sample_contribution(sampling_context, *light_sample, outgoing, radiance);
}

void VolumeLightingIntegrator::compute_radiance_combined_sampling(
    SamplingContext&                sampling_context,
    const MISHeuristic              mis_heuristic,
    DirectShadingComponents&        radiance) const
{
    radiance.set(0.0f);

    if (!m_light_sampler.has_lights())
        return;

    const DynamicSpectrum31f& extinction = m_volume.extinction_coefficient(m_volume_data, m_volume_ray);

    if (m_distance_sample_count > 0)
    {
        // Each non-physical light is visited in turn, so their contributions are summed, each
        // averaged over its own distance samples.
        for (std::size_t i = 0, e = m_light_sampler.get_non_physical_light_count(); i < e; ++i)
        {
            LightSample light_sample;
            m_light_sampler.sample_non_physical_light(m_time, i, light_sample, 1.0f);

            for (std::size_t k = 0; k < m_distance_sample_count; ++k)
                add_single_distance_sample_contribution(light_sample, extinction, sampling_context, mis_heuristic, radiance, false);
        }
    }

    if (!m_light_sampler.has_light_set_emitters())
        return;

    // A separate context spreads the light choices over all the distance samples, while
    // sampling_context goes on serving the draws made inside the loop.
    SamplingContext child_sampling_context = sampling_context.split(3, m_distance_sample_count);

    for (std::size_t i = 0; i < m_distance_sample_count; ++i)
    {
        const Vector3f s = child_sampling_context.next2<float, 3>();
        LightSample light_sample;
        m_light_sampler.sample_lightset(m_time, s, m_shading_point, light_sample);
        // Must come before the calls below, which would dereference a null light.
        if (light_sample.m_shape == nullptr && light_sample.m_light == nullptr)
            continue;

        // The phase-function sample is weighted against all light samples together,
        // so their sum is averaged.
        DirectShadingComponents light_radiance;
        for (std::size_t k = 0; k < m_light_sample_count; ++k)
            add_single_distance_sample_contribution(light_sample, extinction, sampling_context, mis_heuristic, light_radiance, false);
        if (m_light_sample_count > 1)
            light_radiance *= 1.0f / static_cast<float>(m_light_sample_count);
        radiance += light_radiance;

        // Added outside the average above, as there is one phase-function sample however many
        // light samples are taken. It is skipped when the caller scatters by the phase function,
        // or that light would be counted twice.
        if ((m_scattering_modes & ScatteringMode::Volume) == 0)
            add_single_distance_sample_contribution(light_sample, extinction, sampling_context, mis_heuristic, radiance, true);
    }
}

// Takes twice as many distances as m_distance_sample_count, matching the exponential plus
// equiangular pair of the combined estimator. With a count of 4 there are 8 distances, each scaled
// by 1/4 * 0.5 = 1/8.
void VolumeLightingIntegrator::compute_radiance_exponential_sampling(
    SamplingContext&                sampling_context,
    const MISHeuristic              mis_heuristic,
    DirectShadingComponents&        radiance) const
{
    radiance.set(0.0f);

    if (!m_light_sampler.has_lights())
        return;

    const DynamicSpectrum31f& extinction = m_volume.extinction_coefficient(m_volume_data, m_volume_ray);

    if (m_distance_sample_count > 0)
    {
        for (std::size_t i = 0, e = m_light_sampler.get_non_physical_light_count(); i < e; ++i)
        {
            LightSample light_sample;
            m_light_sampler.sample_non_physical_light(m_time, i, light_sample, 1.0f);

            for (std::size_t k = 0; k < 2 * m_distance_sample_count; ++k)
                add_single_distance_sample_contribution_exponential_only(&light_sample, extinction, sampling_context, mis_heuristic, radiance, false);
        }
    }

    if (!m_light_sampler.has_light_set_emitters() || m_distance_sample_count == 0)
        return;

    for (std::size_t i = 0; i < 2 * m_distance_sample_count; ++i)
    {
        DirectShadingComponents light_radiance;
        // Each call draws both its own distance and, given the null pointer, its own light-set
        // sample.
        for (std::size_t k = 0; k < m_light_sample_count; ++k)
            add_single_distance_sample_contribution_exponential_only(nullptr, extinction, sampling_context, mis_heuristic, light_radiance, false);
        if (m_light_sample_count > 1)
            light_radiance *= 1.0f / static_cast<float>(m_light_sample_count);
        radiance += light_radiance;

        if ((m_scattering_modes & ScatteringMode::Volume) == 0)
            add_single_distance_sample_contribution_exponential_only(nullptr, extinction, sampling_context, mis_heuristic, radiance, true);
    }
}

void VolumeLightingIntegrator::compute_environment_radiance(
    SamplingContext&                sampling_context,
    const EnvironmentEDF&           env_edf,
    const std::size_t               env_sample_count,
    const float                     mean_env_sample_count,
    DirectShadingComponents&        radiance) const
{
    radiance.set(0.0f);

    // When the caller scatters by the phase function, the environment that its walk
    // finds is weighted against the environment samples taken here; otherwise one
    // phase-function sample is taken here, weighted against the samples taken on
    // average: at least one when a fractional mean drew none this time.
    const bool is_sampling_material = (m_scattering_modes & ScatteringMode::Volume) == 0;
    if (env_sample_count == 0 && !is_sampling_material)
        return;

    // Gives the phase-function sample a count to be weighted against even when this draw took no
    // environment sample. With a mean of 0 there is no competing technique, and the count stays 0.
    const std::size_t weighted_env_sample_count =
        env_sample_count > 0 ? env_sample_count : mean_env_sample_count > 0.0f ? 1 : 0;
    // Makes up for the draws that take no sample: with a mean of 0.25, one sample is taken a
    // quarter of the time and scaled by 4, which averages to 1.
    const float env_sample_scale =
        mean_env_sample_count > 0.0f && mean_env_sample_count < 1.0f ? 1.0f / mean_env_sample_count : 1.0f;

    const DynamicSpectrum31f& extinction = m_volume.extinction_coefficient(m_volume_data, m_volume_ray);
    const Dual<Vector3d> outgoing(m_volume_ray.m_dir);

    DirectShadingComponents value, material_value;
    DynamicSpectrum31f transmission;

    for (std::size_t i = 0; i < m_distance_sample_count; ++i)
    {
        float t, p, band_weight;
        if (!draw_exponential_distance(sampling_context, extinction, t, p, band_weight))
            continue;

        const VolumeSampler volume_sampler(m_volume_ray, m_volume, m_volume_data, t, m_shading_point);

        if (env_sample_count > 0)
        {
            compute_ibl_environment_sampling(
                sampling_context, m_shading_context, env_edf, outgoing, volume_sampler,
                m_scattering_modes, 1, env_sample_count, value);
            // Applied before the phase-function part is added, since that part is taken at every
            // distance and must not be scaled up.
            value *= env_sample_scale;
        }
        else value.set(0.0f);

        if (is_sampling_material)
        {
            compute_ibl_material_sampling(
                sampling_context, m_shading_context, env_edf, outgoing, volume_sampler,
                1, weighted_env_sample_count, material_value);
            value += material_value;
        }

        m_volume.evaluate_transmission(m_volume_data, m_volume_ray, t, transmission);
        value *= transmission;
        // Only one exponential distance is taken per sample here, hence no factor of 0.5.
        add_scaled(radiance, value, band_weight * m_rcp_distance_sample_count / p);
    }
}

}   // namespace renderer
