#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingcomponents.h"

#include "foundation/math/dual.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace renderer { class DirectShadingComponents; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class IMaterialSampler; }
namespace renderer { class LightPathStream; }
namespace renderer { class ShadingContext; }

namespace renderer
{

// The light that the environment sends to a point and that the point scatters
// towards outgoing, by sampling the environment, the material, or both; the two
// techniques weight each other with the power heuristic. Each overwrites radiance.
// Environment sampling records each contributing sample into the stream, when there
// is one, and may compute the beauty alone, leaving the other components as they are.

void compute_ibl_environment_sampling(
    SamplingContext&                                sampling_context,
    const ShadingContext&                           shading_context,
    const EnvironmentEDF&                           environment_edf,
    const foundation::Dual<foundation::Vector3d>&   outgoing,
    const IMaterialSampler&                         material_sampler,
    const int                                       env_sampling_modes,
    const std::size_t                               material_sample_count,
    const std::size_t                               env_sample_count,
    DirectShadingComponents&                        radiance,
    LightPathStream*                                light_path_stream = nullptr,
    const ShadingComponents::Contents               components = ShadingComponents::AllComponents);

void compute_ibl_material_sampling(
    SamplingContext&                                sampling_context,
    const ShadingContext&                           shading_context,
    const EnvironmentEDF&                           environment_edf,
    const foundation::Dual<foundation::Vector3d>&   outgoing,
    const IMaterialSampler&                         material_sampler,
    const std::size_t                               material_sample_count,
    const std::size_t                               env_sample_count,
    DirectShadingComponents&                        radiance);

void compute_ibl_combined_sampling(
    SamplingContext&                                sampling_context,
    const ShadingContext&                           shading_context,
    const EnvironmentEDF&                           environment_edf,
    const foundation::Dual<foundation::Vector3d>&   outgoing,
    const IMaterialSampler&                         material_sampler,
    const int                                       env_sampling_modes,
    const std::size_t                               material_sample_count,
    const std::size_t                               env_sample_count,
    DirectShadingComponents&                        radiance);

}   // namespace renderer
