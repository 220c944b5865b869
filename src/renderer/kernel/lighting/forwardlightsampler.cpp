/*
 * Chooses the light or emitting shape that starts a light path and reports the density of that
 * choice. The constructor gathers both kinds of emitter, prepares one distribution for each, and
 * only then stores the shape probabilities. sample() splits its first random number evenly between
 * the two distributions when both are valid, and evaluate_pdf() applies the same factor so that
 * the two agree.
 */
#include "renderer/kernel/lighting/forwardlightsampler.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

ForwardLightSampler::ForwardLightSampler(const Scene& scene, const ParamArray& params)
  : LightSamplerBase(params)
{
    LOG_INFO(global_logger(), "collecting light emitters...");

    collect_non_physical_lights(
        scene.assembly_instances(),
        TransformSequence(),
        [&](const NonPhysicalLightInfo& info) { insert_non_physical_light(info); });

    m_non_physical_light_count = m_non_physical_lights.size();

    collect_emitting_shapes(
        scene.assembly_instances(),
        TransformSequence(),
        [&](const Material* material, const float area, const std::size_t index)
        {
            insert_emitting_shape_weight(material, area, index);
            return true;
        });

    build_emitting_shape_hash_table();

    if (m_non_physical_lights_cdf.valid())
        m_non_physical_lights_cdf.prepare();

    if (m_emitting_shapes_cdf.valid())
        m_emitting_shapes_cdf.prepare();

    // evaluate_pdf() depends on this step, because shapes are created with a probability of zero.
    store_shape_probabilities();

    LOG_INFO(
        global_logger(),
        "found %s %s, %s emitting %s.",
        pretty_uint(m_non_physical_light_count).c_str(),
        m_non_physical_light_count > 1 ? "non-physical lights" : "non-physical light",
        pretty_uint(m_emitting_shapes.size()).c_str(),
        m_emitting_shapes.size() > 1 ? "shapes" : "shape");
}

bool ForwardLightSampler::has_lights() const
{
    return m_non_physical_lights_cdf.valid() || m_emitting_shapes_cdf.valid();
}

// Call only if has_lights() is true: with neither distribution valid, the first branch still goes
// to the emitting shapes.
void ForwardLightSampler::sample(
    const ShadingRay::Time&     time,
    const Vector3f&             s,
    LightSample&                light_sample) const
{
    if (!m_non_physical_lights_cdf.valid())
    {
        sample_emitting_shapes(time, s, light_sample);
        return;
    }

    if (m_emitting_shapes_cdf.valid())
    {
        // Each half is stretched back to [0, 1) so that the number can be used again to choose
        // within the distribution: 0.3 becomes 0.6, and 0.75 becomes 0.5.
        if (s[0] < 0.5f)
            sample_non_physical_lights(time, Vector3f(s[0] * 2.0f, s[1], s[2]), light_sample);
        else sample_emitting_shapes(time, Vector3f((s[0] - 0.5f) * 2.0f, s[1], s[2]), light_sample);

        // Accounts for the even choice between the two kinds of emitter.
        light_sample.m_probability *= 0.5f;
    }
    else sample_non_physical_lights(time, s, light_sample);
}

// When called directly, the density does not include the factor of one half that sample() applies.
void ForwardLightSampler::sample_non_physical_lights(
    const ShadingRay::Time&     time,
    const Vector3f&             s,
    LightSample&                light_sample) const
{
    const EmitterCDF::ItemWeightPair& result = m_non_physical_lights_cdf.sample(s[0]);
    // A null shape marks the sample as coming from a non-physical light, and clears what an
    // earlier use of the sample may have left.
    light_sample.m_shape = nullptr;
    sample_non_physical_light(time, result.first, light_sample, result.second);
}

float ForwardLightSampler::evaluate_pdf(const ShadingPoint& shading_point) const
{
    const EmittingShape* shape = find_emitting_shape(shading_point);
    if (shape == nullptr)
        return 0.0f;

    const float pdf = shape->evaluate_pdf_uniform();
    // Mirrors sample(): a density of 0.125 becomes 0.0625 only when there are two distributions to
    // choose from.
    return m_non_physical_lights_cdf.valid() && m_emitting_shapes_cdf.valid() ? pdf * 0.5f : pdf;
}

}   // namespace renderer
