/*
 * Gathers a scene's light emitters once, at construction, and then answers which light to sample
 * and with what density a given hit would have been sampled. The "algorithm" parameter picks one
 * of two schemes: a CDF whose shape probabilities are fixed up front, or a light tree whose choice
 * depends on the shading point. The constructor fills the light and shape arrays, then builds the
 * chosen structure over them. Sampling and density evaluation later index those same arrays, so
 * their order must not change after construction.
 */
#include "renderer/kernel/lighting/backwardlightsampler.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/lighttree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

// Any value other than "lighttree" selects the CDF here, without a message.
BackwardLightSampler::BackwardLightSampler(const Scene& scene, const ParamArray& params)
  : LightSamplerBase(params)
  , m_use_light_tree(params.get_optional<std::string>("algorithm", "cdf") == "lighttree")
{
    LOG_INFO(global_logger(), "collecting light emitters...");

    collect_non_physical_lights(
        scene.assembly_instances(),
        TransformSequence(),
        [&](const NonPhysicalLightInfo& info)
        {
            // A light goes into exactly one of the two sets. Lights that the tree cannot take stay
            // outside it even in tree mode.
            if (m_use_light_tree && (info.m_light->get_flags() & Light::LightTreeEligible) != 0)
                m_light_tree_lights.push_back(info);
            else insert_non_physical_light(info);
        });

    // Lights diverted to the tree are not part of this count.
    m_non_physical_light_count = m_non_physical_lights.size();

    collect_emitting_shapes(
        scene.assembly_instances(),
        TransformSequence(),
        [&](const Material* material, const float area, const std::size_t index)
        {
            // Tree mode enters no weight for the shape, so the shape CDF receives nothing from
            // this callback.
            if (m_use_light_tree)
                return material->get_uncached_edf() != nullptr;

            insert_emitting_shape_weight(material, area, index);
            return true;
        });

    build_emitting_shape_hash_table();

    if (m_non_physical_lights_cdf.valid())
        m_non_physical_lights_cdf.prepare();

    if (m_use_light_tree)
    {
        // The tree is built over both arrays, so both must be complete by now.
        m_light_tree.reset(new LightTree(m_light_tree_lights, m_emitting_shapes));
        // Entry i is the tree node of emitting shape i. Each shape keeps its node index so that
        // evaluate_pdf() can go from a hit shape straight to its node.
        const std::vector<std::size_t> leaves = m_light_tree->build();
        for (std::size_t i = 0, e = leaves.size(); i < e; ++i)
            m_emitting_shapes[i].set_light_tree_node_index(leaves[i]);
    }
    else
    {
        if (m_emitting_shapes_cdf.valid())
            m_emitting_shapes_cdf.prepare();
        store_shape_probabilities();
    }

    m_has_light_set_emitters = !m_emitting_shapes.empty() || !m_light_tree_lights.empty();
    m_has_lights = m_non_physical_lights_cdf.valid() || m_has_light_set_emitters;

    // Emitting shapes count here too: 2 eligible lights and 3 shapes are reported as 5 compatible
    // lights and 3 shapes.
    const std::size_t tree_light_count = m_light_tree_lights.size() + m_emitting_shapes.size();

    LOG_INFO(
        global_logger(),
        "found %s %s, %s %s, %s emitting %s.",
        pretty_uint(m_non_physical_light_count).c_str(),
        m_non_physical_light_count > 1 ? "non-physical lights" : "non-physical light",
        pretty_uint(tree_light_count).c_str(),
        tree_light_count > 1 ? "light-tree compatible lights" : "light-tree compatible light",
        pretty_uint(m_emitting_shapes.size()).c_str(),
        m_emitting_shapes.size() > 1 ? "shapes" : "shape");
}

BackwardLightSampler::~BackwardLightSampler()
{
}

Dictionary BackwardLightSampler::get_params_metadata()
{
    Dictionary metadata;

    metadata.insert(
        "algorithm",
        Dictionary()
            .insert("type", "enum")
            .insert("values", "cdf|lighttree")
            .insert("default", "cdf")
            .insert("label", "Light Sampler")
            .insert("help", "Light sampling algoritm")
            .insert("options",
                Dictionary()
                    .insert("cdf",
                        Dictionary()
                            .insert("label", "CDF")
                            .insert("help", "Cumulative Distribution Function"))
                    .insert("lighttree",
                        Dictionary()
                            .insert("label", "Light Tree")
                            .insert("help", "Lights organized in a BVH"))));

    metadata.merge(LightSamplerBase::get_params_metadata());

    return metadata;
}

// Requires tree mode, since m_light_tree is null otherwise. s[0] chooses the light; s[1] and s[2]
// are used only when that light is a shape, to sample it.
void BackwardLightSampler::sample_light_tree(
    const ShadingRay::Time&     time,
    const Vector3f&             s,
    const ShadingPoint&         shading_point,
    LightSample&                light_sample) const
{
    LightType light_type;
    std::size_t emitter_index;
    float probability;
    m_light_tree->sample(shading_point, s[0], light_type, emitter_index, probability);

    // The light type tells which array emitter_index refers to.
    if (light_type == EmittingShapeType)
        sample_emitting_shape(time, Vector2f(s[1], s[2]), emitter_index, probability, light_sample);
    else fill_light_sample(m_light_tree_lights[emitter_index], time, probability, light_sample);
}

// In CDF mode the result does not depend on surface_shading_point.
float BackwardLightSampler::evaluate_pdf(
    const ShadingPoint&         light_shading_point,
    const ShadingPoint&         surface_shading_point) const
{
    const EmittingShape* shape = find_emitting_shape(light_shading_point);
    if (shape == nullptr)
        return 0.0f;

    if (!m_use_light_tree)
        return shape->evaluate_pdf_uniform();

    // The probability of choosing the shape's node from this surface point, spread evenly over the
    // shape's area: 0.25 for a shape of area 2 gives 0.125.
    return
        m_light_tree->evaluate_node_pdf(surface_shading_point, shape->get_light_tree_node_index()) *
        shape->get_rcp_area();
}

}   // namespace renderer
