#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingray.h"

#include "foundation/math/dual.h"
#include "foundation/math/mis.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace renderer { class BackwardLightSampler; }
namespace renderer { class DirectShadingComponents; }
namespace renderer { class IMaterialSampler; }
namespace renderer { class LightPathStream; }
namespace renderer { class LightSample; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Estimates the light that arrives directly from emitters at one point and leaves it
// towards a given direction: by light sampling (every non-physical light once, then
// the light set), by material sampling (towards emitting surfaces), or both weighted
// by multiple importance sampling. A short-lived value of one rendering thread.
// An integrator made for the beauty alone computes only that component of the
// radiance: the values of the others are then unspecified.
//

class DirectLightingIntegrator
{
  public:
    DirectLightingIntegrator(
        const ShadingContext&             shading_context,
        const BackwardLightSampler&       light_sampler,
        const IMaterialSampler&           material_sampler,
        const ShadingRay::Time&           time,
        const int                         light_sampling_modes,
        const std::size_t                 material_sample_count,
        const std::size_t                 light_sample_count,
        const float                       low_light_threshold,
        const bool                        indirect,
        const ShadingComponents::Contents components = ShadingComponents::AllComponents);

    // Each light sample that contributes is recorded into the stream, when there is one.
    void compute_outgoing_radiance_light_sampling_low_variance(
        SamplingContext&                            sampling_context,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance,
        LightPathStream*                            light_path_stream = nullptr) const;

    void compute_outgoing_radiance_material_sampling(
        SamplingContext&                            sampling_context,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance) const;

    void compute_outgoing_radiance_combined_sampling_low_variance(
        SamplingContext&                            sampling_context,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance) const;

    // Single-sample contributions, added into radiance.
    void take_single_material_sample(
        SamplingContext&                            sampling_context,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance) const;

    void add_non_physical_light_sample_contribution(
        SamplingContext&                            sampling_context,
        const LightSample&                          light_sample,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance,
        LightPathStream*                            light_path_stream = nullptr) const;

    void add_emitting_shape_sample_contribution(
        SamplingContext&                            sampling_context,
        const LightSample&                          light_sample,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    radiance,
        LightPathStream*                            light_path_stream = nullptr) const;

  private:
    // The mean of the light set's samples, gathered in sum, which starts at zero.
    void add_light_set_samples(
        SamplingContext&                            sampling_context,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        DirectShadingComponents&                    sum,
        LightPathStream*                            light_path_stream) const;

    // add_emitting_shape_sample_contribution() from the lit point and the outgoing
    // direction in single precision, which serve every sample of a point.
    void add_emitting_shape_sample(
        SamplingContext&                            sampling_context,
        const LightSample&                          light_sample,
        const foundation::MISHeuristic              mis_heuristic,
        const foundation::Vector3d&                 point,
        const foundation::Vector3f&                 outgoing,
        DirectShadingComponents&                    radiance,
        LightPathStream*                            light_path_stream) const;

    const ShadingContext&             m_shading_context;
    const BackwardLightSampler&       m_light_sampler;
    const ShadingRay::Time&           m_time;
    const IMaterialSampler&           m_material_sampler;
    const int                         m_light_sampling_modes;
    const float                       m_low_light_threshold;
    const std::size_t                 m_material_sample_count;
    const std::size_t                 m_light_sample_count;
    const bool                        m_indirect;
    const ShadingComponents::Contents m_components;
};


//
// DirectLightingIntegrator class implementation.
//

inline DirectLightingIntegrator::DirectLightingIntegrator(
    const ShadingContext&             shading_context,
    const BackwardLightSampler&       light_sampler,
    const IMaterialSampler&           material_sampler,
    const ShadingRay::Time&           time,
    const int                         light_sampling_modes,
    const std::size_t                 material_sample_count,
    const std::size_t                 light_sample_count,
    const float                       low_light_threshold,
    const bool                        indirect,
    const ShadingComponents::Contents components)
  : m_shading_context(shading_context)
  , m_light_sampler(light_sampler)
  , m_time(time)
  , m_material_sampler(material_sampler)
  , m_light_sampling_modes(light_sampling_modes)
  , m_low_light_threshold(low_light_threshold)
  , m_material_sample_count(material_sample_count)
  , m_light_sample_count(light_sample_count)
  , m_indirect(indirect)
  , m_components(components)
{
}

}   // namespace renderer
