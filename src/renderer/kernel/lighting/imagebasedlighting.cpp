/*
 * Estimates the environment light scattered at a surface point by two sampling strategies joined
 * through multiple importance sampling. One pass draws directions from the environment and
 * evaluates the material, the other draws from the material and evaluates the environment. Each
 * weights its samples against the density of the other, so the results can simply be added, as the
 * combined function does. Both passes must receive the same two sample counts, or their weights no
 * longer add up to one for a given direction.
 */
#include "renderer/kernel/lighting/imagebasedlighting.h"

#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/mis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"

using namespace foundation;

namespace renderer
{

void compute_ibl_environment_sampling(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const EnvironmentEDF&       environment_edf,
    const Dual<Vector3d>&       outgoing,
    const IMaterialSampler&     material_sampler,
    const int                   env_sampling_modes,
    const std::size_t           material_sample_count,
    const std::size_t           env_sample_count,
    DirectShadingComponents&    radiance,
    LightPathStream*            light_path_stream,
    const ShadingComponents::Contents components)
{
    // Comes before the early returns, so that a caller who gets no samples still reads zero.
    clear(components, radiance);

    if (!material_sampler.contributes_to_light_sampling())
        return;

    sampling_context.split_in_place(2, env_sample_count);
    if (env_sample_count == 0)
        return;

    for (std::size_t i = 0; i < env_sample_count; ++i)
    {
        const Vector2f s = sampling_context.next2<float, 2>();

        Vector3f incoming;
        DynamicSpectrum31f env_value;
        float env_prob;
        environment_edf.sample(shading_context, s, incoming, env_value, env_prob);

        // A direction the environment cannot draw carries nothing (and would divide 0 by 0).
        if (!(env_prob > 0.0f))
            continue;

        // The material first: where it does not scatter that way, no shadow ray.
        DirectShadingComponents material_value;
        const float material_prob =
            material_sampler.evaluate(Vector3f(outgoing.get_value()), incoming, env_sampling_modes, material_value);
        if (material_prob == 0.0f)
            continue;

        DynamicSpectrum31f transmission;
        material_sampler.trace_simple(shading_context, incoming, transmission);
        // A blocked direction adds nothing but still counts in the final average.
        if (is_zero(transmission))
            continue;

        // Each density is multiplied by its sample count. With an environment density of 0.1 over
        // 4 samples and a material density of 0.3 over 1, the products are 0.4 and 0.3, and the
        // weight is 0.16 / 0.25 = 0.64. The material pass gives the same direction the remaining
        // 0.36.
        const float weight =
            mis(MISPower2,
                env_prob * static_cast<float>(env_sample_count),
                material_prob * static_cast<float>(material_sample_count));

        env_value *= transmission;
        // Dividing by the density completes the estimator; in the example above the factor is 0.64
        // / 0.1 = 6.4, before the average over 4 samples.
        env_value *= weight / env_prob;

        // The recorded value includes the transmission and the weight, but not the division by the
        // sample count that follows the loop.
        if (light_path_stream != nullptr)
            light_path_stream->sampled_environment(environment_edf, incoming, material_value.m_beauty, env_value);

        madd(components, radiance, material_value, env_value);
    }

    if (env_sample_count > 1)
    {
        // Divides by all requested samples, including those skipped above: leaving out the skipped
        // ones would make the result too bright.
        scale(components, radiance, 1.0f / static_cast<float>(env_sample_count));
    }
}

// The counterpart of the environment pass: directions follow the material, which suits narrow
// lobes that environment samples would rarely hit.
void compute_ibl_material_sampling(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const EnvironmentEDF&       environment_edf,
    const Dual<Vector3d>&       outgoing,
    const IMaterialSampler&     material_sampler,
    const std::size_t           material_sample_count,
    const std::size_t           env_sample_count,
    DirectShadingComponents&    radiance)
{
    radiance.set(0.0f);

    for (std::size_t i = 0; i < material_sample_count; ++i)
    {
        Dual<Vector3f> incoming;
        DirectShadingComponents material_value;
        float material_prob;
        if (!material_sampler.sample(sampling_context, outgoing, incoming, material_value, material_prob))
            continue;

        DynamicSpectrum31f transmission;
        material_sampler.trace_simple(shading_context, incoming.get_value(), transmission);
        if (is_zero(transmission))
            continue;

        // The environment is evaluated only after the visibility test, so blocked directions do
        // not pay for it.
        DynamicSpectrum31f env_value;
        float env_prob;
        environment_edf.evaluate(shading_context, incoming.get_value(), env_value, env_prob);

        env_value *= transmission;
        // A Dirac delta has no finite density to divide by or to compare, and the environment pass
        // cannot hit its direction by chance. Such a sample therefore keeps its full value, with
        // no weight.
        if (material_prob != BSDF::DiracDelta)
        {
            const float weight =
                mis(MISPower2,
                    material_prob * static_cast<float>(material_sample_count),
                    env_prob * static_cast<float>(env_sample_count));
            env_value *= weight / material_prob;
        }

        madd(radiance, material_value, env_value);
    }

    // Failed and blocked samples count as zeros here too.
    if (material_sample_count > 1)
        radiance /= static_cast<float>(material_sample_count);
}

// The material pass writes radiance from scratch, so it runs first on the output; the environment
// pass clears its own target and therefore needs a separate one.
void compute_ibl_combined_sampling(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const EnvironmentEDF&       environment_edf,
    const Dual<Vector3d>&       outgoing,
    const IMaterialSampler&     material_sampler,
    const int                   env_sampling_modes,
    const std::size_t           material_sample_count,
    const std::size_t           env_sample_count,
    DirectShadingComponents&    radiance)
{
    compute_ibl_material_sampling(
        sampling_context, shading_context, environment_edf, outgoing, material_sampler,
        material_sample_count, env_sample_count, radiance);

    DirectShadingComponents env_radiance;
    compute_ibl_environment_sampling(
        sampling_context, shading_context, environment_edf, outgoing, material_sampler,
        env_sampling_modes, material_sample_count, env_sample_count, env_radiance);

    radiance += env_radiance;
}

}   // namespace renderer
