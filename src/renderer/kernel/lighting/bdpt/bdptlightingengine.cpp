#include "renderer/kernel/lighting/bdpt/bdptlightingengine.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/forwardlightsampler.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramsmetadata.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const std::size_t Unlimited = std::numeric_limits<std::size_t>::max();
    const int DefaultMaxBounces = 8;
    const float RcpPi = 0.31830987f;

    //
    // One vertex of a sub-path. The shading point is a copy, so that the BSDF inputs
    // can be evaluated again once both walks are over: the walks rewind the thread's
    // arena at every step.
    //

    struct BDPTVertex
    {
        Vector3d            m_position;
        Vector3d            m_normal;           // geometric, toward the side the sub-path arrived from
        DynamicSpectrum31f  m_beta;
        const BSDF*         m_bsdf;
        const void*         m_bsdf_data;
        Vector3d            m_to_previous;
        Basis3f             m_shading_basis;
        DynamicSpectrum31f  m_emitted;
        ShadingPoint        m_shading_point;
        bool                m_on_emitter;
        bool                m_is_delta;         // its sub-path left it by specular scattering
        bool                m_leaves_through;   // its sub-path left it through its surface
    };

    // Records the hits of a walk as vertices. A surface that neither scatters nor emits
    // only bounds a medium: the walk goes straight through it, and so do the joins, whose
    // shadow rays take the medium's transmission.
    class RecordingVisitor
    {
      public:
        RecordingVisitor(
            const ShadingContext&       shading_context,
            const DynamicSpectrum31f&   initial_beta,
            std::vector<BDPTVertex>&    vertices)
          : m_shading_context(shading_context)
          , m_initial_beta(initial_beta)
          , m_vertices(vertices)
        {
        }

        void on_hit(PathVertex& vertex)
        {
            if (vertex.m_bsdf == nullptr && vertex.m_bssrdf == nullptr && vertex.m_edf == nullptr)
                return;

            const ShadingPoint& point = *vertex.m_shading_point;

            // The walk's first hit was not reached by scattering.
            if (vertex.m_path_length > 1 && vertex.m_prev_mode == ScatteringMode::Specular)
                m_vertices.back().m_is_delta = true;

            // The previous vertex's normal faces the side the walk reached it from.
            if (!m_vertices.empty())
            {
                BDPTVertex& previous = m_vertices.back();
                previous.m_leaves_through = dot(previous.m_normal, point.get_point() - previous.m_position) < 0.0;
            }

            m_vertices.emplace_back();
            BDPTVertex& v = m_vertices.back();
            v.m_position = point.get_point();
            v.m_normal = point.get_geometric_normal();
            v.m_beta = vertex.m_throughput;
            v.m_beta *= m_initial_beta;
            if (vertex.m_segment_absorption != nullptr)
                v.m_beta *= *vertex.m_segment_absorption;
            v.m_bsdf = vertex.m_bsdf;
            v.m_bsdf_data = nullptr;
            v.m_to_previous = normalize(vertex.m_outgoing.get_value());
            v.m_shading_basis = to_float_basis(point.get_shading_basis());
            v.m_shading_point = point;
            v.m_on_emitter = vertex.m_edf != nullptr;
            v.m_is_delta = false;
            v.m_leaves_through = false;
            if (v.m_on_emitter)
                vertex.compute_emitted_radiance(m_shading_context, v.m_emitted);
            else v.m_emitted.set(0.0f);
        }

        void on_bsdf_vertex(PathVertex&) {}
        bool admits_scattering(ScatteringMode::Mode, ScatteringMode::Mode) { return true; }
        void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) {}
        void on_escape(PathVertex&) {}

      private:
        const ShadingContext&       m_shading_context;
        const DynamicSpectrum31f&   m_initial_beta;
        std::vector<BDPTVertex>&    m_vertices;
    };

    struct NullVolumeVisitor
    {
        void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
        void on_volume_scatter(PathVertex&) {}
    };

    // Media only attenuate: the engine gathers no in-scattered light, so the walks
    // never scatter in them (a scattering vertex would not be recorded, and the joins
    // would take the path for a straight one).
    const std::size_t MaxVolumeBounces = 0;

    using RecordingTracer = PathTracer<RecordingVisitor, NullVolumeVisitor, false>;
    using AdjointRecordingTracer = PathTracer<RecordingVisitor, NullVolumeVisitor, true>;

    Vector3f to_float(const Vector3d& v)
    {
        return Vector3f(v);
    }

    class BDPTLightingEngine
      : public ILightingEngine
    {
      public:
        BDPTLightingEngine(
            const Project&              project,
            const ForwardLightSampler&  light_sampler,
            const std::size_t           max_bounces)
          : m_max_bounces(max_bounces)
          , m_light_sampler(light_sampler)
          , m_shutter_open(0.0f)
          , m_shutter_close(0.0f)
          , m_path_count(0)
        {
            const Camera* camera = project.get_scene()->get_active_camera();
            if (camera != nullptr)
            {
                m_shutter_open = camera->get_shutter_open_begin_time();
                m_shutter_close = camera->get_shutter_close_end_time();
            }

            // Reserved once, so that a call allocates nothing.
            m_light_vertices.reserve(max_bounces + 3);
            m_camera_vertices.reserve(max_bounces + 2);
            m_path.reserve(2 * max_bounces + 5);
            m_forward_pdf.reserve(2 * max_bounces + 5);
            m_reverse_pdf.reserve(2 * max_bounces + 5);
        }

        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
        }

        void compute_lighting(
            SamplingContext&        sampling_context,
            const PixelContext&     pixel_context,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point,
            ShadingComponents&      radiance,
            AOVComponents&          components) override
        {
            m_light_vertices.clear();
            m_camera_vertices.clear();

            LightSample light_sample;
            ShadingPoint emitter_point;
            const EDF* emitter_edf = nullptr;

            trace_light_sub_path(sampling_context, shading_context, light_sample, emitter_point, emitter_edf);
            trace_camera_sub_path(sampling_context, shading_context, shading_point);

            ++m_path_count;
            if (m_camera_vertices.empty())
                return;

            // The walks are over: evaluate the inputs of every vertex again, to hold
            // until the joins are done.
            shading_context.get_arena().clear();
            for (BDPTVertex& v : m_light_vertices)
                evaluate_bsdf_inputs(shading_context, v);
            for (BDPTVertex& v : m_camera_vertices)
                evaluate_bsdf_inputs(shading_context, v);

            const void* emitter_edf_data = nullptr;
            if (emitter_edf != nullptr)
            {
                const Material::RenderData& render_data = light_sample.m_shape->get_material()->get_render_data();
                emitter_edf_data = shading_context.evaluate_edf_inputs(*emitter_edf, render_data.m_shader_group, emitter_point);
            }

            const std::size_t light_count = m_light_vertices.size();
            const std::size_t camera_count = m_camera_vertices.size();
            const std::size_t max_length = m_max_bounces == Unlimited ? Unlimited : m_max_bounces + 3;

            for (std::size_t s = 0; s <= light_count; ++s)
            {
                for (std::size_t t = 2; t <= camera_count + 1; ++t)
                {
                    if (s + t > max_length)
                        break;

                    DynamicSpectrum31f contribution;
                    if (!join(shading_context, s, t, light_sample, emitter_edf, emitter_edf_data, contribution))
                        continue;

                    const double weight = compute_mis_weight(s, t);
                    if (weight > 0.0)
                    {
                        contribution *= static_cast<float>(weight);
                        radiance.m_beauty += contribution;
                    }
                }
            }
        }

        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("path count", m_path_count);

            StatisticsVector vec;
            vec.insert("bdpt statistics", stats);
            return vec;
        }

      private:
        const std::size_t           m_max_bounces;
        const ForwardLightSampler&  m_light_sampler;
        float                       m_shutter_open;
        float                       m_shutter_close;
        std::uint64_t               m_path_count;

        std::vector<BDPTVertex>     m_light_vertices;
        std::vector<BDPTVertex>     m_camera_vertices;

        // The joined path being weighed, x_0 (light end) to x_{n-2} (first camera hit),
        // with the area density of each vertex sampled from either side.
        std::vector<const BDPTVertex*>  m_path;
        std::vector<double>             m_forward_pdf;
        std::vector<double>             m_reverse_pdf;

        std::size_t walk_limit() const
        {
            return m_max_bounces == Unlimited ? Unlimited : m_max_bounces + 1;
        }

        void trace_light_sub_path(
            SamplingContext&        sampling_context,
            const ShadingContext&   shading_context,
            LightSample&            light_sample,
            ShadingPoint&           emitter_point,
            const EDF*&             emitter_edf)
        {
            sampling_context.split_in_place(4, 1);
            const Vector4f s = sampling_context.next2<float, 4>();
            const ShadingRay::Time time = ShadingRay::Time::create_with_normalized_time(s[0], m_shutter_open, m_shutter_close);

            // A scene lit by nothing, or by its environment alone, has no light to start from.
            if (!m_light_sampler.has_lights())
                return;

            m_light_sampler.sample(time, Vector3f(s[1], s[2], s[3]), light_sample);
            if (light_sample.m_shape == nullptr)
                return;

            const Material* material = light_sample.m_shape->get_material();
            const Material::RenderData& render_data = material->get_render_data();
            const EDF* edf = render_data.m_edf;
            if (edf == nullptr)
                return;

            if (dot(light_sample.m_geometric_normal, light_sample.m_shading_normal) < 0.0)
                light_sample.m_geometric_normal = -light_sample.m_geometric_normal;

            light_sample.m_shape->make_shading_point(
                emitter_point,
                light_sample.m_point,
                light_sample.m_shading_normal,
                light_sample.m_param_coords,
                shading_context.get_intersector());

            const void* edf_data = shading_context.evaluate_edf_inputs(*edf, render_data.m_shader_group, emitter_point);

            sampling_context.split_in_place(2, 1);
            const Vector2f e = sampling_context.next2<float, 2>();

            Vector3f emission_direction;
            DynamicSpectrum31f emitted;
            float emission_prob;
            edf->sample(
                sampling_context,
                edf_data,
                to_float(light_sample.m_geometric_normal),
                Basis3f(to_float(light_sample.m_shading_normal)),
                e,
                emission_direction,
                emitted,
                emission_prob);

            if (emission_prob <= 0.0f || light_sample.m_probability <= 0.0f)
                return;

            emitter_edf = edf;

            m_light_vertices.emplace_back();
            BDPTVertex& v0 = m_light_vertices.back();
            v0.m_position = light_sample.m_point;
            v0.m_normal = light_sample.m_geometric_normal;
            v0.m_beta = emitted;
            v0.m_beta /= light_sample.m_probability;
            v0.m_bsdf = nullptr;
            v0.m_bsdf_data = nullptr;
            v0.m_to_previous = light_sample.m_shading_normal;
            v0.m_shading_basis = Basis3f(to_float(light_sample.m_shading_normal));
            v0.m_emitted.set(0.0f);
            v0.m_shading_point = emitter_point;
            v0.m_on_emitter = true;
            v0.m_is_delta = false;
            v0.m_leaves_through = false;

            const Vector3d direction(emission_direction);
            DynamicSpectrum31f initial_beta = v0.m_beta;
            initial_beta *= static_cast<float>(dot(light_sample.m_shading_normal, direction) / emission_prob);

            sampling_context.split_in_place(1, 1);
            const float u = sampling_context.next2<float, 1>()[0];
            const ShadingRay light_ray(
                light_sample.m_point,
                direction,
                0.0,
                std::numeric_limits<double>::max(),
                ShadingRay::Time::create_with_normalized_time(u, m_shutter_open, m_shutter_close),
                VisibilityFlags::LightRay,
                0);

            ShadingPoint parent;
            light_sample.m_shape->make_shading_point(
                parent,
                light_sample.m_point,
                direction,
                light_sample.m_param_coords,
                shading_context.get_intersector());

            RecordingVisitor visitor(shading_context, initial_beta, m_light_vertices);
            NullVolumeVisitor volume_visitor;
            AdjointRecordingTracer tracer(
                visitor,
                volume_visitor,
                Unlimited,
                walk_limit(),
                Unlimited,
                Unlimited,
                Unlimited,
                MaxVolumeBounces,
                false,
                shading_context.get_max_iterations());
            tracer.trace(sampling_context, shading_context, light_ray, &parent);
        }

        void trace_camera_sub_path(
            SamplingContext&        sampling_context,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point)
        {
            DynamicSpectrum31f initial_beta;
            initial_beta.set(1.0f);

            RecordingVisitor visitor(shading_context, initial_beta, m_camera_vertices);
            NullVolumeVisitor volume_visitor;
            RecordingTracer tracer(
                visitor,
                volume_visitor,
                Unlimited,
                walk_limit(),
                Unlimited,
                Unlimited,
                Unlimited,
                MaxVolumeBounces,
                false,
                shading_context.get_max_iterations());
            tracer.trace(sampling_context, shading_context, shading_point);
        }

        static void evaluate_bsdf_inputs(const ShadingContext& shading_context, BDPTVertex& v)
        {
            if (v.m_bsdf == nullptr)
                return;

            const Material::RenderData& render_data = v.m_shading_point.get_material()->get_render_data();
            if (render_data.m_shader_group != nullptr)
                shading_context.execute_osl_shading(*render_data.m_shader_group, v.m_shading_point);
            v.m_bsdf_data = v.m_bsdf->evaluate_inputs(shading_context, v.m_shading_point);
        }

        // The BSDF value at v for light arriving from `incoming` and leaving along
        // `outgoing`, times the cosine factor; radiance flows this way on camera
        // sub-paths and importance on light sub-paths (adjoint). The factor is that of
        // the walks: with shading normals, light arriving at a camera vertex counts by
        // its cosine to the shading normal, and the adjoint form makes a light vertex
        // carry what a camera vertex would, as the light sub-path's own bounces do.
        static bool evaluate_bsdf(
            const BDPTVertex&   v,
            const bool          adjoint,
            const Vector3d&     outgoing,
            const Vector3d&     incoming,
            DynamicSpectrum31f& value)
        {
            if (v.m_bsdf == nullptr || v.m_bsdf_data == nullptr)
                return false;

            DirectShadingComponents components;
            const float pdf =
                v.m_bsdf->evaluate(
                    v.m_bsdf_data,
                    adjoint,
                    true,
                    to_float(v.m_normal),
                    v.m_shading_basis,
                    to_float(outgoing),
                    to_float(incoming),
                    ScatteringMode::All,
                    components);
            if (pdf == 0.0f)
                return false;

            value = components.m_beauty;
            return true;
        }

        // Transmission over the squared distance between the camera-side vertex a and
        // the light-side vertex b, and the cosine at b; false when the segment leaves b
        // through its surface or is blocked. The cosines of scattering vertices are in
        // their BSDF values. The segment may leave a through its surface: a's BSDF
        // decides, as it does for the camera sub-path's bounces. It reaches b from the
        // side that b's sub-path came from, through the glass that that sub-path was in.
        static bool geometry_term(
            const ShadingContext&   shading_context,
            const BDPTVertex&       a,
            const BDPTVertex&       b,
            DynamicSpectrum31f&     g,
            double&                 cos_b)
        {
            const Vector3d d = b.m_position - a.m_position;
            const double d2 = square_norm(d);
            if (d2 == 0.0)
                return false;

            const Vector3d w = d / std::sqrt(d2);
            cos_b = -dot(b.m_normal, w);
            if (cos_b <= 0.0)
                return false;

            shading_context.get_tracer().trace_between_simple(
                shading_context,
                a.m_shading_point,
                b.m_position,
                VisibilityFlags::ShadowRay,
                g);
            if (is_zero(g))
                return false;

            DynamicSpectrum31f absorption;
            if (compute_medium_absorption(
                    shading_context,
                    b.m_shading_point.get_ray(),
                    b.m_shading_point,
                    static_cast<float>(std::sqrt(d2)),
                    absorption))
                g *= absorption;

            g *= static_cast<float>(1.0 / d2);
            return true;
        }

        // The unweighted contribution of the path made of s light and t camera-side
        // vertices; false when it is zero.
        bool join(
            const ShadingContext&   shading_context,
            const std::size_t       s,
            const std::size_t       t,
            const LightSample&      light_sample,
            const EDF*              emitter_edf,
            const void*             emitter_edf_data,
            DynamicSpectrum31f&     contribution) const
        {
            const BDPTVertex& y = m_camera_vertices[t - 2];

            if (s == 0)
            {
                if (!y.m_on_emitter)
                    return false;
                contribution = y.m_beta;
                contribution *= y.m_emitted;
                return !is_zero(contribution);
            }

            const BDPTVertex& z = m_light_vertices[s - 1];
            const Vector3d to_z = normalize(z.m_position - y.m_position);

            DynamicSpectrum31f f_y;
            if (!evaluate_bsdf(y, false, y.m_to_previous, to_z, f_y))
                return false;

            DynamicSpectrum31f g;
            double cos_z;
            if (!geometry_term(shading_context, y, z, g, cos_z))
                return false;

            contribution = y.m_beta;
            contribution *= f_y;
            contribution *= g;

            if (s == 1)
            {
                // The emitter's radiance toward y times its cosine, over the light
                // sample's density.
                DynamicSpectrum31f emitted;
                emitter_edf->evaluate(
                    emitter_edf_data,
                    to_float(light_sample.m_geometric_normal),
                    z.m_shading_basis,
                    to_float(-to_z),
                    emitted);
                emitted *= static_cast<float>(cos_z) / light_sample.m_probability;
                contribution *= emitted;
            }
            else
            {
                DynamicSpectrum31f f_z;
                if (!evaluate_bsdf(z, true, z.m_to_previous, -to_z, f_z))
                    return false;
                contribution *= f_z;
                contribution *= z.m_beta;
            }

            return !is_zero(contribution);
        }

        // The area density of `to`, sampled at `from` coming from `before` (null at
        // the light: emission).
        double area_density(
            const BDPTVertex*   before,
            const BDPTVertex&   from,
            const BDPTVertex&   to,
            const bool          adjoint) const
        {
            const Vector3d d = to.m_position - from.m_position;
            const double d2 = square_norm(d);
            if (d2 == 0.0)
                return 0.0;

            const Vector3d w = d / std::sqrt(d2);
            const double cos_to = std::abs(dot(to.m_normal, w));

            double pdf;
            if (before == nullptr)
            {
                // Emission, taken as diffuse.
                const double cos_from = dot(from.m_normal, w);
                pdf = cos_from > 0.0 ? cos_from * RcpPi : 0.0;
            }
            else
            {
                if (from.m_bsdf == nullptr || from.m_bsdf_data == nullptr)
                    return 0.0;

                pdf =
                    from.m_bsdf->evaluate_pdf(
                        from.m_bsdf_data,
                        adjoint,
                        to_float(from.m_normal),
                        from.m_shading_basis,
                        to_float(normalize(before->m_position - from.m_position)),
                        to_float(w),
                        ScatteringMode::All);
            }

            return pdf * cos_to / d2;
        }

        // The balance heuristic weight of the strategy (s, t) among the strategies with
        // at least two camera-side vertices that make the same path. A vertex that the
        // path crosses by specular scattering can be sampled from one side only, by a
        // Dirac density that every strategy able to make the path shares: it counts as 1,
        // and the strategies that would join the sub-paths there are impossible.
        double compute_mis_weight(const std::size_t s, const std::size_t t)
        {
            const std::size_t n = s + t;
            const std::size_t m = n - 1;    // stored vertices, the eye excluded

            m_path.clear();
            for (std::size_t i = 0; i < s; ++i)
                m_path.push_back(&m_light_vertices[i]);
            for (std::size_t i = 0; i < t - 1; ++i)
                m_path.push_back(&m_camera_vertices[t - 2 - i]);

            // The join's ends leave the path by the join, whatever their sub-paths did.
            const auto is_delta = [&](const std::size_t i)
            {
                return m_path[i]->m_is_delta && i + 1 != s && i != s;
            };

            // Where a vertex's neighbours on the path lie on either side of its surface,
            // the path's value is that of the side facing the eye, in whose frame the
            // camera sub-path scatters; the light sub-path would scatter in the frame
            // of the side the light came from, and is never joined through a surface.
            // Only the strategies that reach the first such vertex from the camera side
            // make the path. Away from the join, a vertex's sub-path tells; the join
            // may pass through the surface at its camera end only.
            const auto crosses = [&](const std::size_t k)
            {
                if (k + 1 == s)
                    return false;
                if (k == s)
                    return dot(m_path[k]->m_normal, m_path[k - 1]->m_position - m_path[k]->m_position) < 0.0;
                return m_path[k]->m_leaves_through;
            };

            std::size_t last_strategy = m - 1;
            for (std::size_t k = 1; k + 1 < m; ++k)
            {
                if (crosses(k))
                {
                    last_strategy = k;
                    break;
                }
            }

            if (s > last_strategy)
                return 0.0;

            // Densities from the light side: forward[i] is that of x_i.
            m_forward_pdf.assign(m, 0.0);
            m_forward_pdf[0] =
                m_path[0]->m_on_emitter ? m_light_sampler.evaluate_pdf(m_path[0]->m_shading_point) : 0.0;
            if (m > 1)
                m_forward_pdf[1] = area_density(nullptr, *m_path[0], *m_path[1], true);
            for (std::size_t i = 2; i < m; ++i)
                m_forward_pdf[i] = is_delta(i - 1) ? 1.0 : area_density(m_path[i - 2], *m_path[i - 1], *m_path[i], true);

            // Densities from the camera side: reverse[i] is that of x_i, for i <= m - 2.
            m_reverse_pdf.assign(m, 0.0);
            for (std::size_t i = 0; i + 1 < m; ++i)
            {
                const BDPTVertex& from = *m_path[i + 1];
                const BDPTVertex& to = *m_path[i];
                if (is_delta(i + 1))
                    m_reverse_pdf[i] = 1.0;
                else if (i + 2 == m)   // from the first hit, which came from the eye
                    m_reverse_pdf[i] = area_density_from_first_hit(from, to);
                else m_reverse_pdf[i] = area_density(m_path[i + 2], from, to, false);
            }

            // D(j) = product of forward densities below j and reverse densities from j
            // to m - 2.
            double sum = 0.0, own = 0.0;
            for (std::size_t j = 0; j <= last_strategy; ++j)
            {
                if ((j > 0 && is_delta(j - 1)) || is_delta(j))
                    continue;

                double p = 1.0;
                for (std::size_t i = 0; i < j; ++i)
                    p *= m_forward_pdf[i];
                for (std::size_t i = j; i + 1 < m; ++i)
                    p *= m_reverse_pdf[i];
                sum += p;
                if (j == s)
                    own = p;
            }

            return own > 0.0 && sum > 0.0 ? own / sum : 0.0;
        }

        // The first camera hit samples its next vertex coming from the eye.
        static double area_density_from_first_hit(const BDPTVertex& from, const BDPTVertex& to)
        {
            if (from.m_bsdf == nullptr || from.m_bsdf_data == nullptr)
                return 0.0;

            const Vector3d d = to.m_position - from.m_position;
            const double d2 = square_norm(d);
            if (d2 == 0.0)
                return 0.0;

            const Vector3d w = d / std::sqrt(d2);
            const double pdf =
                from.m_bsdf->evaluate_pdf(
                    from.m_bsdf_data,
                    false,
                    to_float(from.m_normal),
                    from.m_shading_basis,
                    to_float(from.m_to_previous),
                    to_float(w),
                    ScatteringMode::All);

            return pdf * std::abs(dot(to.m_normal, w)) / d2;
        }
    };
}

BDPTLightingEngineFactory::BDPTLightingEngineFactory(
    const Project&                  project,
    const ForwardLightSampler&      light_sampler,
    const ParamArray&               params)
  : m_project(project)
  , m_light_sampler(light_sampler)
  , m_params(params)
{
    // The walks cannot be bounded by anything else: Russian roulette is off, so an
    // unlimited or negative count is refused.
    int max_bounces = params.get_optional<int>("max_bounces", DefaultMaxBounces);
    if (max_bounces < 0)
    {
        ParamArray::report_invalid_value(
            params.strings().get("max_bounces"), "max_bounces", to_string(DefaultMaxBounces), MessageContext());
        max_bounces = DefaultMaxBounces;
    }
    m_max_bounces = static_cast<std::size_t>(max_bounces);

    const std::size_t non_physical_light_count = light_sampler.get_non_physical_light_count();
    if (non_physical_light_count > 0)
    {
        LOG_WARNING(
            global_logger(),
            "the bdpt lighting engine lights the scene from emitting shapes only: %s non-physical %s will not contribute.",
            pretty_uint(non_physical_light_count).c_str(),
            non_physical_light_count > 1 ? "lights" : "light");
    }

    for (const char* name : { "enable_ibl", "dl_light_samples", "dl_low_light_threshold", "ibl_env_samples" })
    {
        if (params.strings().exist(name))
            LOG_WARNING(global_logger(), "parameter \"%s\" has no effect on the bdpt lighting engine.", name);
    }
}

void BDPTLightingEngineFactory::release()
{
    delete this;
}

ILightingEngine* BDPTLightingEngineFactory::create()
{
    return new BDPTLightingEngine(m_project, m_light_sampler, m_max_bounces);
}

Dictionary BDPTLightingEngineFactory::get_params_metadata()
{
    const ParamMetadata params[] =
    {
        { "enable_ibl",             "bool",  "on",  nullptr, nullptr, nullptr, nullptr, "Enable IBL",          "Enable image-based lighting" },
        { "max_bounces",            "int",   "8",   nullptr, nullptr, "0",     nullptr, "Max Bounces",         "Maximum number of bounces" },
        { "dl_light_samples",       "float", "1.0", nullptr, nullptr, nullptr, nullptr, "Light Samples",       "Number of samples used to estimate direct lighting" },
        { "dl_low_light_threshold", "float", "0.0", nullptr, nullptr, nullptr, nullptr, "Low Light Threshold", "Light contribution threshold to disable shadow rays" },
        { "ibl_env_samples",        "float", "1.0", nullptr, nullptr, nullptr, nullptr, "IBL Samples",         "Number of samples used to estimate environment lighting" }
    };

    return make_params_metadata(params);
}

}   // namespace renderer
