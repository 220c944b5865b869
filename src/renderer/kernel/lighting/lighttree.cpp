/*
 * Builds a binary tree over light sources and walks it to pick one emitter at random, with the
 * probability of that pick. build() first orders the emitters into leaves, then a recursive pass
 * sums energies upward and records depths, parents and the root flag. Sampling descends from the
 * root and the pdf query climbs from a leaf, and both get their split from
 * child_node_probabilites(), so the two agree on the chance of reaching a leaf. Neither may run
 * until build() has filled the nodes, which is_built() reports.
 */
#include "renderer/kernel/lighting/lighttree.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/lightsamplerbase.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_middlepartitioner.h"
#include "foundation/math/scalar.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"
#include "foundation/utility/vpythonfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace foundation;

namespace renderer
{

// The two vectors are held by reference and items store indices into them, so both must outlive
// the tree and keep their order after build().
LightTree::LightTree(
    const std::vector<NonPhysicalLightInfo>&    non_physical_lights,
    const std::vector<EmittingShape>&           emitting_shapes)
  : m_non_physical_lights(non_physical_lights)
  , m_emitting_shapes(emitting_shapes)
  , m_tree_depth(0)
  , m_is_built(false)
{
}

// Items are gathered first, lights then shapes, and the hierarchy is built over their boxes. The
// items are then put into leaf order, and only after that can the recursive pass look up emitters
// through the leaves.
std::vector<std::size_t> LightTree::build()
{
    std::vector<AABB3d> bboxes;

    // The float 0.001, widened.
    const double half_size = static_cast<double>(0.001f);

    for (std::size_t i = 0, e = m_non_physical_lights.size(); i < e; ++i)
    {
        const Vector3d position = m_non_physical_lights[i].m_light->get_transform().get_local_to_parent().extract_translation();
        // A light has no extent, so it gets a small cube around its position. That keeps the
        // squared radius in compute_node_probability() above zero, about 3 * 0.002^2 / 4 = 3e-6,
        // where it is used as a divisor.
        const AABB3d bbox(position - Vector3d(half_size), position + Vector3d(half_size));
        m_items.push_back(Item{ bbox, i, NonPhysicalLightType });
        // Boxes and items are pushed in pairs, so an index given out by the partitioner is valid
        // for both vectors.
        bboxes.push_back(bbox);
    }

    for (std::size_t i = 0, e = m_emitting_shapes.size(); i < e; ++i)
    {
        const AABB3d& bbox = m_emitting_shapes[i].get_bbox();
        m_items.push_back(Item{ bbox, i, EmittingShapeType });
        bboxes.push_back(bbox);
    }

    // With no emitter the tree has no root to start from; m_is_built stays false and the returned
    // table is empty.
    if (m_items.empty())
    {
        LOG_INFO(global_logger(), "no light tree compatible lights in the scene; light tree not built.");
        return std::vector<std::size_t>();
    }

    typedef bvh::MiddlePartitioner<std::vector<AABB3d>> Partitioner;
    Partitioner partitioner(bboxes, 1);
    bvh::Builder<LightTree, Partitioner> builder;
    builder.build<DefaultWallclockTimer>(*this, partitioner, m_items.size(), 1);

    m_is_built = true;

    // Leaves address items in the partitioner's final order.
    const std::vector<std::size_t>& ordering = partitioner.get_item_ordering();
    // The ordering maps a leaf position to an original item index. If it reads 2, 0, 1, the leaf
    // with item index 0 must find the old item 2, so the items are copied in that sequence.
    std::vector<Item> ordered_items;
    ordered_items.reserve(m_items.size());
    for (const std::size_t index : ordering)
        ordered_items.push_back(m_items[index]);
    m_items.swap(ordered_items);

    // Indexed by position in the emitting shape vector, not by leaf order. The zeros are
    // placeholders, since each shape sits in one leaf and the recursion overwrites its entry.
    std::vector<std::size_t> shape_to_leaf(m_emitting_shapes.size(), 0);
    recursive_node_update(0, 0, 0, shape_to_leaf);

    Statistics statistics;
    statistics.insert("nodes", static_cast<std::uint64_t>(m_nodes.size()));
    statistics.insert("max tree depth", static_cast<std::uint64_t>(m_tree_depth));
    statistics.insert_time("total build time", builder.get_build_time());

    LOG_INFO(
        global_logger(),
        "%s",
        StatisticsVector::make("light tree statistics", statistics).to_string(30).c_str());

    return shape_to_leaf;
}

// Works from the leaves up: an interior node's energy is the sum returned by its two children. It
// relies on m_items being in leaf order already. The root has no parent, so the parent index
// passed for node 0 is ignored.
float LightTree::recursive_node_update(
    const std::size_t           parent_index,
    const std::size_t           node_index,
    const std::size_t           node_depth,
    std::vector<std::size_t>&   shape_to_leaf)
{
    float energy = 0.0f;
    LightTreeNode<AABB3d>& node = m_nodes[node_index];

    if (node.is_interior())
    {
        const std::size_t left = node.get_child_node_index();
        energy =
            recursive_node_update(node_index, left, node_depth + 1, shape_to_leaf) +
            recursive_node_update(node_index, left + 1, node_depth + 1, shape_to_leaf);
    }
    else
    {
        const Item& item = m_items[node.get_item_index()];

        if (item.m_emitter_type == EmittingShapeType)
        {
            const EDF* edf = m_emitting_shapes[item.m_emitter_index].get_material()->get_uncached_edf();
            const float max_contribution = edf->get_uncached_max_contribution();
            // The largest float stands for a contribution without a known bound. It is replaced by
            // 1, without the importance multiplier, as it would otherwise swamp the sums in all
            // the nodes above.
            energy =
                max_contribution == std::numeric_limits<float>::max()
                    ? 1.0f
                    : max_contribution * edf->get_uncached_importance_multiplier();
            shape_to_leaf[item.m_emitter_index] = node_index;
        }
        else
        {
            const Light* light = m_non_physical_lights[item.m_emitter_index].m_light;
            DynamicSpectrum31f intensity(0.0f);
            light->get_inputs().source("intensity")->evaluate_uniform(intensity);

            float sum = 0.0f;
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                sum += intensity[i];
            // The mean over the spectrum's components reduces the intensity to one number that can
            // be added to the energies of shapes.
            energy = sum / static_cast<float>(DynamicSpectrum31f::size());
        }

        // Checking leaves alone is enough, because the deepest node of a tree is a leaf. A tree of
        // one emitter has depth 0.
        m_tree_depth = std::max(m_tree_depth, node_depth);
    }

    if (node_index == 0)
        node.m_is_root = true;
    else node.m_parent = parent_index;
    node.m_energy = energy;
    node.m_depth = node_depth;

    return energy;
}

// Returns an unnormalised weight, not a probability: the node's energy times a falloff for the
// sphere around its box, including how much of that sphere lies above the surface's horizon. The
// caller divides by the sum of both children's weights.
float LightTree::compute_node_probability(
    const LightTreeNode<AABB3d>&    node,
    const AABB3d&                   bbox,
    const ShadingPoint&             shading_point) const
{
    const Vector3d& p = shading_point.get_point();

    // Squared radius of the sphere through the box's corners: a quarter of the squared diagonal.
    const float r2 = static_cast<float>(square_norm(bbox.max - bbox.min) / 4.0);

    Vector3d center = (bbox.min + bbox.max) / 2.0;
    if (node.is_leaf())
    {
        const Item& item = m_items[node.get_item_index()];
        // For a single shape the centroid serves as the distance reference in place of the box
        // centre. The direction w below still uses the box centre.
        if (item.m_emitter_type == EmittingShapeType)
            center = m_emitting_shapes[item.m_emitter_index].get_centroid();
    }

    const float d2 = static_cast<float>(square_norm(center - p));
    const float energy = node.m_energy;

    // A point in a medium scatters toward every side: no orientation, and a volume
    // point has no normal.
    if (r2 >= d2 || shading_point.hit_volume())
        return energy / d2;

    // Sigma is the half-angle under which the sphere is seen. With r2 = 1 and d2 = 4, the squared
    // sine is 0.25 and sigma is 30 degrees.
    const float sin2_sigma = std::min(r2 / d2, 1.0f);
    const Vector3d w = normalize((bbox.min + bbox.max) / 2.0 - p);

    // The normal is turned to the side the ray came from. The geometric normal decides this, as an
    // interpolated shading normal can disagree about the side near grazing angles.
    Vector3d n = shading_point.get_shading_normal();
    if (dot(shading_point.get_geometric_normal(), shading_point.get_ray().m_dir) > 0.0)
        n = -n;

    // Rounding can push the dot product slightly outside [-1, 1], where acos gives NaN.
    const float cos_theta = clamp(static_cast<float>(dot(w, n)), -1.0f, 1.0f);
    const float theta = std::acos(cos_theta);
    const float cos_sigma = std::sqrt(1.0f - sin2_sigma);
    const float sigma = std::acos(cos_sigma);

    float f;
    // The whole sphere is above the horizon. After the division by r2 this is energy * cos_theta /
    // d2, which facing the sphere equals the energy / d2 returned above: with r2 = 1, d2 = 4 and
    // cos_theta = 1, f is 0.25.
    if (theta < HalfPi<float>() - sigma)
        f = sin2_sigma * cos_theta;
    else
    {
        const float cap_n = 1.0f - cos_sigma * cos_sigma;
        const float sin_theta = std::sqrt(1.0f - cos_theta * cos_theta);
        // The horizon cuts the sphere's cap, and l and m are the sine and cosine of the angle that
        // locates the cut. Once the sphere is wholly below the horizon l exceeds 1 and m, a and b
        // are NaN; the last case below therefore reads none of them.
        const float l = cos_sigma / sin_theta;
        const float m = std::sqrt(1.0f - l * l);

        const float a = l * m + (-2.0f * sin_theta * cos_sigma * m + HalfPi<float>() - std::asin(l));
        const float b = cos_theta * (std::asin(m / std::sqrt(cap_n)) * cap_n + std::sqrt(cap_n - (1.0f - l * l)) * m);

        // The two partial cases meet at theta = 90 degrees, where cos_theta and b vanish and both
        // give a / pi. For sigma = 30 degrees that is (0.5236 - 0.4330) / pi, about 0.029.
        if (theta < HalfPi<float>())
            f = cap_n * cos_theta + (a - b) * RcpPi<float>();
        else if (theta < sigma + HalfPi<float>())
            f = (a + b) * RcpPi<float>();
        else f = 1.0e-6f;
    }

    if (std::abs(f) < 1.0e-6f)
        f = 1.0e-6f;

    return (1.0f / r2) * energy * f;
}

// Normalises the two weights so that they sum to 1: weights 3 and 1 give 0.75 and 0.25. The
// children are adjacent in the node array, and their boxes are stored in the parent, hence the
// separate box argument.
void LightTree::child_node_probabilites(
    const LightTreeNode<AABB3d>&    node,
    const ShadingPoint&             shading_point,
    float&                          left_probability,
    float&                          right_probability) const
{
    const std::size_t left = node.get_child_node_index();
    const float p_left = compute_node_probability(m_nodes[left], node.get_left_bbox(), shading_point);
    const float p_right = compute_node_probability(m_nodes[left + 1], node.get_right_bbox(), shading_point);
    const float total = p_left + p_right;

    // Two children without energy would give 0 / 0, so the choice becomes an even one.
    if (total <= 0.0f)
    {
        left_probability = 0.5f;
        right_probability = 0.5f;
    }
    else
    {
        left_probability = p_left / total;
        right_probability = p_right / total;
    }
}

// Expects s in [0, 1) and a built tree. One number serves the whole descent, because each step
// stretches the chosen part of the interval back to [0, 1). The returned probability is the
// product of the splits taken, and stays 1 if the root is a leaf.
void LightTree::sample(
    const ShadingPoint&     shading_point,
    float                   s,
    LightType&              light_type,
    std::size_t&            emitter_index,
    float&                  probability) const
{
    probability = 1.0f;

    std::size_t node_index = 0;
    while (m_nodes[node_index].is_interior())
    {
        const LightTreeNode<AABB3d>& node = m_nodes[node_index];

        float p_left, p_right;
        child_node_probabilites(node, shading_point, p_left, p_right);

        // With p_left = 0.25, s = 0.4 goes right and becomes (0.4 - 0.25) / 0.75 = 0.2. The strict
        // comparison means a left child of probability 0 is not entered, so s is not divided by
        // zero.
        if (s < p_left)
        {
            node_index = node.get_child_node_index();
            probability *= p_left;
            s /= p_left;
        }
        else
        {
            node_index = node.get_child_node_index() + 1;
            probability *= p_right;
            s = (s - p_left) / p_right;
        }
    }

    const Item& item = m_items[m_nodes[node_index].get_item_index()];
    light_type = item.m_emitter_type;
    emitter_index = item.m_emitter_index;
}

// Climbs from the leaf to the root and multiplies the split at each ancestor, the same factors
// sample() meets on its way down. The node index is one from the table returned by build(), and
// the shading point must be the one used for sampling.
float LightTree::evaluate_node_pdf(
    const ShadingPoint&     shading_point,
    std::size_t             node_index) const
{
    if (m_nodes[node_index].m_is_root)
        return 1.0f;

    float probability = 1.0f;

    while (true)
    {
        const std::size_t parent_index = static_cast<std::size_t>(m_nodes[node_index].m_parent);
        const LightTreeNode<AABB3d>& parent = m_nodes[parent_index];

        float p_left, p_right;
        child_node_probabilites(parent, shading_point, p_left, p_right);
        // The parent stores the index of its left child, so a node that does not match it is the
        // right one.
        probability *= parent.get_child_node_index() == node_index ? p_left : p_right;

        // Tested after the multiplication so that the root's own split is counted.
        if (parent.m_is_root)
            break;

        node_index = parent_index;
    }

    return probability;
}

void LightTree::draw_tree_structure(
    const std::string&      filename_base,
    const AABB3d&           root_bbox,
    const bool              separate_by_levels) const
{
    const double Width = 0.1;

    if (!separate_by_levels)
    {
        VPythonFile file(replace(std::string("{0}.py"), "{0}", filename_base));
        file.draw_axes(Width);
        file.draw_aabb(root_bbox, "color.yellow", Width);

        for (const LightTreeNode<AABB3d>& node : m_nodes)
        {
            if (node.is_interior())
            {
                // Colours alternate by depth to tell nested boxes apart; the root's children are
                // green.
                const char* color = node.m_depth % 2 == 1 ? "color.red" : "color.green";
                file.draw_aabb(node.get_left_bbox(), color, Width);
                file.draw_aabb(node.get_right_bbox(), color, Width);
            }
        }
    }
    else if (m_tree_depth > 0)
    {
        // Boxes are kept in the parent, so the interior nodes at one level supply the boxes of the
        // next, and the file is numbered level + 1. Nodes at the maximum depth are leaves and have
        // none to draw; a tree of depth 0 writes no file in this mode.
        for (std::size_t level = 0; level < m_tree_depth; ++level)
        {
            std::string filename = replace(std::string("{0}_{1}.py"), "{0}", filename_base);
            filename = replace(filename, "{1}", to_string(level + 1));

            VPythonFile file(filename);
            file.draw_axes(Width);
            file.draw_aabb(root_bbox, "color.green", Width);

            for (const LightTreeNode<AABB3d>& node : m_nodes)
            {
                if (node.is_interior() && node.m_depth == level)
                {
                    file.draw_aabb(node.get_left_bbox(), "color.green", Width);
                    file.draw_aabb(node.get_right_bbox(), "color.green", Width);
                }
            }
        }
    }
}

}   // namespace renderer
