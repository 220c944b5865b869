/*
 * Renders by walking light paths from emitting shapes, non-physical lights and the environment,
 * and by splatting what their vertices send to the camera onto the canvas. For each sequence a
 * generator starts at most one path from a light and one from the environment. Each starting
 * routine works out an initial flux, connects the light's own vertex to the camera where it has
 * one, then hands its ray to trace(), whose path visitor connects the surface vertices. The arena,
 * random generator, shading context and current camera are state of one generator, so two threads
 * must not use the same one at once. Splats are plain sums, and the number of sequences behind
 * them goes to the buffer separately.
 */
#include "renderer/kernel/lighting/lighttracing/lighttracingsamplegenerator.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/forwardlightsampler.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/rendering/globalsampleaccumulationbuffer.h"
#include "renderer/kernel/rendering/samplegeneratorbase.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramsmetadata.h"
#include "renderer/utility/settingsparsing.h"
#include "renderer/utility/spectrumoperators.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/basis.h"
#include "foundation/math/hash.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // All bits set, the largest value of the type, so a count can never exceed it and a
    // switched-off limit needs no flag of its own.
    const std::size_t Unlimited = ~std::size_t(0);

    // Warns once about each material of the group and of its assemblies, at any depth,
    // whose BSDF is a smooth or near-smooth interface.
    void warn_of_near_smooth_interfaces(const BaseGroup& group)
    {
        // Walks assemblies and not their instances, so an assembly instanced ten times still gives
        // one warning per material.
        for (const Assembly& assembly : group.assemblies())
        {
            for (const Material& material : assembly.materials())
            {
                // A material may have no BSDF, for instance one that only emits, and is then
                // passed over.
                const BSDF* bsdf = material.get_uncached_bsdf();
                if (bsdf != nullptr && bsdf->is_near_smooth_interface())
                {
                    LOG_WARNING(
                        global_logger(),
                        "material \"%s\" is a smooth or near-smooth interface, through which light paths "
                        "next to never reach the camera: light tracing shows what is seen only through it "
                        "black, or as rare bright pixels.",
                        material.get_path().c_str());
                }
            }

            // An assembly is itself a group, so this goes down one level and ends at assemblies
            // that contain no others.
            warn_of_near_smooth_interfaces(assembly);
        }
    }

    //
    // The generator's settings, read once when it is created.
    //

    struct Parameters
    {
        const SamplingContext::Mode m_sampling_mode;
        const bool                  m_enable_ibl;
        const bool                  m_enable_caustics;
        // With the default of 0.001, a ray toward the camera goes on until the opacity it has met
        // exceeds 0.999.
        const float                 m_transparency_threshold;
        const std::size_t           m_max_iterations;
        const bool                  m_report_self_intersections;
        // Unlimited when the setting is -1. It is the one bounce limit that trace() takes from the
        // settings.
        const std::size_t           m_max_bounces;
        // A setting of 0 is held as Unlimited: the start bounce is then never reached and no path
        // is pruned.
        const std::size_t           m_rr_min_path_length;

        // The defaults given here must agree with the strings in get_params_metadata(), since
        // nothing in the code ties the two lists together.
        explicit Parameters(const ParamArray& params)
          : m_sampling_mode(static_cast<SamplingContext::Mode>(get_sampling_context_mode(params)))
          , m_enable_ibl(params.get_optional<bool>("enable_ibl", true))
          , m_enable_caustics(params.get_optional<bool>("enable_caustics", true))
          , m_transparency_threshold(params.get_optional<float>("transparency_threshold", 0.001f))
          , m_max_iterations(get_max_iterations(params))
          , m_report_self_intersections(params.get_optional<bool>("report_self_intersections", false))
          , m_max_bounces(read_count(params, "max_bounces", -1, -1))
          , m_rr_min_path_length(read_count(params, "rr_min_path_length", 3, 0))
        {
        }

        // The value whose meaning is "unlimited" is held as all ones; a value below it
        // would wrap around to a huge count, and is replaced by the default instead.
        static std::size_t read_count(
            const ParamArray&       params,
            const char*             name,
            const std::int64_t      default_value,
            const std::int64_t      unlimited_value)
        {
            // Read as a signed number, so that -1 and other negative input can be told apart from
            // large counts before the conversion to an unsigned type.
            std::int64_t value = params.get_optional<std::int64_t>(name, default_value);

            // The lowest valid value is the smaller of 0 and the unlimited value. For max_bounces
            // that is -1, so -1 passes and -5 is refused; for rr_min_path_length it is 0, so -1 is
            // refused and becomes 3.
            if (value < std::min<std::int64_t>(unlimited_value, 0))
            {
                // Reached only when the parameter is present, because both defaults in use pass
                // the test above; the text looked up for the message therefore exists.
                ParamArray::report_invalid_value(
                    params.strings().get(name), name, to_string(default_value), MessageContext());
                value = default_value;
            }

            // Comes after the replacement because a default may itself mean unlimited: max_bounces
            // = -5 first becomes -1 and then Unlimited.
            return value == unlimited_value ? Unlimited : static_cast<std::size_t>(value);
        }

        static std::string count_to_string(const std::size_t count)
        {
            // Without this test an unlimited count would be printed as a number of up to twenty
            // digits.
            return count == Unlimited ? "unlimited" : pretty_uint(count);
        }

        void print() const
        {
            // A roulette start bounce set to 0 appears here as "unlimited", which means that
            // roulette never starts.
            LOG_INFO(
                global_logger(),
                "light tracing settings:\n"
                "  ibl                           %s\n"
                "  caustics                      %s\n"
                "  max bounces                   %s\n"
                "  russian roulette start bounce %s",
                m_enable_ibl ? "on" : "off",
                m_enable_caustics ? "on" : "off",
                count_to_string(m_max_bounces).c_str(),
                count_to_string(m_rr_min_path_length).c_str());
        }
    };


    //
    // The per-thread generator. Light paths are walked by the shared path tracer in its
    // adjoint form; the path visitor connects each surface vertex to the camera.
    //

    class LightTracingSampleGenerator
      : public SampleGeneratorBase
    {
      public:
        // The scene, the frame and the light sampler are kept by reference and must outlive the
        // generator. The scene's center, radius and safe diameter are copied, so its render data
        // must be ready by now, and a later change of the scene's extent would go unnoticed.
        LightTracingSampleGenerator(
            const Project&              project,
            const Frame&                frame,
            const TraceContext&         trace_context,
            TextureStore&               texture_store,
            const ForwardLightSampler&  light_sampler,
            OIIOTextureSystem&          oiio_texture_system,
            OSLShadingSystem&           shading_system,
            const std::size_t           generator_index,
            const std::size_t           generator_count,
            const ParamArray&           params)
          : SampleGeneratorBase(generator_index, generator_count)
          , m_params(params)
          , m_scene(*project.get_scene())
          , m_frame(frame)
          , m_light_sampler(light_sampler)
          , m_texture_cache(texture_store)
          , m_intersector(trace_context, m_texture_cache, m_params.m_report_self_intersections)
          , m_shadergroup_exec(shading_system, m_arena)
          , m_tracer(
                m_scene,
                m_intersector,
                m_shadergroup_exec,
                m_params.m_transparency_threshold,
                m_params.m_max_iterations,
                true)
          , m_shading_context(
                m_intersector,
                m_tracer,
                m_texture_cache,
                oiio_texture_system,
                m_shadergroup_exec,
                m_arena,
                generator_index,
                nullptr,
                m_params.m_transparency_threshold,
                m_params.m_max_iterations)
          , m_camera(nullptr)
          , m_film(frame)
          , m_scene_center(m_scene.get_render_data().m_center)
          , m_scene_radius(m_scene.get_render_data().m_radius)
          , m_safe_scene_diameter(m_scene.get_render_data().m_safe_diameter)
          , m_disk_point_prob(1.0f / (3.1415927f * static_cast<float>(m_scene_radius * m_scene_radius)))
          , m_shutter_open_begin_time(read_shutter_time(project, &Camera::get_shutter_open_begin_time))
          , m_shutter_close_end_time(read_shutter_time(project, &Camera::get_shutter_close_end_time))
          , m_light_sample_count(0)
          , m_path_count(0)
        {
        }

        // The generator must have been made with new, as the factory's create() does, and must not
        // be touched after this call.
        void release() override
        {
            delete this;
        }

        // Printed once per render, by the first generator.
        void print_settings() const override
        {
            m_params.print();
            warn_of_near_smooth_interfaces(m_scene);
        }

        // Puts the random generator back to its initial state, so that a new run draws the same
        // numbers as the first one did. The path statistics are left alone and keep adding up over
        // the generator's whole life.
        void reset() override
        {
            SampleGeneratorBase::reset();
            m_rng = Xoroshiro128plus();
        }

        // The buffer is the global one that the factory made.
        void generate_samples(
            const std::size_t           sample_count,
            SampleAccumulationBuffer&   buffer,
            IAbortSwitch&               abort_switch) override
        {
            // Starts from 0 so that the buffer is given the sequences of this call alone.
            // Otherwise those of earlier calls would be counted again and the image would darken
            // as it is normalized.
            m_light_sample_count = 0;

            // The base class drives the loop and comes back to the private overload below, which
            // handles one sequence and raises the count.
            SampleGeneratorBase::generate_samples(sample_count, buffer, abort_switch);

            // An aborted call does not report its sequences. The cast relies on
            // create_sample_accumulation_buffer() returning this very type, and nothing checks it
            // at run time.
            if (!abort_switch.is_aborted())
                static_cast<GlobalSampleAccumulationBuffer&>(buffer).increment_sample_count(m_light_sample_count);
        }

        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("path count", m_path_count);
            stats.insert("path length", m_path_length, 1);

            return StatisticsVector::make("light tracing statistics", stats);
        }

      private:
        //
        // Turns radiances at positions in normalised device coordinates into samples.
        // Splats outside the crop window are dropped: they would never be developed,
        // and the sample budget is then spent on the window alone.
        //

        struct Film
        {
            // The canvas size is held in double so that a position just below 1 cannot round up to
            // the full width or height, which would be one pixel past the edge.
            const double        m_canvas_width;
            const double        m_canvas_height;
            const AABB2i        m_crop_window;

            explicit Film(const Frame& frame)
              : m_canvas_width(static_cast<double>(frame.image().properties().m_canvas_width))
              , m_canvas_height(static_cast<double>(frame.image().properties().m_canvas_height))
              , m_crop_window(AABB2i(frame.get_crop_window()))
            {
            }

            // The pixel is the position scaled to the canvas and truncated towards 0.
            std::size_t splat(
                std::vector<Sample>&        samples,
                const Vector2d&             position,
                const DynamicSpectrum31f&   radiance) const
            {
                // Also keeps positions far off the film from overflowing the conversion.
                if (!(position[0] >= 0.0 && position[0] < 1.0 && position[1] >= 0.0 && position[1] < 1.0))
                    return 0;

                // On a canvas of 1920 by 1080, the position (0.5, 0.25) gives the pixel (960,
                // 270). Both coordinates are known to be non-negative here, so truncation is the
                // same as rounding down.
                const Vector2i pixel(
                    static_cast<std::int32_t>(position[0] * m_canvas_width),
                    static_cast<std::int32_t>(position[1] * m_canvas_height));

                // The crop window is in canvas pixels, so the pixel is compared with it directly,
                // without an offset.
                if (!m_crop_window.contains(pixel))
                    return 0;

                // The spectrum is converted only for splats that are kept. Alpha is 1 whatever the
                // radiance.
                const Color3f rgb = to_linear_rgb(radiance);
                samples.push_back(Sample{ pixel[0], pixel[1], Color4f(rgb[0], rgb[1], rgb[2], 1.0f) });

                // The returned 0 or 1 is the number of samples appended. Callers add these up, and
                // the sum must match the growth of the vector, because the per-sequence code uses
                // it to find where its own samples begin.
                return 1;
            }
        };

        //
        // What the walk does at the vertices of one light path.
        //

        class PathVisitor
        {
          public:
            // One visitor serves one light path. It refers to the camera, film, contexts and
            // sample vector of its caller, which must stay alive during the walk, but keeps its
            // own copy of the initial flux.
            PathVisitor(
                const Parameters&           params,
                const Camera&               camera,
                const Film&                 film,
                const ShadingContext&       shading_context,
                SamplingContext&            sampling_context,
                std::vector<Sample>&        samples,
                const DynamicSpectrum31f&   initial_flux)
              : m_params(params)
              , m_camera(camera)
              , m_film(film)
              , m_shading_context(shading_context)
              , m_sampling_context(sampling_context)
              , m_samples(samples)
              , m_sample_count(0)
              , m_initial_flux(initial_flux)
            {
            }

            std::size_t get_sample_count() const
            {
                return m_sample_count;
            }

            // Only the second mode counts. With caustics off, a scattering event is refused as
            // soon as its mode has the glossy or the specular bit, while a diffuse one still
            // passes.
            bool admits_scattering(const ScatteringMode::Mode, const ScatteringMode::Mode mode) const
            {
                return
                    m_params.m_enable_caustics ||
                    (mode & (ScatteringMode::Glossy | ScatteringMode::Specular)) == 0;
            }

            // The path tracer calls these hooks, so they must exist, but nothing is to be gathered
            // in them: light reaches the image through connections to the camera, and a path that
            // escapes the scene adds nothing.
            void on_hit(PathVertex&) {}
            void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) {}
            void on_escape(PathVertex&) {}

            // Connects the vertex to the camera, before its BSDF is sampled.
            void on_bsdf_vertex(PathVertex& vertex)
            {
                // The point as the light path hit it. It belongs to the walk, which goes on from
                // it after this call, so it is not modified here.
                const ShadingPoint& lit_point = *vertex.m_shading_point;
                const ShadingRay& ray = lit_point.get_ray();

                Vector2d position;
                Vector3d camera_outgoing;
                float importance;
                // On success camera_outgoing runs from the camera to the vertex and keeps its full
                // length, so that subtracting it from the vertex gives the point on the camera. A
                // vertex that the camera cannot take in sends no sample, and the walk goes on.
                if (!m_camera.connect_vertex(
                        m_sampling_context,
                        ray.m_time.m_absolute,
                        lit_point.get_point(),
                        position,
                        camera_outgoing,
                        importance))
                    return;

                // Path tracing shades a point with the material of the side the camera
                // sees, in the frame of that side, where the BSDF may take in light from
                // behind the surface (a transmitting BSDF, or shading normals that lean
                // away from the geometric one): a vertex lit from the other side is
                // evaluated as seen from the camera's side, and its BSDF decides.
                const double camera_side = dot(lit_point.get_geometric_normal(), camera_outgoing);
                // A separate copy is flipped when the camera is on the other side, because
                // flipping the walk's own point would change the side from which the path
                // continues.
                ShadingPoint seen_point;
                const ShadingPoint* point = &lit_point;
                const BSDF* bsdf = vertex.m_bsdf;
                const void* bsdf_data = vertex.m_bsdf_data;
                // A negative value means that the camera is on the lit side. With the normal (0,
                // 0, 1) and the camera 5 units above, camera_outgoing is (0, 0, -5) and the
                // product is -5, so the BSDF already held by the vertex is used. Written as a
                // negation so that NaN also enters the branch, where the next test rejects it
                // together with an exactly grazing 0.
                if (!(camera_side < 0.0))
                {
                    // A BSSRDF moved the vertex to where its light leaves the surface.
                    if (!(camera_side > 0.0) || vertex.m_bssrdf != nullptr)
                        return;

                    seen_point = lit_point;
                    seen_point.flip_side();
                    point = &seen_point;

                    // Looked up after the flip, since the two sides of an object may carry
                    // different materials, or one side none at all.
                    const Material* material = seen_point.get_material();
                    if (material == nullptr)
                        return;

                    const Material::RenderData& render_data = material->get_render_data();
                    bsdf = render_data.m_bsdf;
                    if (bsdf == nullptr)
                        return;

                    // The shader group has to run on the flipped point before the BSDF inputs are
                    // evaluated, since the inputs may depend on its result. What was computed for
                    // the lit side does not apply to this one.
                    if (render_data.m_shader_group != nullptr)
                        m_shading_context.execute_osl_shading(*render_data.m_shader_group, seen_point);

                    bsdf_data = evaluate_bsdf_inputs(*bsdf, m_shading_context, seen_point);
                }

                // From here on, point, bsdf and bsdf_data belong together, all for the lit side or
                // all for the flipped one; mixing them would pass one BSDF the inputs of another.
                const Vector3d& shading_normal = point->get_shading_normal();
                // Brought into the hemisphere of the shading normal, so that the BSDF gets two
                // normals that agree on which side is the front. Only the local copy changes.
                Vector3d geometric_normal = point->get_geometric_normal();
                if (dot(geometric_normal, shading_normal) < 0.0)
                    geometric_normal = -geometric_normal;

                // Evaluated before the transmission is traced: most vertices seen from
                // their unlit side send nothing.
                DirectShadingComponents bsdf_value;
                bsdf_value.set(0.0f);
                // The two directions both point away from the surface: one is the outgoing
                // direction of the vertex, the other leads to the camera. The latter is normalized
                // here because camera_outgoing is as long as the distance to the camera.
                const float bsdf_prob =
                    bsdf->evaluate(
                        bsdf_data,
                        true,
                        true,
                        Vector3f(geometric_normal),
                        to_float_basis(point->get_shading_basis()),
                        Vector3f(vertex.m_outgoing.get_value()),
                        Vector3f(normalize(-camera_outgoing)),
                        ScatteringMode::All,
                        bsdf_value);
                // A probability of 0 is taken as the sign that the BSDF sends nothing this way,
                // and saves tracing the ray.
                if (bsdf_prob == 0.0f)
                    return;

                // Traced from the camera to the vertex with the camera's visibility flag, so that
                // objects hidden from camera rays do not block the connection, just as they would
                // not block a path started at the camera.
                DynamicSpectrum31f transmission;
                m_shading_context.get_tracer().trace_between_simple(
                    m_shading_context,
                    lit_point.get_point() - camera_outgoing,
                    lit_point.get_point(),
                    ray.m_time,
                    VisibilityFlags::CameraRay,
                    static_cast<ShadingRay::DepthType>(vertex.m_path_length),
                    transmission);
                // Zero in every channel means that something opaque lies in between. Partly
                // transparent surfaces only scale the result.
                if (is_zero(transmission))
                    return;

                // Starts with the flux that left the light and multiplies in everything met since:
                // the throughput of the walk, the BSDF toward the camera, the transmission and the
                // camera's importance. The vertex is left unchanged.
                DynamicSpectrum31f radiance = m_initial_flux;
                radiance *= vertex.m_throughput;
                // The absorption of the segment that led to this vertex is held apart from the
                // throughput, and is null when there is none. Leaving it out would make surfaces
                // seen through an absorbing medium too bright.
                if (vertex.m_segment_absorption != nullptr)
                    radiance *= *vertex.m_segment_absorption;
                radiance *= bsdf_value.m_beauty;
                radiance *= transmission;
                radiance *= importance;

                emit_sample(position, radiance);
            }

            // One splat at a position in normalised device coordinates.
            void emit_sample(const Vector2d& position, const DynamicSpectrum31f& radiance)
            {
                m_sample_count += m_film.splat(m_samples, position, radiance);
            }

          private:
            const Parameters&           m_params;
            const Camera&               m_camera;
            const Film&                 m_film;
            const ShadingContext&       m_shading_context;
            SamplingContext&            m_sampling_context;
            std::vector<Sample>&        m_samples;
            // Counts the splats that were kept, not the connections tried; those outside the crop
            // window add 0.
            std::size_t                 m_sample_count;
            const DynamicSpectrum31f    m_initial_flux;
        };

        // Volume vertices are never connected: scattering follows the walk's rules.
        struct VolumeVisitor
        {
            void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
            void on_volume_scatter(PathVertex&) {}
        };

        using LightPathTracer = PathTracer<PathVisitor, VolumeVisitor, true>;

        // The scene's active camera is known only once the frame has begun; its
        // shutter is read when the render begins, before the generators are made.
        static float read_shutter_time(const Project& project, float (Camera::*get)() const)
        {
            // With no camera both shutter times are 0. Sequences then trace nothing anyway unless
            // the scene has an active camera by the time they run.
            const Camera* camera = project.get_uncached_active_camera();
            return camera != nullptr ? (camera->*get)() : 0.0f;
        }

        // Members are initialized in the order of these declarations, whatever the order in the
        // constructor. The settings come first because later members read them, the texture cache
        // precedes the intersector, the arena precedes the shader group executor, and the scene
        // radius precedes the disk density computed from it. Keep that order when adding or moving
        // a member.
        const Parameters                m_params;
        const Scene&                    m_scene;
        const Frame&                    m_frame;
        const ForwardLightSampler&      m_light_sampler;
        TextureCache                    m_texture_cache;
        Intersector                     m_intersector;
        Arena                           m_arena;
        OSLShaderGroupExec              m_shadergroup_exec;
        Tracer                          m_tracer;
        ShadingContext                  m_shading_context;
        Xoroshiro128plus                m_rng;
        const Camera*                   m_camera;       // the active camera of the current sequence
        const Film                      m_film;
        const Vector3d                  m_scene_center;
        const double                    m_scene_radius;
        const double                    m_safe_scene_diameter;
        // Density of a point drawn uniformly on a disk of the scene's radius, 1 / (pi * r * r).
        // For a radius of 10 it is about 0.00318.
        const float                     m_disk_point_prob;
        const float                     m_shutter_open_begin_time;
        const float                     m_shutter_close_end_time;
        // Sequences since the public generate_samples() was last entered, not the number of
        // splats.
        std::uint64_t                   m_light_sample_count;
        // Light paths walked by trace() over the generator's life. A sequence adds 0, 1 or 2, as a
        // path is not counted when its light sample is rejected.
        std::uint64_t                   m_path_count;
        Population<std::uint64_t>       m_path_length;

        // Handles one sequence: appends its splats to the vector and returns how many of them
        // remain after the invalid ones are removed.
        std::size_t generate_samples(
            const std::size_t           sequence_index,
            std::vector<Sample>&        samples) override
        {
            // Releases what the previous sequence allocated, so shading data taken from the arena
            // must not be kept from one sequence to the next.
            m_arena.clear();

            // The seed is hashed before the index is added. With a plain sum, seed 1 at index 5
            // and seed 2 at index 4 would both give 6 and share their random numbers; hashing
            // first breaks up such shifted copies.
            const std::uint32_t instance =
                hash_uint32(hash_uint32(m_frame.get_noise_seed()) + static_cast<std::uint32_t>(sequence_index));
            SamplingContext sampling_context(m_rng, m_params.m_sampling_mode, 0, 1, instance);

            std::size_t sample_count = 0;

            // Without a camera no vertex can be connected.
            m_camera = m_scene.get_active_camera();
            if (m_camera != nullptr)
            {
                // The lights and the environment each get a path of their own in the same sequence
                // and their splats add up. Neither is chosen over the other, so no selection
                // probability enters the flux.
                if (m_light_sampler.has_lights())
                    sample_count += trace_light_path(sampling_context, samples);

                const Environment* environment = m_scene.get_environment();
                const EnvironmentEDF* env_edf = environment != nullptr ? environment->get_environment_edf() : nullptr;

                // The environment path draws from the same sampling context after the light path,
                // so its random numbers depend on what the light path consumed.
                if (m_params.m_enable_ibl && env_edf != nullptr)
                    sample_count += trace_environment_path(sampling_context, *env_edf, samples);
            }

            // Every sequence counts, whether or not it traced a path.
            ++m_light_sample_count;

            // Splats with NaN, negative or infinite channels are dropped, as the samples
            // of camera paths are.
            return drop_invalid_samples(samples, samples.size() - sample_count);
        }

        // Draws a time between the opening and the end of closing of the shutter. The context is
        // advanced by the split, even though the method itself is const.
        ShadingRay::Time draw_time(SamplingContext& sampling_context) const
        {
            sampling_context.split_in_place(1, 1);
            const float t = sampling_context.next2<float, 1>()[0];
            return ShadingRay::Time::create_with_normalized_time(t, m_shutter_open_begin_time, m_shutter_close_end_time);
        }

        // Walks the light ray and returns the number of samples its vertices emitted.
        std::size_t trace(
            SamplingContext&            sampling_context,
            std::vector<Sample>&        samples,
            const DynamicSpectrum31f&   initial_flux,
            const double                near_start,
            const ShadingRay&           ray,
            const ShadingPoint*         parent,
            const std::size_t           light_vertex_sample_count)
        {
            // Made anew for every path, so its sample count starts at 0 and its initial flux is
            // that of this path.
            PathVisitor path_visitor(
                m_params,
                *m_camera,
                m_film,
                m_shading_context,
                sampling_context,
                samples,
                initial_flux);
            VolumeVisitor volume_visitor;

            // The overall bounce limit and the roulette start come from the settings; the four
            // limits that follow stay unlimited, so they never end a path first.
            LightPathTracer path_tracer(
                path_visitor,
                volume_visitor,
                m_params.m_rr_min_path_length,
                m_params.m_max_bounces,
                Unlimited,
                Unlimited,
                Unlimited,
                Unlimited,
                false,
                m_params.m_max_iterations,
                near_start);

            // The path visitor appends its splats during this call. The parent is the point the
            // ray leaves, or null when it does not start on a surface.
            const std::size_t path_length = path_tracer.trace(sampling_context, m_shading_context, ray, parent);

            ++m_path_count;
            m_path_length.insert(path_length);

            // The light vertex was already splatted by the caller. Its count is only added here,
            // so that the total covers the whole path.
            return light_vertex_sample_count + path_visitor.get_sample_count();
        }

        // Connects a light vertex to the camera. toward_camera(camera_outgoing, flux) gives
        // the particle flux that the light sends toward the camera, cosine included, or
        // false when it sends none.
        template <typename TowardCamera>
        std::size_t connect_light_vertex(
            SamplingContext&            sampling_context,
            std::vector<Sample>&        samples,
            const ShadingRay::Time&     time,
            const Vector3d&             point,
            TowardCamera&&              toward_camera)
        {
            Vector2d position;
            Vector3d camera_outgoing;
            float importance;
            // Fails when the camera cannot take in the point, in which case the light's emission
            // is not evaluated at all.
            if (!m_camera->connect_vertex(sampling_context, time.m_absolute, point, position, camera_outgoing, importance))
                return 0;

            DynamicSpectrum31f radiance;
            // Asked before any ray is traced, since a light facing away from the camera is cheaper
            // to reject than an occluded one. The callback must have set the flux whenever it
            // returns true.
            if (!toward_camera(camera_outgoing, radiance))
                return 0;

            DynamicSpectrum31f transmission;
            // Subtracting camera_outgoing from the light's point gives the camera's end of the
            // segment. The depth is 0 because no bounce has taken place yet.
            m_tracer.trace_between_simple(
                m_shading_context,
                point - camera_outgoing,
                point,
                time,
                VisibilityFlags::CameraRay,
                0,
                transmission);
            if (is_zero(transmission))
                return 0;

            radiance *= transmission;
            radiance *= importance;

            return m_film.splat(samples, position, radiance);
        }

        std::size_t trace_light_path(SamplingContext& sampling_context, std::vector<Sample>& samples)
        {
            // The dimension given to the split matches the number of values drawn on the next
            // line; keep the two equal when changing either.
            sampling_context.split_in_place(4, 1);
            const Vector4f s = sampling_context.next2<float, 4>();

            // The first value sets the time at which the light is sampled. The path's ray draws
            // another one later, in make_light_ray().
            const ShadingRay::Time light_time =
                ShadingRay::Time::create_with_normalized_time(s[0], m_shutter_open_begin_time, m_shutter_close_end_time);

            LightSample light_sample;
            // The other three values choose the light and the point on it. The probability
            // returned in the sample covers both, and the flux is divided by it later.
            m_light_sampler.sample(light_time, Vector3f(s[1], s[2], s[3]), light_sample);

            if (light_sample.m_shape != nullptr)
                return trace_emitting_shape_path(sampling_context, samples, light_time, light_sample);

            if (light_sample.m_light != nullptr)
                return trace_non_physical_light_path(sampling_context, samples, light_time, light_sample);

            // A sample with neither a shape nor a light starts no path. Its sequence still counts,
            // as one that brought nothing.
            return 0;
        }

        // Takes the light sample by non-const reference because the geometric normal in it may be
        // turned around below.
        std::size_t trace_emitting_shape_path(
            SamplingContext&            sampling_context,
            std::vector<Sample>&        samples,
            const ShadingRay::Time&     light_time,
            LightSample&                light_sample)
        {
            const Material::RenderData& material_data = light_sample.m_shape->get_material()->get_render_data();
            const EDF* edf = material_data.m_edf;

            // An emitter lit only by OSL emission closures has no EDF to sample here.
            if (edf == nullptr || !(light_sample.m_probability > 0.0f))
                return 0;

            // Makes the two normals agree before both are handed to the EDF, for sampling and for
            // the evaluation toward the camera alike.
            if (dot(light_sample.m_geometric_normal, light_sample.m_shading_normal) < 0.0)
                light_sample.m_geometric_normal = -light_sample.m_geometric_normal;

            // The emission direction is not known yet, so this point is built along the shading
            // normal. It serves to evaluate the EDF's inputs; the parent point below is built with
            // the direction actually drawn.
            ShadingPoint light_point;
            light_sample.m_shape->make_shading_point(
                light_point,
                light_sample.m_point,
                light_sample.m_shading_normal,
                light_sample.m_param_coords,
                m_intersector);

            // Evaluated once and used twice: to draw the path's direction and to evaluate the
            // emission toward the camera.
            const void* edf_data = m_shading_context.evaluate_edf_inputs(*edf, material_data.m_shader_group, light_point);

            sampling_context.split_in_place(2, 1);
            const Vector2f e = sampling_context.next2<float, 2>();

            const Vector3f geometric_normal(light_sample.m_geometric_normal);
            const Vector3f shading_normal(light_sample.m_shading_normal);
            const Basis3f shading_basis(shading_normal);
            Vector3f emission_direction;
            DynamicSpectrum31f edf_value;
            float edf_prob;
            edf->sample(
                sampling_context,
                edf_data,
                geometric_normal,
                shading_basis,
                e,
                emission_direction,
                edf_value,
                edf_prob);
            // Written as a negation so that NaN is rejected together with 0, either of which would
            // spoil the division below. The light vertex is not connected to the camera in that
            // case either.
            if (!(edf_prob > 0.0f))
                return 0;

            DynamicSpectrum31f initial_flux = edf_value;
            // Emission times cosine, over the density of the point and that of the direction. With
            // an emission of 1, a cosine of 0.5 and densities of 0.25 and 0.5, the flux is 0.5 /
            // 0.125 = 4.
            initial_flux *= dot(emission_direction, shading_normal) / (light_sample.m_probability * edf_prob);

            // The emitter is the parent of the first ray, which so cannot hit it at its origin.
            const Vector3d direction(emission_direction);
            ShadingPoint parent_point;
            light_sample.m_shape->make_shading_point(
                parent_point,
                light_sample.m_point,
                direction,
                light_sample.m_param_coords,
                m_intersector);

            // Made before the light vertex is connected, so that the vertex and the rest of the
            // path share the time of this ray.
            const ShadingRay light_ray = make_light_ray(sampling_context, light_sample.m_point, direction);

            // The camera sees the radiance that the EDF emits toward it, not the one along
            // the path's direction, and nothing from behind the emitter.
            const std::size_t light_vertex_sample_count =
                connect_light_vertex(
                    sampling_context,
                    samples,
                    light_ray.m_time,
                    light_sample.m_point,
                    [&](const Vector3d& camera_outgoing, DynamicSpectrum31f& flux)
                    {
                        // Not yet a cosine, since camera_outgoing has the length of the distance,
                        // but its sign is already right. With camera_outgoing (0, -3, -4) and the
                        // normal (0, 0, 1) it is 4; dividing by the length 5 below gives the
                        // cosine 0.8.
                        const double cos = dot(-camera_outgoing, light_sample.m_shading_normal);
                        if (cos <= 0.0)
                            return false;

                        edf->evaluate(
                            edf_data,
                            geometric_normal,
                            shading_basis,
                            Vector3f(normalize(-camera_outgoing)),
                            flux);
                        // Divided by the density of the point alone: the direction is set by the
                        // camera and was not drawn from the EDF, so edf_prob has no place here.
                        flux *= static_cast<float>(cos / norm(camera_outgoing)) / light_sample.m_probability;
                        return !is_zero(flux);
                    });

            // The near start comes from the EDF for this kind of light; the other two kinds of
            // path pass 0.
            return
                trace(
                    sampling_context,
                    samples,
                    initial_flux,
                    edf->get_light_near_start(),
                    light_ray,
                    &parent_point,
                    light_vertex_sample_count);
        }

        // The ray that leaves a light vertex, at a time of its own.
        ShadingRay make_light_ray(SamplingContext& sampling_context, const Vector3d& origin, const Vector3d& direction) const
        {
            // Starts at distance 0 with no offset, so leaving an emitting surface relies on the
            // parent point that trace() passes along. The direction is used as given.
            return
                ShadingRay(
                    origin,
                    direction,
                    0.0,
                    std::numeric_limits<double>::max(),
                    draw_time(sampling_context),
                    VisibilityFlags::LightRay,
                    0);
        }

        std::size_t trace_non_physical_light_path(
            SamplingContext&            sampling_context,
            std::vector<Sample>&        samples,
            const ShadingRay::Time&     light_time,
            const LightSample&          light_sample)
        {
            // Tested before any number is drawn, because both fluxes below are divided by this
            // probability.
            if (!(light_sample.m_probability > 0.0f))
                return 0;

            sampling_context.split_in_place(2, 1);
            const Vector2d s = sampling_context.next2<double, 2>();

            const Light& light = *light_sample.m_light;
            Vector3d emission_position, emission_direction;
            DynamicSpectrum31f light_value;
            float light_prob;
            light.sample(
                m_shading_context,
                light_sample.m_light_transform,
                s,
                emission_position,
                emission_direction,
                light_value,
                light_prob);
            if (!(light_prob > 0.0f))
                return 0;

            DynamicSpectrum31f initial_flux = light_value;
            // Unlike for a shape there is no cosine, since the light has no surface. With a value
            // of 3 and probabilities of 0.5 and 0.25, the flux is 3 / 0.125 = 24.
            initial_flux /= light_sample.m_probability * light_prob;

            const ShadingRay light_ray = make_light_ray(sampling_context, emission_position, emission_direction);

            // A parallel beam starts on a disk outside the scene that is no part of the
            // light, which lies infinitely far: there is no light vertex to see. A
            // point-like light is seen with the intensity it emits toward the camera, not
            // along the path's direction; it has no back side.
            std::size_t light_vertex_sample_count = 0;
            if ((light.get_flags() & Light::ParallelBeam) == 0)
            {
                light_vertex_sample_count =
                    connect_light_vertex(
                        sampling_context,
                        samples,
                        light_ray.m_time,
                        emission_position,
                        [&](const Vector3d& camera_outgoing, DynamicSpectrum31f& flux)
                        {
                            // The position and direction are demanded by the call but not used:
                            // the segment to the camera was already fixed from emission_position,
                            // and only the value and its probability matter.
                            Vector3d position, outgoing;
                            float prob;
                            // This form of sample() takes a target point, here the camera's end of
                            // the segment, in place of drawing a direction. The same s is passed
                            // as for the path.
                            light.sample(
                                m_shading_context,
                                light_sample.m_light_transform,
                                emission_position - camera_outgoing,
                                s,
                                position,
                                outgoing,
                                flux,
                                prob);
                            if (!(prob > 0.0f))
                                return false;

                            // Uses the probability from this second call and not light_prob, which
                            // belongs to the direction drawn for the path.
                            flux /= light_sample.m_probability * prob;
                            return !is_zero(flux);
                        });
            }

            // The parent is null because the ray does not leave a surface.
            return trace(sampling_context, samples, initial_flux, 0.0, light_ray, nullptr, light_vertex_sample_count);
        }

        // Draws a direction from the environment, then a point on a disk across it, and sends the
        // ray into the scene as one of a parallel beam.
        std::size_t trace_environment_path(
            SamplingContext&            sampling_context,
            const EnvironmentEDF&       env_edf,
            std::vector<Sample>&        samples)
        {
            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            Vector3f outgoing;
            DynamicSpectrum31f env_value;
            float env_prob;
            // The direction drawn points from the scene to the environment, so light travels along
            // its opposite.
            env_edf.sample(m_shading_context, s, outgoing, env_value, env_prob);
            if (!(env_prob > 0.0f))
                return 0;

            sampling_context.split_in_place(2, 1);
            // Spread evenly over a disk of the scene's radius, which is wide enough for a ray of
            // this direction to reach any point within that radius of the center.
            const Vector2d p = m_scene_radius * sample_disk_uniform(sampling_context.next2<double, 2>());

            // A disk of the scene's radius outside the scene, facing the direction of travel.
            const Vector3d direction(outgoing);
            const Basis3d basis(-direction);
            // Moves from the center toward the environment by the safe diameter, then sideways
            // within the disk. For the direction (0, 0, 1) the disk lies at that distance above
            // the center, and the rays go down.
            const Vector3d origin =
                m_scene_center +
                m_safe_scene_diameter * direction +
                p[0] * basis.get_tangent_u() +
                p[1] * basis.get_tangent_v();

            DynamicSpectrum31f initial_flux = env_value;
            // Dividing by the disk's density multiplies by its area: for a radius of 10 the flux
            // grows about 314 times, because one ray stands for all the light that crosses the
            // disk.
            initial_flux /= m_disk_point_prob * env_prob;

            const ShadingRay light_ray = make_light_ray(sampling_context, origin, -direction);

            // The last 0 says that no light vertex was splatted: the environment seen directly by
            // the camera is not drawn by this path.
            return trace(sampling_context, samples, initial_flux, 0.0, light_ray, nullptr, 0);
        }
    };
}


//
// LightTracingSampleGeneratorFactory class implementation.
//

LightTracingSampleGeneratorFactory::LightTracingSampleGeneratorFactory(
    const Project&              project,
    const Frame&                frame,
    const TraceContext&         trace_context,
    TextureStore&               texture_store,
    const ForwardLightSampler&  light_sampler,
    OIIOTextureSystem&          oiio_texture_system,
    OSLShadingSystem&           shading_system,
    const ParamArray&           params)
  : m_project(project)
  , m_frame(frame)
  , m_trace_context(trace_context)
  , m_texture_store(texture_store)
  , m_light_sampler(light_sampler)
  , m_oiio_texture_system(oiio_texture_system)
  , m_shading_system(shading_system)
  , m_params(params)
{
}

// The factory must have been made with new. The generators do not refer back to it, but they do
// refer to the frame and the light sampler it was given.
void LightTracingSampleGeneratorFactory::release()
{
    delete this;
}

// Returns a new generator that the caller owns and gives back through release(). Each index needs
// its own generator, as the shading state inside is not shared.
ISampleGenerator* LightTracingSampleGeneratorFactory::create(
    const std::size_t           generator_index,
    const std::size_t           generator_count)
{
    return
        new LightTracingSampleGenerator(
            m_project,
            m_frame,
            m_trace_context,
            m_texture_store,
            m_light_sampler,
            m_oiio_texture_system,
            m_shading_system,
            generator_index,
            generator_count,
            m_params);
}

// The caller owns the buffer. Its type must stay in step with the cast in generate_samples(),
// which reports the sequence count to it.
SampleAccumulationBuffer* LightTracingSampleGeneratorFactory::create_sample_accumulation_buffer()
{
    const CanvasProperties& props = m_frame.image().properties();

    // Sized to the whole canvas even when a crop window is set, because splats carry canvas
    // coordinates and not ones relative to the window.
    return new GlobalSampleAccumulationBuffer(props.m_canvas_width, props.m_canvas_height);
}

Dictionary LightTracingSampleGeneratorFactory::get_params_metadata()
{
    // The defaults repeat, as text, those the Parameters constructor uses, and must be changed
    // together with them. The lower bounds for the two bounce counts match what read_count()
    // accepts: -1 for the first and 0 for the second.
    const ParamMetadata params[] =
    {
        { "enable_ibl",                "bool",  "true",  nullptr, nullptr, nullptr, nullptr, "Enable IBL",                    "Also start light paths from the environment" },
        { "enable_caustics",           "bool",  "true",  nullptr, nullptr, nullptr, nullptr, "Enable Caustics",               "Let light paths scatter off glossy and specular surfaces" },
        { "max_bounces",               "int",   "-1",    nullptr, nullptr, "-1",    nullptr, "Max Bounces",                   "Maximum number of bounces of a light path (-1 = unlimited)" },
        { "rr_min_path_length",        "int",   "3",     nullptr, nullptr, "0",     nullptr, "Russian Roulette Start Bounce", "Consider pruning low contribution paths starting with this bounce (0 = never)" },
        { "transparency_threshold",    "float", "0.001", nullptr, nullptr, "0.0",   "1.0",   "Transparency Threshold",        "Rays toward the camera stop at surfaces once their opacity exceeds 1 minus this value" },
        { "max_iterations",            "int",   "100",   nullptr, nullptr, "1",     nullptr, "Max Iterations",                "Maximum number of surfaces a ray toward the camera meets, plus one" },
        { "report_self_intersections", "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Report Self Intersections",     "Log the rays that hit the surface they left (diagnostic)" }
    };

    return make_params_metadata(params);
}

}   // namespace renderer
