#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/mis.h"

#include <cstddef>

namespace renderer { class BackwardLightSampler; }
namespace renderer { class DirectShadingComponents; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class LightSample; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }
namespace renderer { class Volume; }

namespace renderer
{

//
// Estimates the single-scattered direct light that reaches the origin of a ray segment
// crossing a participating medium: distances are chosen along the segment, direct
// lighting is estimated at each through a VolumeSampler, attenuated by the transmission
// from the origin and weighted by the distance densities. The combined estimator draws
// one distance by transmittance (exponential) sampling and one by equiangular sampling
// toward a light point and weights them by multiple importance sampling; the
// exponential estimator draws two exponential distances instead. The environment's
// light is estimated apart, at exponential distances, as at surfaces: environment
// sampling, weighted against phase-function sampling.
//
// Distances are lengths along the segment, whose direction is expected to be of unit
// length. The estimate is not multiplied by any path throughput. A short-lived value of
// one rendering thread; everything it refers to must outlive it.
//

class VolumeLightingIntegrator
{
  public:
    // The mask's volume bit means that the caller scatters by the phase function itself,
    // so no phase-function sample is taken here.
    VolumeLightingIntegrator(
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
        const bool                      indirect);

    void compute_radiance_combined_sampling(
        SamplingContext&                sampling_context,
        const foundation::MISHeuristic  mis_heuristic,
        DirectShadingComponents&        radiance) const;

    void compute_radiance_exponential_sampling(
        SamplingContext&                sampling_context,
        const foundation::MISHeuristic  mis_heuristic,
        DirectShadingComponents&        radiance) const;

    // One exponential distance per distance sample, with env_sample_count environment
    // samples at each and, unless the caller scatters by the phase function itself, one
    // phase-function sample, weighted against each other by the power heuristic. The
    // count is drawn from a mean that may be fractional: below 1, the environment samples
    // are scaled by its reciprocal.
    void compute_environment_radiance(
        SamplingContext&                sampling_context,
        const EnvironmentEDF&           env_edf,
        const std::size_t               env_sample_count,
        const float                     mean_env_sample_count,
        DirectShadingComponents&        radiance) const;

    // A distance drawn with density proportional to exp(-extinction t) over the segment
    // (over [0, infinity) for an unbounded ray), and that density.
    float draw_exponential_sample(
        SamplingContext&                sampling_context,
        const float                     extinction) const;

    float evaluate_exponential_sample(
        const float                     distance,
        const float                     extinction) const;

  private:
    const ShadingContext&           m_shading_context;
    const BackwardLightSampler&     m_light_sampler;
    const ShadingRay::Time&         m_time;
    const Volume&                   m_volume;
    const ShadingRay&               m_volume_ray;
    const void*                     m_volume_data;
    const ShadingPoint&             m_shading_point;
    const int                       m_scattering_modes;
    const std::size_t               m_distance_sample_count;
    const float                     m_rcp_distance_sample_count;
    const std::size_t               m_light_sample_count;
    const float                     m_low_light_threshold;
    const bool                      m_indirect;
    const bool                      m_is_infinite;
    const float                     m_ray_length;

    // One distance by each technique, the light sample's point being the equiangular
    // target.
    void add_single_distance_sample_contribution(
        const LightSample&              light_sample,
        const DynamicSpectrum31f&       extinction,
        SamplingContext&                sampling_context,
        const foundation::MISHeuristic  mis_heuristic,
        DirectShadingComponents&        radiance,
        const bool                      is_sampling_material) const;

    // A distance drawn by the extinction of a band chosen at random, its density in that
    // band and its weight among the bands (one-sample power heuristic); false when the
    // band has no extinction, and nothing is to be added.
    bool draw_exponential_distance(
        SamplingContext&                sampling_context,
        const DynamicSpectrum31f&       extinction,
        float&                          distance,
        float&                          density,
        float&                          band_weight) const;

    void add_single_distance_sample_contribution_exponential_only(
        const LightSample*              light_sample,
        const DynamicSpectrum31f&       extinction,
        SamplingContext&                sampling_context,
        const foundation::MISHeuristic  mis_heuristic,
        DirectShadingComponents&        radiance,
        const bool                      is_sampling_material) const;

    // Direct lighting at the distance: a phase-function sample, a light-set sample drawn
    // here (without light sample or with one on an emitting shape), or the given
    // non-physical light.
    void take_single_direction_sample(
        const bool                      is_sampling_material,
        SamplingContext&                sampling_context,
        const LightSample*              light_sample,
        const float                     distance,
        const foundation::MISHeuristic  mis_heuristic,
        DirectShadingComponents&        radiance) const;

    // The density of the exponential technique as a whole, band chosen uniformly
    // included, and the sum of the squared band densities; bands without extinction
    // are never chosen for exponential sampling and count for nothing.
    void evaluate_exponential_bands(
        const float                     distance,
        const DynamicSpectrum31f&       extinction,
        float&                          mixture_density,
        float&                          squared_sum) const;

    std::size_t choose_band(SamplingContext& sampling_context) const;
};

}   // namespace renderer
