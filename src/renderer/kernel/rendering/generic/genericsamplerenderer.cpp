/*
 * Shades one camera sample by following its ray through successive, possibly transparent surfaces.
 * The camera spawns the ray, the intersector finds the next surface, the shading engine shades it
 * or the environment, and the results are composited front to back until the sample is opaque
 * enough, shading declares itself final or the iteration limit is reached. The renderer owns the
 * texture cache, arena, intersector, tracer and shading context that these steps share, so one
 * instance must serve one thread at a time. The factory keeps the scene-wide objects and makes one
 * renderer per call.
 */
#include "renderer/kernel/rendering/generic/genericsamplerenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingengine.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramsmetadata.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/dual.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <memory>

using namespace foundation;

namespace renderer
{

namespace
{
    // Members refer to one another: the intersector uses the texture cache, the tracer uses the
    // intersector, and the shading context uses them all. They are initialized in declaration
    // order, which must therefore keep each one after those it is built from.
    class GenericSampleRenderer
      : public ISampleRenderer
    {
      public:
        // The lighting engine factory may be null, in which case there is no lighting engine and
        // the shading context receives a null pointer. The tracer's last argument is true for
        // thread 0 alone.
        GenericSampleRenderer(
            const Scene&            scene,
            const Frame&            frame,
            const TraceContext&     trace_context,
            TextureStore&           texture_store,
            ILightingEngineFactory* lighting_engine_factory,
            ShadingEngine&          shading_engine,
            OIIOTextureSystem&      oiio_texture_system,
            OSLShadingSystem&       shading_system,
            const std::size_t       thread_index,
            const ParamArray&       params)
          : m_transparency_threshold(params.get_optional<float>("transparency_threshold", 0.001f))
          , m_max_iterations(get_max_iterations(params))
          , m_report_self_intersections(params.get_optional<bool>("report_self_intersections", false))
          , m_scene(scene)
          , m_opacity_threshold(1.0f - m_transparency_threshold)
          , m_texture_cache(texture_store)
          , m_lighting_engine(lighting_engine_factory != nullptr ? lighting_engine_factory->create() : nullptr)
          , m_shading_engine(shading_engine)
          , m_shadergroup_exec(shading_system, m_arena)
          , m_intersector(trace_context, m_texture_cache, m_report_self_intersections)
          , m_tracer(
                scene,
                m_intersector,
                m_shadergroup_exec,
                m_transparency_threshold,
                m_max_iterations,
                thread_index == 0)
          , m_shading_context(
                m_intersector,
                m_tracer,
                m_texture_cache,
                oiio_texture_system,
                m_shadergroup_exec,
                m_arena,
                thread_index,
                m_lighting_engine.get(),
                m_transparency_threshold,
                m_max_iterations)
        {
            // Differential steps of a quarter of a pixel in normalized image coordinates: on a
            // 1000 by 500 canvas, 0.00025 in x and -0.0005 in y. They depend on the full canvas,
            // so a crop window leaves them unchanged.
            const CanvasProperties& props = frame.image().properties();
            m_dx = Vector2d(1.0 / (4.0 * props.m_canvas_width), 0.0);
            m_dy = Vector2d(0.0, -1.0 / (4.0 * props.m_canvas_height));
        }

        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "generic sample renderer settings:\n"
                "  transparency threshold        %f\n"
                "  max iterations                %s\n"
                "  report self intersections     %s",
                m_transparency_threshold,
                pretty_uint(m_max_iterations).c_str(),
                m_report_self_intersections ? "on" : "off");

            if (m_lighting_engine)
                m_lighting_engine->print_settings();
        }

        // The caller must pass a cleared shading result, with the AOV count it wants: the first
        // surface is shaded straight into it, and a ray that the camera fails to spawn leaves it
        // as it came.
        void render_sample(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const Vector2d&             image_point,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result) override
        {
            // Differentials only when something reads them: every value is the same
            // without them.
            ShadingRay ray;
            const bool has_ray =
                m_scene.get_active_camera()->spawn_ray(
                    sampling_context,
                    m_shading_engine.reads_ray_differentials()
                        ? Dual<Vector2d>(image_point, m_dx, m_dy)
                        : Dual<Vector2d>(image_point),
                    ray);

            // Paired with on_sample_end() on all normal paths, including an unseen image point and
            // a loop cut short, so the accumulators see each sample opened and closed.
            aov_accumulators.on_sample_begin(pixel_context);

            // An image point that the camera does not see keeps the cleared result.
            if (has_ray && !trace_and_composite(sampling_context, pixel_context, ray, aov_accumulators, shading_result))
            {
                // A warning, not a failure: the sample keeps what was composited before the limit.
                LOG_WARNING(
                    global_logger(),
                    "reached hard iteration limit (%s), breaking primary ray trace loop.",
                    pretty_uint(m_max_iterations).c_str());
            }

            aov_accumulators.on_sample_end(pixel_context);
        }

        // Merges the counters of this renderer's own cache and intersector, plus those of the
        // lighting engine if there is one. They cover this instance's work alone.
        StatisticsVector get_statistics() const override
        {
            StatisticsVector stats = m_texture_cache.get_statistics();
            stats.merge(m_intersector.get_statistics());

            if (m_lighting_engine)
                stats.merge(m_lighting_engine->get_statistics());

            return stats;
        }

      private:
        // Lighting engines are destroyed through release(). The unique_ptr does not call this on
        // null, so a renderer without an engine needs no special case.
        struct LightingEngineReleaser
        {
            void operator()(ILightingEngine* engine) const { engine->release(); }
        };

        const float                                             m_transparency_threshold;
        // Exclusive bound of the tracing loop, which starts at 1: a value of 100 allows up to 99
        // traces, and a value of 1 allows none.
        const std::size_t                                       m_max_iterations;
        const bool                                              m_report_self_intersections;
        const Scene&                                            m_scene;
        // Computed from m_transparency_threshold, which must stay declared before it. The default
        // of 0.001 gives 0.999.
        const float                                             m_opacity_threshold;
        TextureCache                                            m_texture_cache;
        std::unique_ptr<ILightingEngine, LightingEngineReleaser> m_lighting_engine;
        const ShadingEngine&                                    m_shading_engine;
        // Scratch memory shared by shader execution and the shading context, emptied before each
        // trace. Nothing allocated from it may be needed in a later iteration.
        Arena                                                   m_arena;
        OSLShaderGroupExec                                      m_shadergroup_exec;
        Intersector                                             m_intersector;
        Tracer                                                  m_tracer;
        ShadingContext                                          m_shading_context;
        Vector2d                                                m_dx;
        Vector2d                                                m_dy;
        // Two slots used in turn, so that the surface just left stays intact while the next hit is
        // written.
        ShadingPoint                                            m_shading_points[2];

        // False when the iteration limit ended the loop.
        bool trace_and_composite(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            ShadingRay&                 ray,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result)
        {
            // Null for the first trace, since a camera ray does not start on a surface.
            const ShadingPoint* previous = nullptr;

            for (std::size_t iteration = 1; iteration < m_max_iterations; ++iteration)
            {
                // The parity of the iteration selects the slot: 1 uses slot 1, 2 uses slot 0, 3
                // uses slot 1 again. The slot cleared below is thus not the one that previous
                // points to.
                ShadingPoint& shading_point = m_shading_points[iteration & 1];

                m_arena.clear();
                shading_point.clear();
                // The intersector is told which surface the ray starts from, as a continued ray
                // begins exactly on it and could otherwise meet it again.
                m_intersector.trace(ray, shading_point, previous);

                const bool hit = shading_point.hit_surface();

                // The first surface needs no compositing and is shaded directly into the caller's
                // result. Later ones go through a local result, because shading writes into the
                // result it is given and would overwrite what lies in front.
                if (iteration == 1)
                {
                    // Nothing was hit at all, so the environment is the whole sample.
                    if (!hit)
                    {
                        m_shading_engine.shade_environment(
                            sampling_context, pixel_context, m_shading_context,
                            shading_point, aov_accumulators, shading_result);
                        return true;
                    }

                    // A true return means that shading has settled the sample and nothing behind
                    // the surface is to be added, whatever its opacity.
                    if (m_shading_engine.shade_hit_point(
                            sampling_context, pixel_context, m_shading_context,
                            shading_point, aov_accumulators, shading_result))
                        return true;
                }
                else
                {
                    ShadingResult local_result;
                    // Same AOV count as the accumulated result, so that the two can be composited
                    // entry by entry.
                    local_result.clear(shading_result.m_aov_count);

                    // The environment lies behind everything, so a miss is final: the comma
                    // operator drops the call's own value and yields true.
                    const bool final =
                        hit
                            ? m_shading_engine.shade_hit_point(
                                  sampling_context, pixel_context, m_shading_context,
                                  shading_point, aov_accumulators, local_result)
                            : (m_shading_engine.shade_environment(
                                  sampling_context, pixel_context, m_shading_context,
                                  shading_point, aov_accumulators, local_result), true);

                    // The accumulated result is the nearer layer and goes over the new one. This
                    // order matters, as the loop walks away from the camera.
                    shading_result.composite_over(local_result);

                    if (final)
                        return true;
                }

                // What lies behind could add too little to be worth tracing. With the default
                // threshold, surfaces of opacity 0.5 stop the ray at the tenth: 1 - 0.5^10 is
                // about 0.99902, above 0.999, while nine reach about 0.998. The comparison is
                // strict, so an opacity equal to the threshold continues.
                if (shading_result.m_main.a > m_opacity_threshold)
                    return true;

                // Continue the same ray behind the surface, its distances still counted
                // from where it started.
                const double distance = shading_point.get_distance();
                // The hit distance is measured from the current origin, so the total must be
                // accumulated. With hits 2 and then 3 units further on, the origin distance grows
                // by 2, then by 5 in all. The direction is unchanged.
                ray.m_org = shading_point.get_ray().m_org + distance * ray.m_dir;
                ray.m_origin_distance += static_cast<float>(distance);

                // The offset rays advance by the same distance along their own directions. Left
                // behind, they would no longer match the main ray, and the footprint derived from
                // them at the next surface would be wrong.
                if (ray.m_has_differentials)
                {
                    ray.m_rx.m_org += distance * ray.m_rx.m_dir;
                    ray.m_ry.m_org += distance * ray.m_ry.m_dir;
                }

                // Stays valid through the next iteration, which fills the other slot.
                previous = &shading_point;
            }

            // Reached with a result that may still be partly transparent; the caller logs the
            // limit and keeps the result.
            return false;
        }
    };
}

// Keeps references to the scene-wide objects, which must outlive the factory and its renderers,
// and copies the parameters. The lighting engine factory may be null.
GenericSampleRendererFactory::GenericSampleRendererFactory(
    const Scene&            scene,
    const Frame&            frame,
    const TraceContext&     trace_context,
    TextureStore&           texture_store,
    ILightingEngineFactory* lighting_engine_factory,
    ShadingEngine&          shading_engine,
    OIIOTextureSystem&      oiio_texture_system,
    OSLShadingSystem&       shading_system,
    const ParamArray&       params)
  : m_scene(scene)
  , m_frame(frame)
  , m_trace_context(trace_context)
  , m_texture_store(texture_store)
  , m_lighting_engine_factory(lighting_engine_factory)
  , m_shading_engine(shading_engine)
  , m_oiio_texture_system(oiio_texture_system)
  , m_shading_system(shading_system)
  , m_params(params)
{
}

void GenericSampleRendererFactory::release()
{
    delete this;
}

// Renderers made here share the scene, texture store, shading engine and shading systems but have
// their own caches, arena and lighting engine. The caller ends a renderer's life with release().
ISampleRenderer* GenericSampleRendererFactory::create(const std::size_t thread_index)
{
    return
        new GenericSampleRenderer(
            m_scene,
            m_frame,
            m_trace_context,
            m_texture_store,
            m_lighting_engine_factory,
            m_shading_engine,
            m_oiio_texture_system,
            m_shading_system,
            thread_index,
            m_params);
}

// Defaults are given as text and repeat those that the renderer's constructor falls back on, so a
// change to the transparency threshold or self-intersection default must be made in both places.
Dictionary GenericSampleRendererFactory::get_params_metadata()
{
    const ParamMetadata params[] =
    {
        { "transparency_threshold",    "float", "0.001", nullptr, nullptr, "0.0",   "1.0",   "Transparency Threshold",    "Camera rays stop at surfaces once their opacity exceeds 1 minus this value" },
        { "max_iterations",            "int",   "100",   nullptr, nullptr, "1",     nullptr, "Max Iterations",            "Maximum number of surfaces a camera ray meets, plus one" },
        { "report_self_intersections", "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Report Self Intersections", "Log the rays that hit the surface they left (diagnostic)" }
    };

    return make_params_metadata(params);
}

}   // namespace renderer
