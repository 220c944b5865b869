#pragma once

#include "renderer/global/globallogger.h"
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace renderer
{

// The BSDF's inputs at the point: uniform inputs are read in place, others evaluated.
inline const void* evaluate_bsdf_inputs(
    const BSDF&             bsdf,
    const ShadingContext&   shading_context,
    const ShadingPoint&     point)
{
    const void* data = bsdf.get_uniform_inputs();
    return data != nullptr ? data : bsdf.evaluate_inputs(shading_context, point);
}

//
// The absorption, over that distance, by the medium that the ray travels in when the
// medium's material has a BSDF (glass): its inputs are evaluated at the point, which
// must be a surface hit. False, and the absorption untouched, when there is none.
//

inline bool compute_medium_absorption(
    const ShadingContext&   shading_context,
    const ShadingRay&       ray,
    const ShadingPoint&     point,
    const float             distance,
    DynamicSpectrum31f&     absorption)
{
    if (ray.m_medium_count == 0)
        return false;

    const Material::RenderData& medium_data = ray.m_media[0].m_material->get_render_data();
    if (medium_data.m_bsdf == nullptr)
        return false;

    if (medium_data.m_shader_group != nullptr)
        shading_context.execute_osl_shading(*medium_data.m_shader_group, point);

    const void* data = evaluate_bsdf_inputs(*medium_data.m_bsdf, shading_context, point);
    medium_data.m_bsdf->compute_absorption(data, distance, absorption);
    return true;
}

//
// The random walk shared by the lighting engines: from hit to hit, with alpha and
// medium bookkeeping, BSDF sampling, Russian roulette and bounce limits. What is
// accumulated along the way is the visitors' business; they are called at fixed
// points of every step. Adjoint is true for walks that start at lights.
//
// A tracer serves one walk of one rendering thread. Its few shading points are reused
// from step to step: a step reads at most the current point, the point it scatters
// from and the parent, and takes the next hit into a point that is none of them, so
// the points a walk touches stay in the first-level cache however long the path.
// Inside a volume the walk samples scattering distances segment by segment, from the
// ray's origin to the surface that bounds it. A BSSRDF moves the vertex to the point where
// its light entered and scatters from there with the BSDF that it hands back.
//

template <typename PathVisitor, typename VolumeVisitor, bool Adjoint>
class PathTracer
  : public foundation::NonCopyable
{
  public:
    // All-ones limits are unlimited; an all-ones rr_min_path_length disables
    // Russian roulette.
    PathTracer(
        PathVisitor&        path_visitor,
        VolumeVisitor&      volume_visitor,
        const std::size_t   rr_min_path_length,
        const std::size_t   max_bounces,
        const std::size_t   max_diffuse_bounces,
        const std::size_t   max_glossy_bounces,
        const std::size_t   max_specular_bounces,
        const std::size_t   max_volume_bounces,
        const bool          clamp_roughness,
        const std::size_t   max_iterations,
        const double        near_start = 0.0);

    // Walks one path from a hit the caller already has; returns its path length.
    std::size_t trace(
        SamplingContext&        sampling_context,
        const ShadingContext&   shading_context,
        const ShadingPoint&     shading_point);

    // Traces the ray first, avoiding the parent, then walks from what it hits.
    std::size_t trace(
        SamplingContext&        sampling_context,
        const ShadingContext&   shading_context,
        const ShadingRay&       ray,
        const ShadingPoint*     parent_shading_point);

    std::size_t get_diffuse_bounces() const     { return m_diffuse_bounces; }
    std::size_t get_glossy_bounces() const      { return m_glossy_bounces; }
    std::size_t get_specular_bounces() const    { return m_specular_bounces; }
    std::size_t get_iterations() const          { return m_iterations; }

  private:
    PathVisitor&            m_path_visitor;
    VolumeVisitor&          m_volume_visitor;
    const std::size_t       m_rr_min_path_length;
    const std::size_t       m_max_bounces;
    const std::size_t       m_max_diffuse_bounces;
    const std::size_t       m_max_glossy_bounces;
    const std::size_t       m_max_specular_bounces;
    const std::size_t       m_max_volume_bounces;
    const bool              m_clamp_roughness;
    const std::size_t       m_max_iterations;
    const double            m_near_start;

    std::size_t             m_diffuse_bounces;
    std::size_t             m_glossy_bounces;
    std::size_t             m_specular_bounces;
    std::size_t             m_volume_bounces;
    std::size_t             m_iterations;

    // The previous mode as the visitor's rules of what may follow what see it: that of
    // the last scattering that was neither a pass straight through an index-matched
    // interface nor drawn from a smooth lobe (specular before any). Those bend the path
    // no more than a specular bounce: a chain of them and of specular bounces from the
    // camera is no caustic, and past a glossy bounce they leave the path what that
    // bounce made it.
    ScatteringMode::Mode    m_rule_mode;

    ShadingPoint            m_shading_points[4];

    // A cleared point of the walk that is none of the points still read (null ones
    // are ignored); with at most three of them, one of the four is always free.
    ShadingPoint* new_shading_point(
        const ShadingPoint*     a = nullptr,
        const ShadingPoint*     b = nullptr,
        const ShadingPoint*     c = nullptr)
    {
        ShadingPoint* point = m_shading_points;
        while (point == a || point == b || point == c)
            ++point;
        point->clear();
        return point;
    }

    static float draw(SamplingContext& sampling_context)
    {
        sampling_context.split_in_place(1, 1);
        return sampling_context.next2<float, 1>()[0];
    }

    // Survives with probability min(0.99, largest throughput band) and compensates; the
    // ray is the one that reached the vertex. A walk from the camera carries radiance,
    // which refraction into a medium of index n scales by 1 / n^2 and leaving it scales
    // back up: the band is taken as it is once the path is back outside, so that paths
    // inside glass are not killed for a factor they lose again, only for the survivors
    // to leave with their weight multiplied by n^2 (the spikes of caustics seen through
    // glass).
    static bool russian_roulette(PathVertex& vertex, const ShadingRay& ray)
    {
        const float s = draw(vertex.m_sampling_context);
        float m = max_value(vertex.m_throughput);
        if (!Adjoint && ray.m_medium_count > 0)
            m *= ray.m_media[0].m_ior * ray.m_media[0].m_ior;
        const float p = m > 0.99f ? 0.99f : m;
        if (!(s < p))
            return false;
        vertex.m_throughput /= p;
        return true;
    }

    // The same ray started again at the hit, beyond the surface it skips.
    static ShadingRay make_continuation_ray(const ShadingPoint& point)
    {
        const ShadingRay& ray = point.get_ray();
        ShadingRay next(
            point.get_point(),
            ray.m_dir,
            0.0,
            std::numeric_limits<double>::max(),
            ray.m_time,
            ray.m_flags,
            ray.m_depth);

        if (ray.m_has_differentials)
        {
            const double t = point.get_distance();
            next.m_rx = ray.m_rx;
            next.m_ry = ray.m_ry;
            next.m_rx.m_org += t * next.m_rx.m_dir;
            next.m_ry.m_org += t * next.m_ry.m_dir;
            next.m_has_differentials = true;
        }

        return next;
    }

    // Sets the leading part of a ray that has no medium and no differentials yet. Set
    // in place: a ray built apart and copied in is read back across stores of other
    // widths, which the store buffer cannot forward.
    static void start_ray(
        ShadingRay&                     ray,
        const foundation::Vector3d&     org,
        const foundation::Vector3d&     dir,
        const ShadingRay::Time&         time,
        const VisibilityFlags::Type     flags,
        const ShadingRay::DepthType     depth)
    {
        ray.m_org = org;
        ray.m_dir = dir;
        ray.m_tmin = 0.0;
        ray.m_tmax = std::numeric_limits<double>::max();
        ray.m_time = time;
        ray.m_flags = flags;
        ray.m_depth = depth;
    }

    static foundation::Vector3d renormalize(foundation::Vector3d v)
    {
        for (int i = 0; i < 2; ++i)
            v *= (3.0 - foundation::square_norm(v)) * 0.5;
        return v;
    }

    static float sample_ior(
        SamplingContext&        sampling_context,
        const BSDF*             bsdf,
        const void*             bsdf_data)
    {
        return bsdf != nullptr ? bsdf->sample_ior(sampling_context, bsdf_data) : 1.0f;
    }

    // True when the walk may go on; false at the iteration limit.
    bool count_iteration(const bool always_warn = false)
    {
        const std::size_t i = m_iterations++;
        if (i != m_max_iterations)
            return true;

        if (always_warn || m_max_bounces < i)
        {
            LOG_WARNING(
                global_logger(),
                "reached hard iteration limit (%s), breaking path tracing loop.",
                foundation::pretty_uint(m_max_iterations).c_str());
        }

        return false;
    }

    // Walks the segments of a ray that starts inside a volume, scattering or passing
    // through each, until the ray reaches the surface that bounds the medium: that
    // surface then becomes the vertex's point. The origin is the vertex's point, which
    // scattered the ray or let it through. False when the walk ends inside.
    //
    // Lights are sampled for a segment from its origin: a scattering event in it takes
    // that origin for parent, so that emission found from there is weighted by the same
    // light density.
    bool march(
        SamplingContext&        sampling_context,
        const ShadingContext&   shading_context,
        PathVertex&             vertex,
        const Volume&           volume,
        const ShadingRay&       ray,
        const ShadingPoint&     origin,
        const bool              origin_scatters,
        ShadingPoint&           bound);
};


//
// PathTracer class implementation.
//

template <typename PathVisitor, typename VolumeVisitor, bool Adjoint>
PathTracer<PathVisitor, VolumeVisitor, Adjoint>::PathTracer(
    PathVisitor&        path_visitor,
    VolumeVisitor&      volume_visitor,
    const std::size_t   rr_min_path_length,
    const std::size_t   max_bounces,
    const std::size_t   max_diffuse_bounces,
    const std::size_t   max_glossy_bounces,
    const std::size_t   max_specular_bounces,
    const std::size_t   max_volume_bounces,
    const bool          clamp_roughness,
    const std::size_t   max_iterations,
    const double        near_start)
  : m_path_visitor(path_visitor)
  , m_volume_visitor(volume_visitor)
  , m_rr_min_path_length(rr_min_path_length)
  , m_max_bounces(max_bounces)
  , m_max_diffuse_bounces(max_diffuse_bounces)
  , m_max_glossy_bounces(max_glossy_bounces)
  , m_max_specular_bounces(max_specular_bounces)
  , m_max_volume_bounces(max_volume_bounces)
  , m_clamp_roughness(clamp_roughness)
  , m_max_iterations(max_iterations)
  , m_near_start(near_start)
  , m_diffuse_bounces(0)
  , m_glossy_bounces(0)
  , m_specular_bounces(0)
  , m_volume_bounces(0)
  , m_iterations(0)
  , m_rule_mode(ScatteringMode::Specular)
{
}

template <typename PathVisitor, typename VolumeVisitor, bool Adjoint>
std::size_t PathTracer<PathVisitor, VolumeVisitor, Adjoint>::trace(
    SamplingContext&        sampling_context,
    const ShadingContext&   shading_context,
    const ShadingRay&       ray,
    const ShadingPoint*     parent_shading_point)
{
    ShadingPoint* point = new_shading_point();
    shading_context.get_intersector().trace(ray, *point, parent_shading_point);
    return trace(sampling_context, shading_context, *point);
}

template <typename PathVisitor, typename VolumeVisitor, bool Adjoint>
std::size_t PathTracer<PathVisitor, VolumeVisitor, Adjoint>::trace(
    SamplingContext&        sampling_context,
    const ShadingContext&   shading_context,
    const ShadingPoint&     shading_point)
{
    using namespace foundation;

    if (shading_point.hit_surface() && m_near_start > shading_point.get_distance())
        return 1;

    PathVertex vertex(sampling_context);
    vertex.m_shading_point = &shading_point;

    bool albedo_recorded = false;
    Vector3d last_scattering_position(0.0);
    DynamicSpectrum31f segment_absorption;

    m_diffuse_bounces = 0;
    m_glossy_bounces = 0;
    m_specular_bounces = 0;
    m_volume_bounces = 0;
    m_iterations = 0;
    m_rule_mode = ScatteringMode::Specular;

    while (true)
    {
        // Inputs evaluated at the previous vertex are no longer needed.
        shading_context.get_arena().clear();

        if (!count_iteration())
            break;

        const ShadingPoint& point = *vertex.m_shading_point;
        const ShadingRay& ray = point.get_ray();

        if (ray.m_has_differentials)
        {
            vertex.m_outgoing =
                Dual<Vector3d>(
                    -ray.m_dir,
                    ray.m_dir - ray.m_rx.m_dir,
                    ray.m_dir - ray.m_ry.m_dir);
        }
        else vertex.m_outgoing = Dual<Vector3d>(-ray.m_dir);

        if (!point.hit_surface())
        {
            m_path_visitor.on_escape(vertex);
            break;
        }

        const Material* material = point.get_material();
        if (material == nullptr)
            break;

        const Material::RenderData& render_data = material->get_render_data();
        const ObjectInstance& object_instance = point.get_object_instance();

        // A medium of higher priority hides this surface.
        if (ray.m_medium_count > 0 &&
            ray.m_media[0].m_object_instance->get_medium_priority() > object_instance.get_medium_priority() &&
            render_data.m_bsdf != nullptr)
        {
            ShadingRay next_ray = make_continuation_ray(point);

            if (point.get_side() == ObjectInstance::FrontSide)
            {
                if (render_data.m_shader_group != nullptr)
                    shading_context.execute_osl_shading(*render_data.m_shader_group, point);
                const void* data = evaluate_bsdf_inputs(*render_data.m_bsdf, shading_context, point);
                const float ior = render_data.m_bsdf->sample_ior(sampling_context, data);
                next_ray.add_medium(ray, &object_instance, material, ior);
            }
            else next_ray.remove_medium(ray, &object_instance);

            ShadingPoint* next_point = new_shading_point(&point, vertex.m_parent_shading_point);
            shading_context.get_intersector().trace(next_ray, *next_point, &point);
            vertex.m_passed_distance += point.get_distance();
            vertex.m_shading_point = next_point;
            continue;
        }

        // The first hit's alpha is the sample renderer's business.
        if (vertex.m_path_length > 1)
        {
            float alpha = point.get_alpha()[0];

            if (render_data.m_shader_group != nullptr &&
                (render_data.m_shader_group->get_flags() & ShaderGroup::TransparentClosures) != 0)
            {
                Alpha transparency;
                shading_context.execute_osl_transparency(*render_data.m_shader_group, point, transparency);
                alpha *= transparency[0];
            }

            bool opaque;
            if (alpha >= 1.0f)
                opaque = true;
            else if (alpha <= 0.0f)
                opaque = false;
            else opaque = draw(sampling_context) < alpha;

            if (!opaque)
            {
                ShadingRay next_ray = make_continuation_ray(point);
                next_ray.copy_media_from(ray);
                ShadingPoint* next_point = new_shading_point(&point, vertex.m_parent_shading_point);
                shading_context.get_intersector().trace(next_ray, *next_point, &point);
                vertex.m_passed_distance += point.get_distance();
                vertex.m_shading_point = next_point;
                continue;
            }
        }

        // Evaluated before the point's own shading, which the visitors then see.
        vertex.m_segment_absorption =
            compute_medium_absorption(
                shading_context,
                ray,
                point,
                static_cast<float>(norm(point.get_point() - last_scattering_position)),
                segment_absorption)
                ? &segment_absorption
                : nullptr;

        if (render_data.m_shader_group != nullptr)
            shading_context.execute_osl_shading(*render_data.m_shader_group, point);

        vertex.m_edf = point.is_curve_primitive() ? nullptr : render_data.m_edf;
        vertex.m_bsdf = render_data.m_bsdf;
        vertex.m_bssrdf = render_data.m_bssrdf;

        // With both, one of them scatters, each with probability one half.
        if (vertex.m_bsdf != nullptr && vertex.m_bssrdf != nullptr)
        {
            if (draw(sampling_context) < 0.5f)
                vertex.m_bsdf = nullptr;
            else vertex.m_bssrdf = nullptr;
            vertex.m_throughput *= 2.0f;
        }

        vertex.m_bsdf_data =
            vertex.m_bsdf != nullptr
                ? evaluate_bsdf_inputs(*vertex.m_bsdf, shading_context, point)
                : nullptr;
        vertex.m_bssrdf_data =
            vertex.m_bssrdf != nullptr
                ? vertex.m_bssrdf->evaluate_inputs(shading_context, point)
                : nullptr;

        vertex.m_cos_on = dot(vertex.m_outgoing.get_value(), point.get_shading_normal());

        m_path_visitor.on_hit(vertex);

        if (vertex.m_path_length > m_rr_min_path_length && !russian_roulette(vertex, ray))
            break;

        if (vertex.m_path_length - 1 == m_max_bounces)
            break;

        if (m_diffuse_bounces >= m_max_diffuse_bounces)
            vertex.m_scattering_modes &= ~ScatteringMode::Diffuse;
        if (m_glossy_bounces >= m_max_glossy_bounces)
            vertex.m_scattering_modes &= ~ScatteringMode::Glossy;
        if (m_specular_bounces >= m_max_specular_bounces)
            vertex.m_scattering_modes &= ~ScatteringMode::Specular;
        if (m_volume_bounces >= m_max_volume_bounces)
            vertex.m_scattering_modes &= ~ScatteringMode::Volume;
        if (vertex.m_scattering_modes == ScatteringMode::None)
            break;

        BSDFSample sample(
            &point,
            Vector3f(point.get_geometric_normal()),
            to_float_basis(point.get_shading_basis()),
            to_float_dual(vertex.m_outgoing));

        // Light that leaves here entered at another point: the walk goes on from there,
        // with the BSDF and the direction that the BSSRDF chose.
        const ShadingPoint* scattering_point = &point;
        if (vertex.m_bssrdf != nullptr)
        {
            BSSRDFSample bssrdf_sample(vertex.m_scattering_modes);
            if (!vertex.m_bssrdf->sample(
                    shading_context,
                    sampling_context,
                    vertex.m_bssrdf_data,
                    point,
                    Vector3f(vertex.m_outgoing.get_value()),
                    bssrdf_sample,
                    sample))
                break;

            vertex.m_throughput *= bssrdf_sample.m_value;
            vertex.m_throughput /= bssrdf_sample.m_probability;

            // The entry point takes a shading point of its own and counts as an
            // iteration.
            if (!count_iteration())
                break;
            ShadingPoint* incoming_point = new_shading_point(&point, vertex.m_parent_shading_point);
            *incoming_point = bssrdf_sample.m_incoming_point;
            sample.m_shading_point = incoming_point;
            scattering_point = incoming_point;

            vertex.m_shading_point = incoming_point;
            vertex.m_bsdf = bssrdf_sample.m_brdf;
            vertex.m_bsdf_data = bssrdf_sample.m_brdf_data;
        }

        const ShadingPoint& scatter_point = *scattering_point;
        const ShadingPoint* next_parent = &scatter_point;
        ShadingRay next_ray;

        if (vertex.m_bsdf == nullptr)
        {
            // A surface that only bounds a volume lets the ray go on: it is no vertex
            // of the path.
            if (render_data.m_volume == nullptr)
                break;

            start_ray(next_ray, point.get_point(), ray.m_dir, ray.m_time, ray.m_flags, ray.m_depth);
            next_parent = vertex.m_parent_shading_point;
            vertex.m_passed_distance += point.get_distance();
        }
        else
        {
            vertex.m_passed_distance = 0.0;

            vertex.m_bsdf_sample = vertex.m_bssrdf == nullptr ? &sample : nullptr;
            m_path_visitor.on_bsdf_vertex(vertex);
            vertex.m_bsdf_sample = nullptr;
            if (vertex.m_scattering_modes == ScatteringMode::None)
                break;

            if (vertex.m_bssrdf != nullptr)
            {
                // Drawn by the BSSRDF, under the modes allowed before the visitor ran.
                if ((sample.m_mode & vertex.m_scattering_modes) == 0)
                    break;
            }
            else
            {
                vertex.m_bsdf->sample(
                    sampling_context,
                    vertex.m_bsdf_data,
                    Adjoint,
                    true,
                    vertex.m_scattering_modes,
                    sample);
            }

            if (sample.m_mode == ScatteringMode::Diffuse && !albedo_recorded && vertex.m_bssrdf == nullptr)
            {
                albedo_recorded = true;
                m_path_visitor.on_first_diffuse_scatter(vertex, sample.m_aov_components.m_albedo);
            }

            if (sample.m_mode == ScatteringMode::None)
                break;

            // A Dirac sample that carries the ray on unbent (an index-matched interface)
            // bends nothing and is judged as following a specular step.
            const bool passes_straight =
                sample.m_probability == BSDF::DiracDelta &&
                sample.m_incoming.get_value() == -sample.m_outgoing.get_value();
            if (!m_path_visitor.admits_scattering(passes_straight ? ScatteringMode::Specular : m_rule_mode, sample.m_mode))
                break;
            if (!passes_straight && !sample.m_smooth)
                m_rule_mode = sample.m_mode;

            vertex.m_prev_mode = sample.m_mode;
            vertex.m_prev_prob = sample.m_probability;
            if (vertex.m_path_length == 1)
                vertex.m_aov_mode = sample.m_mode;

            // Only the beauty carries on along the path, over the probability unless
            // the scattering is a Dirac delta; the sample keeps its value.
            multiply_by_product(
                vertex.m_throughput,
                sample.m_value.m_beauty,
                sample.m_probability != BSDF::DiracDelta ? 1.0f / sample.m_probability : 1.0f);
            ++vertex.m_path_length;

            if (sample.m_mode & ScatteringMode::Diffuse)
                ++m_diffuse_bounces;
            if (sample.m_mode & ScatteringMode::Glossy)
                ++m_glossy_bounces;
            if (sample.m_mode & ScatteringMode::Specular)
                ++m_specular_bounces;

            const Vector3d incoming = renormalize(Vector3d(sample.m_incoming.get_value()));

            start_ray(
                next_ray,
                scatter_point.get_biased_point(incoming),
                incoming,
                ray.m_time,
                sample.m_mode == ScatteringMode::Specular ? VisibilityFlags::SpecularRay :
                sample.m_mode == ScatteringMode::Glossy ? VisibilityFlags::GlossyRay :
                VisibilityFlags::DiffuseRay,
                static_cast<ShadingRay::DepthType>(ray.m_depth + 1));

            next_ray.m_min_roughness =
                m_clamp_roughness && vertex.m_bssrdf == nullptr ? sample.m_min_roughness : 0.0f;

            if (sample.m_incoming.has_derivatives())
            {
                next_ray.m_rx.m_org = next_ray.m_org + scatter_point.get_dpdx();
                next_ray.m_ry.m_org = next_ray.m_org + scatter_point.get_dpdy();
                next_ray.m_rx.m_dir = next_ray.m_dir + Vector3d(sample.m_incoming.get_dx());
                next_ray.m_ry.m_dir = next_ray.m_dir + Vector3d(sample.m_incoming.get_dy());
                next_ray.m_has_differentials = true;
            }
        }

        // A ray that crosses the surface enters or leaves its medium.
        const Vector3d& ng = point.get_geometric_normal();
        if (vertex.m_bssrdf != nullptr)
            next_ray.copy_media_from(ray);
        else if (dot(vertex.m_outgoing.get_value(), ng) * dot(next_ray.m_dir, ng) < 0.0)
        {
            if (point.get_side() == ObjectInstance::FrontSide)
            {
                next_ray.add_medium(
                    ray,
                    &object_instance,
                    material,
                    sample_ior(sampling_context, vertex.m_bsdf, vertex.m_bsdf_data));
            }
            else next_ray.remove_medium(ray, &object_instance);
        }
        else next_ray.copy_media_from(ray);

        // The walk takes in the absorption of the segment ending here once it leaves.
        if (vertex.m_segment_absorption != nullptr)
        {
            vertex.m_throughput *= *vertex.m_segment_absorption;
            vertex.m_segment_absorption = nullptr;
        }

        last_scattering_position = scatter_point.get_point();

        const ShadingRay::Medium* next_medium = next_ray.get_current_medium();
        const Volume* volume = next_medium != nullptr ? next_medium->get_volume() : nullptr;

        // Taken only by a step that goes on, so that a walk's last step takes none.
        ShadingPoint* next_point = new_shading_point(&point, &scatter_point, vertex.m_parent_shading_point);
        if (volume == nullptr)
        {
            shading_context.get_intersector().trace(next_ray, *next_point, &scatter_point);
            vertex.m_parent_shading_point = next_parent;
            vertex.m_shading_point = next_point;
        }
        else if (!march(sampling_context, shading_context, vertex, *volume, next_ray, scatter_point, next_parent == &scatter_point, *next_point))
            break;
    }

    return vertex.m_path_length;
}

template <typename PathVisitor, typename VolumeVisitor, bool Adjoint>
bool PathTracer<PathVisitor, VolumeVisitor, Adjoint>::march(
    SamplingContext&        sampling_context,
    const ShadingContext&   shading_context,
    PathVertex&             vertex,
    const Volume&           volume,
    const ShadingRay&       ray,
    const ShadingPoint&     origin,
    const bool              origin_scatters,
    ShadingPoint&           bound)
{
    using namespace foundation;

    if (vertex.m_path_length > m_rr_min_path_length && !russian_roulette(vertex, ray))
        return false;
    if (vertex.m_scattering_modes == ScatteringMode::None)
        return false;

    if (origin_scatters)
        vertex.m_parent_shading_point = &origin;

    shading_context.get_intersector().trace(ray, bound, &origin);
    shading_context.get_arena().clear();
    if (!count_iteration(true))
        return false;

    const std::size_t band_count = DynamicSpectrum31f::size();
    const float MinExtinction = 1.0e-6f;

    while (true)
    {
        // The ray of the bound runs from the segment's origin to the bounding hit.
        const ShadingRay& segment = bound.get_ray();

        if (vertex.m_path_length > m_rr_min_path_length && !russian_roulette(vertex, segment))
            return false;

        if (m_volume_bounces >= m_max_volume_bounces)
            vertex.m_scattering_modes &= ~ScatteringMode::Volume;

        void* data = volume.evaluate_inputs(shading_context, segment);
        volume.prepare_inputs(shading_context.get_arena(), segment, data);
        vertex.m_volume_data = data;

        m_volume_visitor.on_volume_segment(vertex, volume, segment, data);

        DynamicSpectrum31f transmission;

        if ((vertex.m_scattering_modes & ScatteringMode::Volume) == 0)
        {
            volume.evaluate_transmission(data, segment, transmission);
            vertex.m_throughput *= transmission;
            vertex.m_shading_point = &bound;
            return true;
        }

        // A distance by the extinction of one band, chosen uniformly.
        const DynamicSpectrum31f& extinction = volume.extinction_coefficient(data, segment);
        const std::size_t k = std::min(truncate<std::size_t>(draw(sampling_context) * static_cast<float>(band_count)), band_count - 1);

        bool scatters = false;
        float t = 0.0f;
        if (!(extinction[k] < MinExtinction))
        {
            t = -std::log(1.0f - draw(sampling_context)) / extinction[k];
            scatters = !(t > bound.get_distance());
        }

        if (!scatters)
        {
            // The probability of getting through, over the choice of band, is the
            // band mean of the transmission.
            volume.evaluate_transmission(data, segment, transmission);
            const float mean = average_value(transmission);
            if (!(mean > 0.0f))
                return false;
            transmission *= 1.0f / mean;
            vertex.m_throughput *= transmission;
            vertex.m_shading_point = &bound;
            return true;
        }

        ShadingPoint* scattering_point = new_shading_point(&bound, vertex.m_shading_point, vertex.m_parent_shading_point);
        shading_context.get_intersector().make_volume_shading_point(*scattering_point, segment, t);

        m_volume_visitor.on_volume_scatter(vertex);
        if (vertex.m_scattering_modes == ScatteringMode::None)
            return false;

        // One-sample power heuristic over the bands that may have drawn t. Any
        // positive sum is kept, so that thin media lose no distant scattering.
        float sum = 0.0f;
        for (std::size_t i = 0; i < band_count; ++i)
        {
            if (extinction[i] > MinExtinction)
            {
                const float p = extinction[i] * std::exp(-extinction[i] * t);
                sum += p * p;
            }
        }
        if (!(sum > 0.0f))
            return false;

        const float pk = extinction[k] * std::exp(-extinction[k] * t);
        volume.evaluate_transmission(data, segment, t, transmission);
        transmission *= volume.scattering_coefficient(data, segment);
        transmission *= static_cast<float>(band_count) * pk / sum;
        vertex.m_throughput *= transmission;

        Vector3f incoming;
        const float probability = volume.sample(sampling_context, data, segment, t, incoming);

        vertex.m_prev_mode = ScatteringMode::Volume;
        vertex.m_prev_prob = probability;
        m_rule_mode = ScatteringMode::Volume;
        if (vertex.m_path_length == 1)
            vertex.m_aov_mode = ScatteringMode::Volume;
        ++m_volume_bounces;
        ++vertex.m_path_length;

        ShadingRay next_ray(
            segment.m_org + static_cast<double>(t) * segment.m_dir,
            renormalize(Vector3d(incoming)),
            0.0,
            std::numeric_limits<double>::max(),
            segment.m_time,
            segment.m_flags,
            static_cast<ShadingRay::DepthType>(segment.m_depth + 1));
        next_ray.copy_media_from(segment);

        vertex.m_parent_shading_point = vertex.m_shading_point;
        vertex.m_shading_point = scattering_point;
        vertex.m_passed_distance = 0.0;

        bound.clear();
        shading_context.get_intersector().trace(next_ray, bound);
        shading_context.get_arena().clear();
        if (!count_iteration(true))
            return false;
    }
}

}   // namespace renderer
