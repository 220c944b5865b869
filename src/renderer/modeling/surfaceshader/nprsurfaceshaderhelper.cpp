/*
 * Turns a shader group's NPR closures into the final beauty colour of a shading point. The
 * lighting already gathered in the radiance is copied onto the shading point, the group is
 * executed, and the closures it leaves in Ci are summed into a flat shading colour. At most one
 * contour closure is then evaluated by tracing rings of probe rays around the point, and blended
 * over that colour by its alpha. The lighting must therefore be complete before evaluate() is
 * called, since its beauty value is overwritten at the end.
 */
#include "renderer/modeling/surfaceshader/nprsurfaceshaderhelper.h"

#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"

#include <OSL/oslexec.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

using namespace foundation;

namespace renderer
{

namespace
{
    // The material of the point, or for a volume point the material of the ray's
    // current medium.
    const Material* material_of(const ShadingPoint& shading_point)
    {
        // A volume point takes its material from the medium the ray travels in. With no current
        // medium the result is null, which callers must handle.
        if (shading_point.hit_volume())
        {
            const ShadingRay::Medium* medium = shading_point.get_ray().get_current_medium();
            return medium != nullptr ? medium->m_material : nullptr;
        }

        return shading_point.get_material();
    }

    Color3f first_three(const DynamicSpectrum31f& s)
    {
        return Color3f(s[0], s[1], s[2]);
    }
}

void NPRSurfaceShaderHelper::evaluate(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    ShadingComponents&          radiance,
    AOVComponents&              components)
{
    const Material* material = material_of(shading_point);

    // The closure colours are handled as three channels, so any other spectrum size is left alone.
    // On this and the next early return, the radiance and the AOVs keep the values they came in
    // with.
    if (DynamicSpectrum31f::size() != 3 || material == nullptr)
        return;

    const ShaderGroup* shader_group = material->get_render_data().m_shader_group;
    if (shader_group == nullptr)
        return;

    // The lighting, for the group's "surface_shader:" attributes.
    shading_point.m_surface_shader_diffuse = first_three(radiance.m_direct_diffuse) + first_three(radiance.m_indirect_diffuse);
    shading_point.m_surface_shader_glossy = first_three(radiance.m_direct_glossy) + first_three(radiance.m_indirect_glossy);
    shading_point.m_surface_shader_emission = first_three(radiance.m_emission);

    // The lighting must be stored on the point before this call, because the group may read it
    // while executing. Ci is read only afterwards, as it holds the closures this execution
    // produced.
    shading_context.execute_osl_npr(*shader_group, shading_point);

    Arena& arena = shading_context.get_arena();
    // The closure list is built in the context's arena, so it is never deleted here and must not
    // be kept beyond the arena's contents.
    const CompositeNPRClosure* closures =
        new (arena.allocate(sizeof(CompositeNPRClosure)))
            CompositeNPRClosure(shading_point.get_osl_shader_globals().Ci, arena);

    apply_closures(sampling_context, shading_context, shading_point, *closures, radiance, components);
}

void NPRSurfaceShaderHelper::apply_closures(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    const CompositeNPRClosure&  closures,
    ShadingComponents&          radiance,
    AOVComponents&              components)
{
    Color3f color(0.0f);
    std::size_t contour_count = 0;

    for (std::size_t i = 0, e = closures.get_closure_count(); i < e; ++i)
    {
        if (closures.get_closure_type(i) == NPRShadingID)
            color += first_three(closures.get_closure_weight(i));
        else if (closures.get_closure_type(i) == NPRContourID)
            ++contour_count;
    }

    // The shading AOV is recorded before the contour is mixed in, so the two can be composited
    // separately.
    components.m_npr_shading = color;

    if (contour_count > 0)
    {
        std::size_t chosen = 0;
        if (contour_count > 1)
        {
            // Several contours are not layered: one is picked with equal probability, and the
            // samples of a pixel average them out. With 3 contours and s = 0.7, 2.1 truncates to
            // index 2. A single contour needs no random number.
            SamplingContext child = sampling_context.split(1, 1);
            const float s = child.next2<float, 1>()[0];
            chosen = truncate<std::size_t>(s * static_cast<float>(contour_count));
        }

        const Color4f contour =
            evaluate_npr_contour(
                sampling_context,
                shading_context,
                shading_point,
                closures,
                closures.get_nth_contour_closure_index(chosen));

        components.m_npr_contour = contour;

        const float a = contour.a;
        if (a != 0.0f)
        {
            // An ordinary "over" blend: shading 0.2 under contour 1.0 with alpha 0.25 gives 0.2 *
            // 0.75 + 1.0 * 0.25 = 0.4.
            for (std::size_t c = 0; c < 3; ++c)
                color[c] = color[c] * (1.0f - a) + contour[c] * a;
        }
    }

    // This replaces the lit beauty instead of adding to it. Lighting shows up only if the shader
    // group fed it into its closures.
    radiance.m_beauty[0] = color[0];
    radiance.m_beauty[1] = color[1];
    radiance.m_beauty[2] = color[2];
}

Color4f NPRSurfaceShaderHelper::evaluate_npr_contour(
    SamplingContext&            sampling_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    const CompositeNPRClosure&  closures,
    const std::size_t           closure_index)
{
    // The cast holds only for a contour closure, so the index must come from
    // get_nth_contour_closure_index().
    const auto& values = *static_cast<const NPRContourInputValues*>(closures.get_closure_input_values(closure_index));

    // Without differentials the point has no footprint to look around.
    const ShadingRay& ray = shading_point.get_ray();
    if (!ray.m_has_differentials)
        return Color4f(values.m_color[0], values.m_color[1], values.m_color[2], 0.0f);

    const Vector3d& p = shading_point.get_point();
    const Vector3d& dpdx = shading_point.get_dpdx();
    const Vector3d& dpdy = shading_point.get_dpdy();
    const Vector3d& shading_normal = shading_point.get_shading_basis().get_normal();

    const Vector3d& origin = ray.m_org;
    const Vector3d& d = ray.m_dir;

    // Probes share the origin, time and depth of the original ray, and only their direction
    // changes. The far limit is unbounded so that a probe can also reach surfaces well behind the
    // point.
    const ShadingRay probe_template(
        origin,
        d,
        ray.m_tmin,
        std::numeric_limits<double>::max(),
        ray.m_time,
        VisibilityFlags::ProbeRay,
        ray.m_depth);

    // The frame of the rings, across the ray.
    const Vector3d n = -d;
    const Vector3d t = normalize(ray.m_rx.m_dir - d);
    const Vector3d frame_a = normalize(cross(t, n));
    const Vector3d frame_b = cross(n, frame_a);

    const std::size_t quality = values.m_quality;
    // The differentials give the size of a pixel at the point, so the line width follows the
    // screen and not the scene's scale. With width 1 and both norms 0.01, the outer radius is
    // 0.04.
    const double outer_radius = values.m_width * 2.0f * static_cast<float>(norm(dpdx) + norm(dpdy));

    const bool test_occlusion = (values.m_features & NPRContourInputValues::OcclusionContours) != 0;
    const bool test_crease = (values.m_features & NPRContourInputValues::CreaseContours) != 0;

    std::size_t different = 0, total = 0;
    bool found = false;

    for (std::size_t i = 1; i <= quality; ++i)
    {
        const double radius = static_cast<double>(i) * outer_radius / static_cast<double>(quality);
        // The angular step shrinks as the ring grows, which keeps the sample spacing roughly even.
        // Quality 2 traces 8 probes on the first ring and 16 on the second, 24 in all. Quality 0
        // traces none and yields alpha 0.
        const double step = 45.0 / static_cast<double>(i);
        const std::size_t sample_count = static_cast<std::size_t>(360.0 / step);

        for (std::size_t j = 0; j < sample_count; ++j)
        {
            const double theta = deg_to_rad(static_cast<double>(j) * step);
            const double cos_theta = std::cos(theta);
            const double sin_theta = std::sin(theta);

            const Vector3d target = p + radius * cos_theta * frame_a + radius * sin_theta * frame_b;

            ShadingRay probe(probe_template);
            probe.m_dir = normalize(target - origin);

            ShadingPoint probe_point;
            shading_context.get_intersector().trace(probe, probe_point);

            ++total;
            if (!is_same_object(values.m_features, shading_point, probe_point))
                ++different;

            // On the last ring, the four axial samples look for depth steps and creases.
            if (i == quality && !found && different == 0 &&
                probe_point.hit_surface() &&
                (test_occlusion || test_crease) &&
                (std::abs(sin_theta) < 1.0e-10 || std::abs(std::abs(sin_theta) - 1.0) < 1.0e-10))
            {
                // Both distances are measured from the same origin, so they compare directly.
                if (test_occlusion &&
                    static_cast<float>(std::abs(shading_point.get_distance() - probe_point.get_distance())) > values.m_occlusion_threshold)
                    found = true;

                // The threshold is a cosine, so a smaller dot product means a sharper crease: at
                // 0.5, normals more than 60 degrees apart count.
                if (!found && test_crease &&
                    static_cast<float>(dot(shading_normal, probe_point.get_shading_basis().get_normal())) < values.m_cos_crease_threshold)
                    found = true;
            }
        }
    }

    float alpha = 0.0f;
    if (different > 0)
    {
        // The line is strongest where half the probes land elsewhere, that is, right on the edge,
        // and fades to either side. Of 24 probes, 12 different give full opacity, 6 give half, and
        // 24 give zero. This takes precedence over a depth step or crease found earlier.
        const float half = static_cast<float>(total) * 0.5f;
        alpha = (1.0f - std::abs(static_cast<float>(different) - half) / half) * values.m_opacity;
    }
    else if (found)
        alpha = values.m_opacity;

    return Color4f(values.m_color[0], values.m_color[1], values.m_color[2], alpha);
}

bool NPRSurfaceShaderHelper::is_same_object(
    const unsigned              features,
    const ShadingPoint&         a,
    const ShadingPoint&         b)
{
    // A probe that hits no surface counts as different only when object or material contours are
    // requested. Otherwise it would raise the count and suppress the depth and crease tests.
    if (!b.hit_surface())
        return (features & (NPRContourInputValues::ObjectContours | NPRContourInputValues::MaterialContours)) == 0;

    if ((features & NPRContourInputValues::ObjectContours) != 0)
    {
        // Both instances are compared by address, since one object instance can appear through
        // several assembly instances.
        if (&a.get_object_instance() != &b.get_object_instance() ||
            &a.get_assembly_instance() != &b.get_assembly_instance())
            return false;
    }

    if ((features & NPRContourInputValues::MaterialContours) != 0)
    {
        if (material_of(a) != material_of(b))
            return false;
    }

    return true;
}

}   // namespace renderer
