/*
 * Emits the photons of a pass from the lights and the environment and follows them through the
 * scene, leaving records on the surfaces they hit. The photon counts are cut into packets, with
 * one job per packet. A job draws emission samples, turns them into rays with an initial flux and
 * hands these to the path tracer, whose visitor stores the photons. Jobs collect photons privately
 * and merge them into the shared store once, at their end. They hold references to locals of the
 * tracing call, which therefore waits for the queue before it returns.
 */
#include "renderer/kernel/lighting/sppm/sppmphotontracer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/forwardlightsampler.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/basis.h"
#include "foundation/math/hash.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Stores a photon at every vertex that is not purely specular.
    class PhotonPathVisitor
    {
      public:
        // Keeps references to the flux, the settings and the store, so all three must outlive the
        // visitor. It is built on the stack for a single photon path.
        PhotonPathVisitor(
            const DynamicSpectrum31f&   initial_flux,
            const SPPMParameters&       params,
            const bool                  store_direct,
            const bool                  cast_indirect_light,
            SPPMPhotonVector&           photons)
          : m_initial_flux(initial_flux)
          , m_params(params)
          , m_store_direct(store_direct)
          , m_cast_indirect_light(cast_indirect_light)
          , m_photons(photons)
        {
        }

        void on_hit(PathVertex& vertex)
        {
            // A path length of 1 is the first surface after the emitter, so a photon there carries
            // direct lighting. Skipping it only omits the record; the path itself goes on.
            if (!(vertex.m_path_length > 1 || m_store_direct))
                return;
            // A purely specular BSDF responds to a single direction, which a stored photon has no
            // chance of matching. A BSDF that mixes specular with other modes does not compare
            // equal here and still gets its photon.
            if (vertex.m_bsdf == nullptr || vertex.m_bsdf->get_modes() == ScatteringMode::Specular)
                return;

            // Backing memory for the spectrum returned by reference below, so it has to live as
            // long as that reference is used.
            DynamicSpectrum31f storage;
            const DynamicSpectrum31f& throughput = vertex.get_arrival_throughput(storage);

            const Vector3f position(vertex.m_shading_point->get_point());
            // At a vertex of a photon path, the outgoing direction points back along the path,
            // which is toward where the photon came from.
            const Vector3f incoming(vertex.m_outgoing.get_value());
            const Vector3f normal(vertex.m_shading_point->get_geometric_normal());

            if (m_params.m_photon_type == SPPMParameters::Poly)
            {
                SPPMPolyPhoton photon;
                photon.m_incoming = incoming;
                photon.m_geometric_normal = normal;
                // The throughput covers only the path since emission. The initial flux already
                // holds the division by the emission probabilities and by the photon count.
                photon.m_flux = m_initial_flux;
                photon.m_flux *= throughput;
                m_photons.push_back(position, photon);
            }
            else
            {
                // Adds one dimension to the path's own sampling context for the choice of the
                // band.
                vertex.m_sampling_context.split_in_place(1, 1);
                const double w = vertex.m_sampling_context.next2<double, 1>()[0];
                const std::size_t bands = DynamicSpectrum31f::size();
                // Picks a band uniformly: with 31 bands, w = 0.5 gives 15.5 and so band 15. The
                // clamp keeps the index valid should the product ever round up to the band count.
                const std::size_t band = std::min(static_cast<std::size_t>(w * bands), bands - 1);

                SPPMMonoPhoton photon;
                photon.m_incoming = incoming;
                photon.m_geometric_normal = normal;
                photon.m_wavelength = static_cast<std::uint32_t>(band);
                // A band is chosen with probability 1 / bands, so the flux is multiplied by the
                // band count. With 31 bands, a photon carries 31 times its band's share, and the
                // average over many photons equals what a photon of every band would store.
                photon.m_flux = static_cast<float>(bands) * m_initial_flux[band] * throughput[band];
                m_photons.push_back(position, photon);
            }
        }

        // Decides whether a sampled bounce may continue the path. Only the mode just sampled
        // counts; the previous mode is ignored.
        bool admits_scattering(ScatteringMode::Mode, const ScatteringMode::Mode sampled_mode) const
        {
            // The emitter does not cast indirect light, so its photons may be stored at the first
            // hit at most.
            if (!m_cast_indirect_light)
                return false;
            // Without caustics, a glossy or specular bounce is refused, so no photon is stored
            // behind a mirror or glass. The bit test passes diffuse bounces.
            return
                m_params.m_enable_caustics ||
                (sampled_mode & (ScatteringMode::Glossy | ScatteringMode::Specular)) == 0;
        }

        // The path tracer is a template that calls its visitor by name, so these hooks have to
        // exist even though photon storage needs nothing from them.
        void on_bsdf_vertex(PathVertex&) {}
        void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) {}
        void on_escape(PathVertex&) {}

      private:
        // Refers to the caller's spectrum, not to a copy.
        const DynamicSpectrum31f&   m_initial_flux;
        const SPPMParameters&       m_params;
        const bool                  m_store_direct;
        const bool                  m_cast_indirect_light;
        SPPMPhotonVector&           m_photons;
    };

    // Ignores volume events, so photons are recorded on surfaces only.
    struct PhotonVolumeVisitor
    {
        void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
        void on_volume_scatter(PathVertex&) {}
    };

    using PhotonTracer = PathTracer<PhotonPathVisitor, PhotonVolumeVisitor, true>;

    //
    // The photons [first, end) of one pass, from the lights or from the environment.
    //

    class PhotonTracingJob
      : public IJob
    {
      public:
        // Copies the settings but keeps references to the targets, the output store and the abort
        // switch. These must stay alive until the job has run, which trace_photons() ensures by
        // waiting for the queue.
        PhotonTracingJob(
            const bool                  environment,
            const Scene&                scene,
            const LightTargetArray&     targets,
            const ForwardLightSampler&  light_sampler,
            const TraceContext&         trace_context,
            TextureStore&               texture_store,
            OIIOTextureSystem&          oiio_texture_system,
            OSLShadingSystem&           shading_system,
            const SPPMParameters&       params,
            SPPMPhotonVector&           output,
            const std::uint64_t         first,
            const std::uint64_t         end,
            const std::uint32_t         pass_hash,
            IAbortSwitch&               abort_switch)
          : m_environment(environment)
          , m_scene(scene)
          , m_targets(targets)
          , m_light_sampler(light_sampler)
          , m_texture_cache(texture_store)
          , m_intersector(trace_context, m_texture_cache)
          , m_oiio_texture_system(oiio_texture_system)
          , m_shadergroup_exec(shading_system, m_arena)
          , m_params(params)
          , m_tracer(scene, m_intersector, m_shadergroup_exec, params.m_transparency_threshold, params.m_max_iterations, false)
          , m_output(output)
          , m_first(first)
          , m_end(end)
          , m_pass_hash(pass_hash)
          , m_abort_switch(abort_switch)
          , m_shutter_open(0.0f)
          , m_shutter_close(0.0f)
        {
            // Without an active camera both shutter times stay 0, and photon rays are then traced
            // at time 0.
            const Camera* camera = scene.get_active_camera();
            if (camera != nullptr)
            {
                m_shutter_open = camera->get_shutter_open_begin_time();
                m_shutter_close = camera->get_shutter_close_end_time();
            }
        }

        // Traces the packet with the job's own texture cache, intersector, arena and photon store.
        // The output store is the one object written in common with other jobs, and it is touched
        // only at the end.
        void execute(const std::size_t thread_index) override
        {
            // Comes before the first spectrum of the job is created, since the visitor takes its
            // number of bands from DynamicSpectrum31f::size().
            DynamicSpectrum31f::set_mode(m_params.m_spectrum_mode);

            ShadingContext shading_context(
                m_intersector,
                m_tracer,
                m_texture_cache,
                m_oiio_texture_system,
                m_shadergroup_exec,
                m_arena,
                thread_index,
                nullptr,
                0.001f,
                1000);

            // The random sequence follows from the pass and the packet's first index, not from the
            // thread, so a packet draws the same numbers wherever it runs. Changing the packet
            // size moves the packet boundaries and so changes the numbers.
            const std::uint32_t h = hash_uint32(static_cast<std::uint32_t>(m_first) + m_pass_hash);
            Xoroshiro128plus rng(m_pass_hash, h);
            // The dimension has to match the first draw per photon: four numbers for a light (time
            // and light choice), two for the environment direction. The sample count is the
            // packet's length, one sample per photon.
            SamplingContext sampling_context(
                rng,
                static_cast<SamplingContext::Mode>(m_params.m_sampling_mode),
                m_environment ? 2 : 4,
                static_cast<std::size_t>(m_end - m_first),
                h);

            // May be null in a job that traces light photons. Environment jobs are scheduled only
            // after trace_photons() has found an environment EDF, so the dereference in the loop
            // holds.
            const EnvironmentEDF* env_edf =
                m_scene.get_environment() != nullptr ? m_scene.get_environment()->get_environment_edf() : nullptr;

            // The index only counts. Photons differ because each one advances the sampling
            // context, which is shared by the whole packet.
            for (std::uint64_t i = m_first; i < m_end; ++i)
            {
                // Polled once per photon. Photons traced before the abort are still merged below.
                if (m_abort_switch.is_aborted())
                    break;

                // Reclaims what the previous photon's shading allocated, so nothing taken from the
                // arena may be kept from one photon to the next.
                m_arena.clear();

                if (m_environment)
                    trace_environment_photon(shading_context, sampling_context, *env_edf);
                else trace_light_photon(shading_context, sampling_context);
            }

            // Merging once per packet takes the lock once instead of for every photon. The order
            // of packets in the store depends on which job finishes first.
            m_output.append(m_photons);
        }

      private:
        const bool                  m_environment;
        const Scene&                m_scene;
        const LightTargetArray&     m_targets;
        const ForwardLightSampler&  m_light_sampler;
        // The declaration order matters from here on, because members are constructed in that
        // order: the intersector uses the texture cache, and the shader group executor uses the
        // arena.
        TextureCache                m_texture_cache;
        Intersector                 m_intersector;
        OIIOTextureSystem&          m_oiio_texture_system;
        Arena                       m_arena;
        OSLShaderGroupExec          m_shadergroup_exec;
        const SPPMParameters        m_params;
        Tracer                      m_tracer;
        // Shared by the jobs of the pass; written through append() only.
        SPPMPhotonVector&           m_output;
        const std::uint64_t         m_first;
        const std::uint64_t         m_end;
        const std::uint32_t         m_pass_hash;
        IAbortSwitch&               m_abort_switch;
        float                       m_shutter_open;
        float                       m_shutter_close;
        // The photons of this packet, filled without a lock because no other job sees them.
        SPPMPhotonVector            m_photons;

        // Maps a fresh sample to a time between shutter opening and closing: 0.25 with a shutter
        // from 0 to 1 gives 0.25. It splits the context passed in, so callers hand over their
        // child context.
        ShadingRay::Time draw_time(SamplingContext& sampling_context) const
        {
            sampling_context.split_in_place(1, 1);
            const float t = sampling_context.next2<float, 1>()[0];
            return ShadingRay::Time::create_with_normalized_time(t, m_shutter_open, m_shutter_close);
        }

        // Follows one photon ray and stores its photons in the job's own store. The initial flux
        // is held by reference for the length of the call. The parent is the emitter's surface
        // point, or null where the ray does not start on a surface.
        void trace(
            SamplingContext&      sampling_context,
            const ShadingContext&       shading_context,
            const DynamicSpectrum31f&   initial_flux,
            const bool                  store_direct,
            const bool                  cast_indirect_light,
            const double                near_start,
            const ShadingRay&           ray,
            const ShadingPoint*         parent)
        {
            PhotonPathVisitor visitor(initial_flux, m_params, store_direct, cast_indirect_light, m_photons);
            PhotonVolumeVisitor volume_visitor;
            // The bounce limit and the path length at which Russian roulette may begin come from
            // the photon tracing settings, not from those for camera paths. The limits given as
            // Unlimited add no further restriction.
            PhotonTracer tracer(
                visitor,
                volume_visitor,
                m_params.m_photon_tracing_rr_min_path_length,
                m_params.m_photon_tracing_max_bounces,
                SPPMParameters::Unlimited,
                SPPMParameters::Unlimited,
                SPPMParameters::Unlimited,
                SPPMParameters::Unlimited,
                false,
                m_params.m_max_iterations,
                near_start);

            tracer.trace(sampling_context, shading_context, ray, parent);
        }

        void trace_light_photon(const ShadingContext& shading_context, SamplingContext& sampling_context)
        {
            // Drawn before any return below, so that a photon uses up exactly one sample of the
            // packet's sequence even when it is dropped. The first number is the time, and the
            // other three choose the light and the point on it.
            const Vector4f s = sampling_context.next2<float, 4>();
            const ShadingRay::Time time = ShadingRay::Time::create_with_normalized_time(s[0], m_shutter_open, m_shutter_close);

            LightSample light_sample;
            m_light_sampler.sample(time, Vector3f(s[1], s[2], s[3]), light_sample);

            // A copy, so that the splits and draws for this photon leave the packet's sequence
            // untouched.
            SamplingContext child(sampling_context);
            // First hits are stored only if photons are to supply the direct lighting. In the
            // other modes such records would add light that is computed elsewhere or switched off.
            const bool store_direct = m_params.m_dl_mode == SPPMParameters::SPPM;

            if (light_sample.m_shape != nullptr)
            {
                const Material::RenderData& render_data = light_sample.m_shape->get_material()->get_render_data();
                // The material may have no EDF, in which case this photon carries nothing and is
                // dropped.
                const EDF* edf = render_data.m_edf;
                if (edf == nullptr)
                    return;

                // Brings the geometric normal to the side of the shading normal, since the EDF is
                // sampled with both and they should describe the same emitting side.
                if (dot(light_sample.m_geometric_normal, light_sample.m_shading_normal) < 0.0)
                    light_sample.m_geometric_normal = -light_sample.m_geometric_normal;

                // Serves only to evaluate the EDF's inputs. The emission direction is not known
                // yet, so the shading normal stands in for it.
                ShadingPoint emitter_point;
                light_sample.m_shape->make_shading_point(
                    emitter_point,
                    light_sample.m_point,
                    light_sample.m_shading_normal,
                    light_sample.m_param_coords,
                    m_intersector);

                const void* edf_data = shading_context.evaluate_edf_inputs(*edf, render_data.m_shader_group, emitter_point);

                // Two more dimensions for the emission direction.
                child.split_in_place(2, 1);
                const Vector2f e = child.next2<float, 2>();

                Vector3f direction;
                DynamicSpectrum31f flux;
                float probability;
                edf->sample(
                    child,
                    edf_data,
                    Vector3f(light_sample.m_geometric_normal),
                    Basis3f(Vector3f(light_sample.m_shading_normal)),
                    e,
                    direction,
                    flux,
                    probability);
                // Written as a negated comparison so that NaN is rejected along with 0; both
                // values are divisors below.
                if (!(probability > 0.0f) || !(light_sample.m_probability > 0.0f))
                    return;

                // Turns emitted radiance into the flux of one photon. A cosine of 0.5, a light
                // probability of 0.25, a direction probability of 0.5 and 1000 photons give a
                // factor of 0.5 / (0.25 * 0.5 * 1000) = 0.004. The divisor is the count for the
                // whole pass, not for the packet, so that the photons of all jobs add up to the
                // full emission.
                flux *=
                    dot(direction, Vector3f(light_sample.m_shading_normal)) /
                    (light_sample.m_probability * probability * static_cast<float>(m_params.m_light_photon_count));

                const Vector3d d(direction);
                // A second point on the emitter, now with the real direction. As the parent of the
                // ray it tells the tracer which surface the ray leaves, which matters because the
                // ray starts at distance 0.
                ShadingPoint parent;
                light_sample.m_shape->make_shading_point(
                    parent,
                    light_sample.m_point,
                    d,
                    light_sample.m_param_coords,
                    m_intersector);

                const ShadingRay ray(
                    light_sample.m_point,
                    d,
                    0.0,
                    std::numeric_limits<double>::max(),
                    draw_time(child),
                    VisibilityFlags::LightRay,
                    0);

                // The EDF's own flag decides whether the photon may bounce, and its near start is
                // passed on to the path tracer.
                trace(
                    child,
                    shading_context,
                    flux,
                    store_direct,
                    (edf->get_flags() & EDF::CastIndirectLight) != 0,
                    edf->get_light_near_start(),
                    ray,
                    &parent);
            }
            else if (light_sample.m_light != nullptr)
            {
                // Two more dimensions for the light's own sampling of position and direction.
                child.split_in_place(2, 1);
                const Vector2d e = child.next2<double, 2>();

                Vector3d position, direction;
                DynamicSpectrum31f flux;
                float probability;
                // The light receives the photon targets as well and returns position, direction
                // and a joint probability for the sample.
                light_sample.m_light->sample(
                    shading_context,
                    light_sample.m_light_transform,
                    e,
                    m_targets,
                    position,
                    direction,
                    flux,
                    probability);
                if (!(probability > 0.0f) || !(light_sample.m_probability > 0.0f))
                    return;

                // Has no cosine, unlike the case of an emitting shape, because there is no
                // emitting surface. A light probability of 0.5, a sample probability of 0.2 and
                // 1000 photons give a factor of 0.01.
                flux *= 1.0f / (light_sample.m_probability * probability * static_cast<float>(m_params.m_light_photon_count));

                const ShadingRay ray(
                    position,
                    direction,
                    0.0,
                    std::numeric_limits<double>::max(),
                    draw_time(child),
                    VisibilityFlags::LightRay,
                    0);

                // There is no surface to leave, hence the null parent, and no near start.
                trace(
                    child,
                    shading_context,
                    flux,
                    store_direct,
                    (light_sample.m_light->get_flags() & Light::CastIndirectLight) != 0,
                    0.0,
                    ray,
                    nullptr);
            }
        }

        void trace_environment_photon(
            const ShadingContext&       shading_context,
            SamplingContext&      sampling_context,
            const EnvironmentEDF&       env_edf)
        {
            // Picks the direction. As with lights, this draw comes before any return, so a dropped
            // photon still uses up its sample.
            const Vector2f s = sampling_context.next2<float, 2>();

            Vector3f outgoing;
            DynamicSpectrum31f flux;
            float probability;
            env_edf.sample(shading_context, s, outgoing, flux, probability);
            if (!(probability > 0.0f))
                return;

            // Works on a copy, to keep the packet's sequence intact, and adds two dimensions for
            // the point on the disk.
            SamplingContext child(sampling_context);
            child.split_in_place(2, 1);
            Vector2d d = child.next2<double, 2>();

            const Scene::RenderData& render_data = m_scene.get_render_data();
            // Without photon targets, the disk covers the bounding sphere of the whole scene.
            Vector3d center(render_data.m_center);
            double radius = render_data.m_radius;
            if (m_targets.size() > 0)
            {
                // One number serves twice. With 4 targets, d[0] = 0.6 gives x = 2.4, so target 2
                // is taken and the remainder 0.4 is again uniform in [0, 1) for the disk. The
                // clamp guards the index against rounding.
                const double x = d[0] * static_cast<double>(m_targets.size());
                const std::size_t index = std::min(static_cast<std::size_t>(x), m_targets.size() - 1);
                d[0] = x - static_cast<double>(index);
                center = m_targets[index].m_center;
                radius = m_targets[index].m_radius;
            }

            // Concentric mapping onto the unit disk.
            const double p = 2.0 * d[0] - 1.0, q = 2.0 * d[1] - 1.0;
            // The centre of the square, where p and q are both 0, keeps these zeros; either branch
            // would divide 0 by 0 there.
            double x = 0.0, y = 0.0;
            // The larger coordinate becomes the signed radius and the ratio becomes the angle,
            // which keeps equal areas equal. For d = (0.75, 0.5), p is 0.5 and q is 0, so the
            // point is (0.5, 0).
            if (p * p > q * q)
            {
                const double phi = Pi<double>() / 4.0 * (q / p);
                x = p * std::cos(phi);
                y = p * std::sin(phi);
            }
            else if (q != 0.0)
            {
                const double phi = Pi<double>() / 2.0 - Pi<double>() / 4.0 * (p / q);
                x = q * std::cos(phi);
                y = q * std::sin(phi);
            }

            // A disk facing the photon's direction of travel, outside the scene.
            const Vector3d o(outgoing);
            // The sampled direction points toward the environment, and the photon travels the
            // opposite way.
            const Vector3d n = -o;
            // Builds two unit vectors perpendicular to n without branching; n must have unit
            // length. Taking the sign from n.z keeps the magnitude of sign + n.z at 1 or more, so
            // the division is always defined. For n = (0, 0, -1), a is 0.5 and the vectors are (1,
            // 0, 0) and (0, -1, 0).
            const double sign = std::copysign(1.0, n.z);
            const double a = -1.0 / (sign + n.z);
            const double b = n.x * n.y * a;
            const Vector3d t1(1.0 + sign * n.x * n.x * a, sign * b, -sign * n.x);
            const Vector3d t2(b, sign + n.y * n.y * a, -n.y);
            // Steps back from the centre by the scene's safe diameter, also when the centre is
            // that of a target, so that the ray starts outside the geometry and can be blocked by
            // anything on its way.
            const Vector3d origin =
                center + static_cast<double>(render_data.m_safe_diameter) * o + radius * (x * t2 + y * t1);

            const float disk_pdf = 1.0f / (3.1415927f * static_cast<float>(radius * radius));
            flux *= 1.0f / (probability * disk_pdf * static_cast<float>(m_params.m_env_photon_count));

            const ShadingRay ray(
                origin,
                n,
                0.0,
                std::numeric_limits<double>::max(),
                draw_time(child),
                VisibilityFlags::LightRay,
                0);

            // First hits are stored whatever the direct lighting mode is, and bounces are allowed.
            // The ray starts in empty space, so there is no parent.
            trace(child, shading_context, flux, true, true, 0.0, ray, nullptr);
        }
    };

    // Gathers the bounding volumes of object instances marked as photon targets. An assembly
    // reached through several instances adds its targets once per instance, each with that
    // instance's transform.
    void collect_light_targets(
        const AssemblyInstanceContainer&    assembly_instances,
        const Transformd&                   parent_transform,
        LightTargetArray&                   targets)
    {
        for (const AssemblyInstance& assembly_instance : assembly_instances)
        {
            const Assembly* assembly = assembly_instance.find_assembly();
            if (assembly == nullptr)
                continue;

            // Uses only the earliest transform, so a moving target is aimed at where it starts.
            const Transformd transform =
                assembly_instance.transform_sequence().get_earliest_transform() * parent_transform;

            // Descends with the accumulated transform, so nested assemblies end up in the same
            // space as the others.
            collect_light_targets(assembly->assembly_instances(), transform, targets);

            for (const ObjectInstance& object_instance : assembly->object_instances())
            {
                // Objects are not targets unless the parameter says so. With none marked, the
                // array stays empty and environment photons cover the whole scene.
                if (!object_instance.get_parameters().get_optional<bool>("photon_target", false))
                    continue;

                const Object* object = object_instance.find_object();
                if (object == nullptr)
                    continue;

                const Transformd world = object_instance.get_transform() * transform;
                const AABB3f local_bbox = object->compute_local_bbox();
                // The box is transformed to world space first, because the centre and radius read
                // from the target are used there.
                targets.push_back(LightTarget(world.to_parent(AABB3d(local_bbox))));
            }
        }
    }
}

// Keeps references to the scene and the rendering services, which must outlive the tracer. The two
// totals start at 0 and grow over all passes.
SPPMPhotonTracer::SPPMPhotonTracer(
    const Scene&                    scene,
    const ForwardLightSampler&      light_sampler,
    const TraceContext&             trace_context,
    TextureStore&                   texture_store,
    OIIOTextureSystem&              oiio_texture_system,
    OSLShadingSystem&               shading_system,
    const SPPMParameters&           params)
  : m_params(params)
  , m_scene(scene)
  , m_light_sampler(light_sampler)
  , m_trace_context(trace_context)
  , m_texture_store(texture_store)
  , m_oiio_texture_system(oiio_texture_system)
  , m_shading_system(shading_system)
  , m_total_emitted_photon_count(0)
  , m_total_stored_photon_count(0)
{
}

// Blocks until the photons of the pass are in the store. The caller passes an empty store, since
// its final size is taken as the number stored in this pass.
void SPPMPhotonTracer::trace_photons(
    SPPMPhotonVector&               photons,
    const std::uint32_t             pass_hash,
    JobQueue&                       job_queue,
    IAbortSwitch&                   abort_switch)
{
    Stopwatch<DefaultWallclockTimer> stopwatch(0);
    stopwatch.start();

    // Rebuilt for each pass and referenced by the jobs, so it must not go out of scope before the
    // queue has finished.
    LightTargetArray targets;
    collect_light_targets(m_scene.assembly_instances(), Transformd::make_identity(), targets);

    std::size_t job_count = 0;
    std::uint64_t emitted_photon_count = 0;

    // Light and environment jobs go into the same queue and may run side by side; both append to
    // the same store.
    if (m_light_sampler.has_lights())
        schedule_photon_tracing_jobs(false, targets, photons, pass_hash, job_queue, job_count, emitted_photon_count, abort_switch);

    const Environment* environment = m_scene.get_environment();
    if (m_params.m_enable_ibl && environment != nullptr && environment->get_environment_edf() != nullptr)
        schedule_photon_tracing_jobs(true, targets, photons, pass_hash, job_queue, job_count, emitted_photon_count, abort_switch);

    // From here on no job uses the targets or writes to the store, so its size can be read without
    // the lock.
    job_queue.wait_until_completion();

    // Counts the photons scheduled, including those dropped because a probability was 0.
    m_total_emitted_photon_count += emitted_photon_count;
    m_total_stored_photon_count += photons.size();

    stopwatch.measure();

    Statistics stats;
    stats.insert("tracing jobs", static_cast<std::uint64_t>(job_count));
    stats.insert_time("tracing time", stopwatch.get_seconds(), 1);
    stats.insert("total emitted", m_total_emitted_photon_count);
    // The share can exceed 100%, because one emitted photon may be stored at several vertices:
    // 1000 emitted and 2500 stored show as 250%. The test on the emitted total avoids a division
    // by 0.
    stats.insert(
        "total stored",
        pretty_uint(m_total_stored_photon_count) + " (" +
            (m_total_emitted_photon_count > 0
                ? pretty_scalar(100.0 * m_total_stored_photon_count / m_total_emitted_photon_count, 1) + "%"
                : m_total_stored_photon_count == 0 ? "n/a" : "infinite") + ")");

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make("sppm photon tracing statistics", stats).to_string(30).c_str());
}

// Adds to the job and photon counters rather than setting them, so that one call for lights and
// one for the environment can share them.
void SPPMPhotonTracer::schedule_photon_tracing_jobs(
    const bool                      environment,
    const LightTargetArray&         targets,
    SPPMPhotonVector&               photons,
    const std::uint32_t             pass_hash,
    JobQueue&                       job_queue,
    std::size_t&                    job_count,
    std::uint64_t&                  emitted_photon_count,
    IAbortSwitch&                   abort_switch)
{
    const std::uint64_t count = environment ? m_params.m_env_photon_count : m_params.m_light_photon_count;

    LOG_INFO(
        global_logger(),
        environment ? "tracing %s sppm environment %s..." : "tracing %s sppm light %s...",
        pretty_uint(count).c_str(),
        plural(count, "photon", "photons"));

    // Cuts the count into half-open ranges: 250 photons in packets of 100 give [0, 100), [100,
    // 200) and [200, 250). A packet size of 0 would never advance; the settings replace it by
    // their default. A count of 0 schedules nothing.
    for (std::uint64_t first = 0; first < count; first += m_params.m_photon_packet_size)
    {
        const std::uint64_t end = std::min(first + m_params.m_photon_packet_size, count);

        job_queue.schedule(
            new PhotonTracingJob(
                environment,
                m_scene,
                targets,
                m_light_sampler,
                m_trace_context,
                m_texture_store,
                m_oiio_texture_system,
                m_shading_system,
                m_params,
                photons,
                first,
                end,
                pass_hash,
                abort_switch));

        ++job_count;
        emitted_photon_count += end - first;
    }
}

}   // namespace renderer
