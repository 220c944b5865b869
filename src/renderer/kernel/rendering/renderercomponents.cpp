/*
 * Builds the chain of rendering components for a project and keeps it alive. Construction makes
 * only the shading engine; create() then makes the parts from the lighting engine up to the frame
 * renderer, each step reading its parameter and using what earlier steps stored. Light samplers
 * and the pass callback are made along the way, when the chosen lighting engine or sample
 * generator needs them. The parts refer to each other by plain pointers and references, so the
 * destructor takes the chain down from the top. Render and frame notifications go to the shading
 * engine alone.
 */
#include "renderer/kernel/rendering/renderercomponents.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/forwardlightsampler.h"
#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/lighting/lighttracing/lighttracingsamplegenerator.h"
#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmparameters.h"
#include "renderer/kernel/lighting/sppm/sppmpasscallback.h"
#include "renderer/kernel/rendering/debug/blanksamplerenderer.h"
#include "renderer/kernel/rendering/debug/debugsamplerenderer.h"
#include "renderer/kernel/rendering/generic/genericsamplegenerator.h"
#include "renderer/kernel/rendering/generic/genericsamplerenderer.h"
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/ipasscallback.h"
#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"
#include "renderer/kernel/rendering/rendererchainfactories.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/log/logger.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // A chain part named by an empty value would be missing further down the chain,
    // where the error could no longer say which parameter left it out.
    bool check_not_given_empty(const ParamArray& params, const char* name)
    {
        // Only a parameter that is present and empty fails. An absent one passes, since a
        // progressive render needs neither a pixel renderer nor a tile renderer.
        if (params.strings().exist(name) && params.get_optional<std::string>(name, "").empty())
            return report_invalid_chain_value(name, "");

        return true;
    }
}

// The project must already have a scene and a frame, as both pointers are dereferenced here. The
// frame renderer stays null until create() has succeeded.
RendererComponents::RendererComponents(
    const Project&          project,
    const ParamArray&       params,
    ITileCallbackFactory*   tile_callback_factory,
    TextureStore&           texture_store,
    OIIOTextureSystem&      oiio_texture_system,
    OSLShadingSystem&       shading_system)
  : m_project(project)
  , m_params(params)
  , m_tile_callback_factory(tile_callback_factory)
  , m_scene(*project.get_scene())
  , m_frame(*project.get_frame())
  , m_trace_context(project.get_trace_context())
  , m_shading_engine(get_child_and_inherit_globals(params, "shading_engine"))
  , m_texture_store(texture_store)
  , m_oiio_texture_system(oiio_texture_system)
  , m_shading_system(shading_system)
{
}

RendererComponents::~RendererComponents()
{
    // The frame renderer goes first because it was built over the parts below, the pass callback
    // among them. The tile renderer factory goes before the framebuffer and pixel renderer
    // factories it uses, and the sample renderer factory before the lighting engine factory. The
    // light samplers are not named here, so they are destroyed with the remaining members, after
    // the factories that refer to them.
    m_frame_renderer.reset();
    m_pass_callback.reset();
    m_tile_renderer_factory.reset();
    m_framebuffer_factory.reset();
    m_pixel_renderer_factory.reset();
    m_sample_generator_factory.reset();
    m_sample_renderer_factory.reset();
    m_lighting_engine_factory.reset();
}

// The order of the steps matters: a generic tile renderer needs the pixel renderer factory, which
// needs the sample renderer factory, which in its generic form needs the lighting engine factory.
// The first failure skips all later steps; parts made until then stay in their members until the
// destructor releases them.
bool RendererComponents::create()
{
    return
        create_lighting_engine_factory() &&
        create_sample_renderer_factory() &&
        create_sample_generator_factory() &&
        // The adaptive tile renderer samples pixels itself: the settings write no pixel renderer for it.
        (m_params.get_optional<std::string>("tile_renderer", "") == "adaptive" ||
         check_not_given_empty(m_params, "pixel_renderer")) &&
        create_pixel_renderer_factory(
            m_params,
            m_frame,
            m_sample_renderer_factory.get(),
            m_pixel_renderer_factory) &&
        create_shading_result_framebuffer_factory(
            m_params,
            m_frame,
            m_framebuffer_factory) &&
        check_not_given_empty(m_params, "tile_renderer") &&
        create_tile_renderer_factory(
            m_params,
            m_frame,
            m_sample_renderer_factory.get(),
            m_pixel_renderer_factory.get(),
            m_framebuffer_factory.get(),
            m_tile_renderer_factory) &&
        create_frame_renderer();
}

bool RendererComponents::create_lighting_engine_factory()
{
    // An empty value succeeds without an engine and leaves the decision to the sample renderer
    // step: "generic" refuses to go on, while "blank" and "debug" need no engine.
    const std::string value = m_params.get_required<std::string>("lighting_engine", "pt");
    if (value.empty())
        return true;

    // Each engine gets the light samplers it draws from.
    if (value == "pt")
        m_backward_light_sampler.reset(new BackwardLightSampler(m_scene, m_params.child("light_sampler")));
    if (value == "bdpt")
        m_forward_light_sampler.reset(new ForwardLightSampler(m_scene, m_params.child("light_sampler")));

    // Photons start from the forward sampler, direct lighting at camera vertices draws
    // from the backward one; the pass callback traces the photons between passes.
    if (value == "sppm")
    {
        // Both samplers read the same "light_sampler" block, and both must exist before they are
        // dereferenced below.
        m_backward_light_sampler.reset(new BackwardLightSampler(m_scene, m_params.child("light_sampler")));
        m_forward_light_sampler.reset(new ForwardLightSampler(m_scene, m_params.child("light_sampler")));

        // One set of parameters serves both the pass callback and the engine factory, so that
        // photon tracing and lighting work with the same settings.
        const SPPMParameters params(get_child_and_inherit_globals(m_params, "sppm"));

        auto_release_ptr<SPPMPassCallback> pass_callback(
            new SPPMPassCallback(
                m_scene,
                *m_forward_light_sampler,
                m_trace_context,
                m_texture_store,
                m_oiio_texture_system,
                m_shading_system,
                params));

        m_lighting_engine_factory.reset(
            new SPPMLightingEngineFactory(
                *pass_callback,
                *m_forward_light_sampler,
                *m_backward_light_sampler,
                params));

        // Handing over ownership does not move the callback itself, so the reference held by the
        // engine factory stays valid. create_frame_renderer() later passes this pointer to the
        // tiled frame renderer.
        m_pass_callback = pass_callback;
        return true;
    }

    // Qualified because the member function of the same name hides the free one. A name that
    // matches no engine arrives here with both samplers null and is reported by the free function.
    return
        renderer::create_lighting_engine_factory(
            m_params,
            m_project,
            m_backward_light_sampler.get(),
            m_forward_light_sampler.get(),
            m_project.get_light_path_recorder(),
            m_lighting_engine_factory);
}

bool RendererComponents::create_sample_renderer_factory()
{
    // An empty value is not let through here: it matches no model and fails at the end, so later
    // steps can count on a sample renderer factory.
    const std::string value = m_params.get_required<std::string>("sample_renderer", "generic");

    if (value == "generic")
    {
        // Without a lighting engine every surface would render black.
        if (!m_lighting_engine_factory)
            return report_invalid_chain_value("lighting_engine", m_params.get_optional<std::string>("lighting_engine", ""));

        // The lighting engine factory is passed as a plain pointer and stays owned by this object,
        // so it must outlive the factory made here.
        m_sample_renderer_factory.reset(
            new GenericSampleRendererFactory(
                m_scene,
                m_frame,
                m_trace_context,
                m_texture_store,
                m_lighting_engine_factory.get(),
                m_shading_engine,
                m_oiio_texture_system,
                m_shading_system,
                get_child_and_inherit_globals(m_params, "generic_sample_renderer")));

        return true;
    }

    if (value == "blank")
    {
        m_sample_renderer_factory.reset(new BlankSampleRendererFactory());
        return true;
    }

    if (value == "debug")
    {
        m_sample_renderer_factory.reset(new DebugSampleRendererFactory());
        return true;
    }

    return report_invalid_chain_value("sample_renderer", value);
}

bool RendererComponents::create_sample_generator_factory()
{
    // The parameter may be absent or empty, which leaves the factory null. Only the progressive
    // frame renderer objects to that.
    const std::string value = m_params.get_optional<std::string>("sample_generator", "");

    if (value.empty())
        return true;

    // The sample renderer factory exists: its step failed otherwise.
    if (value == "generic")
    {
        m_sample_generator_factory.reset(
            new GenericSampleGeneratorFactory(
                m_frame,
                m_sample_renderer_factory.get(),
                get_child_and_inherit_globals(m_params, "generic_sample_generator")));

        return true;
    }

    if (value == "lighttracing")
    {
        // Shared with the lighting engine when it made one.
        if (!m_forward_light_sampler)
            m_forward_light_sampler.reset(new ForwardLightSampler(m_scene, m_params.child("light_sampler")));

        // This generator is not given the sample renderer factory, though that step must still
        // have succeeded. With "pt" as the lighting engine, the forward sampler was made just
        // above; with "bdpt" or "sppm" it is the one the engine already uses.
        m_sample_generator_factory.reset(
            new LightTracingSampleGeneratorFactory(
                m_project,
                m_frame,
                m_trace_context,
                m_texture_store,
                *m_forward_light_sampler,
                m_oiio_texture_system,
                m_shading_system,
                get_child_and_inherit_globals(m_params, "lighttracing_sample_generator")));

        return true;
    }

    return report_invalid_chain_value("sample_generator", value);
}

bool RendererComponents::create_frame_renderer()
{
    // An absent parameter takes this branch too, and the free function then falls back to
    // "generic". A sample generator factory made earlier goes unused on this path.
    if (m_params.get_optional<std::string>("frame_renderer", "") != "progressive")
    {
        return
            renderer::create_frame_renderer(
                m_params,
                m_frame,
                m_framebuffer_factory.get(),
                m_tile_renderer_factory.get(),
                m_tile_callback_factory,
                m_pass_callback.get(),
                m_frame_renderer);
    }

    // Photon passes need the tiled frame renderer's pass callbacks.
    if (m_params.get_optional<std::string>("lighting_engine", "pt") == "sppm")
    {
        LOG_ERROR(global_logger(), "cannot use the progressive frame renderer together with the sppm lighting engine.");
        return false;
    }

    // The pointer is null when "sample_generator" was absent or empty, which its own step accepts.
    if (!m_sample_generator_factory)
    {
        LOG_ERROR(global_logger(), "cannot use the progressive frame renderer without a sample generator.");
        return false;
    }

    // Only the sample generator factory is taken from the chain: tile, pixel and framebuffer
    // factories made earlier are not used here, and no pass callback is passed.
    m_frame_renderer.reset(
        ProgressiveFrameRendererFactory::create(
            m_project,
            m_sample_generator_factory.get(),
            m_tile_callback_factory,
            get_child_and_inherit_globals(m_params, "progressive_frame_renderer")));

    return true;
}

// The result is the shading engine's own; the frame renderer and the factories are not told from
// here.
bool RendererComponents::on_render_begin(OnRenderBeginRecorder& recorder, IAbortSwitch* abort_switch)
{
    return m_shading_engine.on_render_begin(m_project, recorder, abort_switch);
}

bool RendererComponents::on_frame_begin(OnFrameBeginRecorder& recorder, IAbortSwitch* abort_switch)
{
    return m_shading_engine.on_frame_begin(m_project, recorder, abort_switch);
}

void RendererComponents::print_settings() const
{
    // Prints nothing, without an error, when create() has not run or has failed.
    if (m_frame_renderer)
        m_frame_renderer->print_settings();
}

IShadingResultFrameBufferFactory* RendererComponents::get_shading_result_framebuffer_factory() const
{
    // This object keeps ownership. The pointer is null until create() has reached that step, and
    // stays null when "shading_result_framebuffer" was given as empty.
    return m_framebuffer_factory.get();
}

IFrameRenderer* RendererComponents::get_frame_renderer() const
{
    // Null until the last step of create() has succeeded. The caller must not release it or use it
    // after this object is gone.
    return m_frame_renderer.get();
}

}   // namespace renderer
