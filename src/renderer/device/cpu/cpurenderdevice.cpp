/*
 * Renders a project on the CPU, holding the OpenImageIO texture system, the texture store, the OSL
 * shading system and the renderer components built on top of them. The constructor sets up only
 * the texture side; initialize() adds the shading system when the scene has shader groups, builds
 * the components and prepares the groups. It must succeed before checkpoints are loaded or frames
 * are begun and rendered, since those calls go straight to the components. A repeated initialize()
 * keeps the texture and shading systems and replaces the components, and destruction runs from the
 * users down to what they use.
 */
#include "renderer/device/cpu/cpurenderdevice.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/renderercomponents.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/osllibrary.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/texture.h>
#include <OpenImageIO/ustring.h>

#include <cstdint>
#include <exception>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Searches this group first, then nested assemblies depth first, and stops at the first hit. A
    // group counts by being defined, whether or not anything uses it.
    bool has_shader_groups(const BaseGroup& group)
    {
        if (!group.shader_groups().empty())
            return true;

        for (const Assembly& assembly : group.assemblies())
        {
            if (has_shader_groups(assembly))
                return true;
        }

        return false;
    }

    // The shading system of a project without shader groups, which runs none: its
    // rendering threads get no OSL state, and nothing of OSL is loaded for it.
    class ShadingSystemWithoutShaders final
      : public OSLShadingSystem
    {
      public:
        // The single instance has static storage, so releasing it must not delete it.
        void release() override {}

        bool attribute(OIIO::string_view, OIIO::TypeDesc, const void*) override { return false; }
        bool getattribute(OIIO::string_view, OIIO::TypeDesc, void*) override { return false; }
        bool getattribute(OSL::ShaderGroup*, OIIO::string_view, OIIO::TypeDesc, void*) override { return false; }

        OSL::ShaderGroupRef ShaderGroupBegin(OIIO::string_view) override { return OSL::ShaderGroupRef(); }
        bool ShaderGroupEnd() override { return false; }
        bool Parameter(OIIO::string_view, OIIO::TypeDesc, const void*, bool) override { return false; }
        bool Shader(OIIO::string_view, OIIO::string_view, OIIO::string_view) override { return false; }
        bool ConnectShaders(OIIO::string_view, OIIO::string_view, OIIO::string_view, OIIO::string_view) override { return false; }
        bool LoadMemoryCompiledShader(OIIO::string_view, OIIO::string_view) override { return false; }
        void optimize_group(OSL::ShaderGroup*, OSL::ShadingContext*, bool) override {}

        void register_closure(
            OIIO::string_view, int, const OSL::ClosureParam*, OSL::PrepareClosureFunc, OSL::SetupClosureFunc) override {}
        bool query_closure(const char**, int*, const OSL::ClosureParam**) override { return false; }

        // Callers get null for the thread state and the context, and the matching destroy and
        // release calls accept it by doing nothing.
        OSL::PerThreadInfo* create_thread_info() override { return nullptr; }
        void destroy_thread_info(OSL::PerThreadInfo*) override {}
        OSL::ShadingContext* get_context(OSL::PerThreadInfo*, OIIO::TextureSystem::Perthread*) override { return nullptr; }
        void release_context(OSL::ShadingContext*) override {}

        bool execute(OSL::ShadingContext&, OSL::ShaderGroup&, OSL::ShaderGlobals&) override { return false; }

        OSL::RendererServices* renderer() const override { return nullptr; }
    };

    // Shared by all devices, which works because it holds no state.
    ShadingSystemWithoutShaders g_shading_system_without_shaders;
}

// The project must already have a scene, because the texture store is bound to it here.
CPURenderDevice::CPURenderDevice(Project& project, const ParamArray& params)
  : RenderDeviceBase(project, params)
  , m_error_handler(new OIIOErrorHandler())
  , m_texture_store(*project.get_scene(), params.child("texture_store"))
{
    LOG_DEBUG(global_logger(), "creating oiio texture system...");
    m_texture_system.reset(OIIOTextureSystemFactory::create(false));

    OIIO::TextureSystem& texture_system = m_texture_system->get();
    // Scanline images and images without mip levels are read as they are: with automip off, no
    // levels are generated for them.
    texture_system.attribute("automip", 0);
    texture_system.attribute("accept_untiled", 1);
    texture_system.attribute("accept_unmipped", 1);
    // One-channel textures fill red, green and blue instead of red alone.
    texture_system.attribute("gray_to_rgb", 1);
    texture_system.attribute("latlong_up", "y");
    // Lookups use 1 - t in place of t, so t = 0.25 reads at 0.75.
    texture_system.attribute("flip_t", 1);
}

CPURenderDevice::~CPURenderDevice()
{
    // The components go first: they were given references to the texture store, the texture system
    // and the shading system.
    m_components.reset();

    if (m_shading_system)
    {
        LOG_DEBUG(global_logger(), "destroying osl shading system...");
        // The order matters: the scene's optimized groups were made by the shading system and must
        // go before it, and the shading system was given a pointer to the renderer services, so
        // these go last.
        get_project().get_scene()->release_optimized_osl_shader_groups();
        m_shading_system.reset();
        m_renderer_services.reset();
    }

    // Statistics have to be fetched while the texture system still exists.
    const std::string stats =
        prefix_all_lines(trim_both(m_texture_system->get().getstats(1, true)), "oiio: ");
    LOG_DEBUG(global_logger(), "%s", stats.c_str());

    LOG_DEBUG(global_logger(), "destroying oiio texture system...");
    m_texture_system.reset();
    // Outlives the shading system, which was given a pointer to it.
    m_error_handler.reset();

    LOG_DEBUG(global_logger(), "%s", m_texture_store.get_statistics().to_string(30).c_str());
}

// May throw, leaving the services set without a shading system; initialize() catches that and
// resets both.
void CPURenderDevice::create_shading_system()
{
    // Made first, since the shading system takes a pointer to the services.
    m_renderer_services.reset(osl_library().create_renderer_services(get_project(), m_texture_system->get()));

    LOG_DEBUG(global_logger(), "creating osl shading system...");
    m_shading_system.reset(
        OSLShadingSystemFactory::create(
            m_renderer_services.get(),
            m_texture_system.get(),
            m_error_handler.get()));

    // Shader parameters are not overridden by geometry unless they say so, which lets OSL fold
    // them into constants.
    m_shading_system->attribute("lockgeom", 1);
    // The renderer's linear RGB has the Rec. 709 primaries; OSL names its colour spaces by them.
    m_shading_system->attribute("colorspace", "Rec709");
    // Makes world space the common space, the one in which shaders receive their positions.
    m_shading_system->attribute("commonspace", "world");
    m_shading_system->attribute("statistics:level", 1);

    // OSL ties each name to a ray type bit by its position in the array, so the order of the flags
    // has to be kept.
    OIIO::ustring ray_types[VisibilityFlags::Count];
    for (std::size_t i = 0; i < VisibilityFlags::Count; ++i)
        ray_types[i] = OIIO::ustring(VisibilityFlags::Names[i]);

    m_shading_system->attribute(
        "raytypes",
        OIIO::TypeDesc(OIIO::TypeDesc::STRING, static_cast<int>(VisibilityFlags::Count)),
        ray_types);

    // Closures have to be known before shader groups that use them are optimized with this system.
    register_closures(*m_shading_system);
}

Dictionary CPURenderDevice::get_metadata()
{
    return Dictionary();
}

// Returns false when the shading system cannot be made, the shader groups cannot be prepared or
// the components cannot be created. The steps build on each other: the shading system precedes the
// components that refer to it, and the search paths are set before the groups are optimized.
bool CPURenderDevice::initialize(
    const SearchPaths&      resource_search_paths,
    ITileCallbackFactory*   tile_callback_factory,
    IAbortSwitch&           abort_switch)
{
    Project& project = get_project();
    const std::string search_paths = project.search_paths().to_string_reversed(':').c_str();

    OIIO::TextureSystem& texture_system = m_texture_system->get();

    const std::uint64_t max_size =
        get_params().child("texture_store").get_optional<std::uint64_t>("max_size", TextureStore::get_default_size());
    LOG_INFO(global_logger(), "setting oiio texture cache size to %s.", pretty_size(max_size, 1).c_str());
    // Converts bytes to megabytes of 1024 * 1024 bytes and keeps the fraction: 268435456 becomes
    // 256 and 1572864 becomes 1.5.
    texture_system.attribute("max_memory_MB", static_cast<float>(max_size / 1048576.0));

    std::string texture_search_paths;
    texture_system.getattribute("searchpath", texture_search_paths);
    // Invalidating discards every cached texture, so it is done only when the paths changed; the
    // same file name may then lead to another file.
    if (texture_search_paths != search_paths)
    {
        LOG_INFO(global_logger(), "setting oiio search paths to %s", search_paths.c_str());
        texture_system.invalidate_all(true);
        texture_system.attribute("searchpath", search_paths);
    }

    texture_system.attribute("plugin_searchpath", search_paths);

    // OSL is loaded, and its shading system made, for the first render of shader groups.
    const bool shader_groups = has_shader_groups(*project.get_scene());
    // An existing shading system is reused, so its settings and closures are set up once.
    if (shader_groups && !m_shading_system)
    {
        try
        {
            create_shading_system();
        }
        catch (const std::exception& e)
        {
            LOG_ERROR(global_logger(), "cannot render the project's shader groups: %s", e.what());
            // Clears a half-made pair, so that a later initialize() starts over instead of finding
            // a shading system that is not ready.
            m_shading_system.reset();
            m_renderer_services.reset();
            return false;
        }
    }

    // Asks for the system, not for shader groups: one kept from an earlier call is still handed to
    // the components below, even if the scene has lost its groups.
    if (m_shading_system)
        m_renderer_services->initialize(m_texture_store);

    std::unique_ptr<RendererComponents> components(
        new RendererComponents(
            project,
            get_params(),
            tile_callback_factory,
            m_texture_store,
            *m_texture_system,
            m_shading_system ? *m_shading_system : g_shading_system_without_shaders));
    // The previous components are destroyed here, after their replacements were constructed.
    m_components = std::move(components);

    // The folders that the project's shaders may read from.
    const SearchPaths shader_search_paths = project.search_paths().confined_to_root_and_environment();

    // The shading system is never null in this branch: it was made above, or the function has
    // returned.
    if (shader_groups)
    {
        const std::string osl_search_paths = shader_search_paths.to_string_reversed(':').c_str();

        OIIO::ustring current_osl_search_paths;
        m_shading_system->getattribute("searchpath:shader", OIIO::TypeDesc::TypeString, &current_osl_search_paths);
        // Groups optimized under other paths may hold shaders found in other folders, so they are
        // dropped and made again further down. Unchanged paths keep them.
        if (current_osl_search_paths.string() != osl_search_paths)
        {
            LOG_INFO(global_logger(), "setting osl shader search paths to %s", osl_search_paths.c_str());
            project.get_scene()->release_optimized_osl_shader_groups();
            m_shading_system->attribute("searchpath:shader", osl_search_paths);
        }
    }

    // Making a compiler loads nothing of OSL: compiling does.
    if (resource_search_paths.exist("stdosl.h"))
    {
        const APIString stdosl_path = resource_search_paths.qualify("stdosl.h");
        LOG_INFO(global_logger(), "found OSL headers in %s", stdosl_path.c_str());
        m_shader_compiler = ShaderCompilerFactory::create(stdosl_path.c_str());

        // Sources include headers from those folders, besides stdosl.h's folder.
        m_shader_compiler->add_include_paths(shader_search_paths);
    }
    else LOG_INFO(global_logger(), "OSL headers not found.");

    // Runs after the search paths and closures are set. The compiler pointer is null when no OSL
    // headers have been found so far.
    if (shader_groups &&
        !project.get_scene()->create_optimized_osl_shader_groups(
            *m_shading_system,
            m_shader_compiler.get(),
            &abort_switch))
        return false;

    return m_components->create();
}

// Only refreshes the project's trace context, and has no failing case.
bool CPURenderDevice::build_or_update_scene()
{
    get_project().update_trace_context();
    return true;
}

bool CPURenderDevice::load_checkpoint(Frame& frame, const std::size_t pass_count)
{
    // The framebuffer factory belongs to the components, so the checkpoint can be loaded only
    // after initialize().
    return frame.load_checkpoint(m_components->get_shading_result_framebuffer_factory(), pass_count);
}

IRendererController* CPURenderDevice::get_frame_renderer_controller()
{
    // Gives null, not an error, before initialize() or when the components have no frame renderer.
    IFrameRenderer* frame_renderer = m_components ? m_components->get_frame_renderer() : nullptr;
    return frame_renderer != nullptr ? frame_renderer->get_renderer_controller() : nullptr;
}

bool CPURenderDevice::on_render_begin(OnRenderBeginRecorder& recorder, IAbortSwitch* abort_switch)
{
    return m_components->on_render_begin(recorder, abort_switch);
}

bool CPURenderDevice::on_frame_begin(OnFrameBeginRecorder& recorder, IAbortSwitch* abort_switch)
{
    return m_components->on_frame_begin(recorder, abort_switch);
}

const IRenderContext& CPURenderDevice::get_render_context() const
{
    return m_render_context;
}

IRendererController::Status CPURenderDevice::render_frame(
    ITileCallbackFactory*   tile_callback_factory,
    IRendererController&    renderer_controller,
    IAbortSwitch&           abort_switch)
{
    // Unlike the getter above, this requires both the components and a frame renderer.
    IFrameRenderer& frame_renderer = *m_components->get_frame_renderer();

    frame_renderer.start_rendering();

    // The status obtained here decides how the frame renderer is left.
    const IRendererController::Status status = wait_for_event(frame_renderer, renderer_controller);

    switch (status)
    {
      case IRendererController::TerminateRendering:
      case IRendererController::AbortRendering:
      case IRendererController::ReinitializeRendering:
        // These three outcomes end the work with the current components, so the frame renderer is
        // terminated, not just stopped.
        frame_renderer.terminate_rendering();
        break;

      case IRendererController::RestartRendering:
        // A restart goes on with the same frame renderer, so it is only stopped and can be started
        // again by the next call.
        frame_renderer.stop_rendering();
        break;

      // Other statuses are passed on without stopping or terminating anything.
      default:
        break;
    }

    return status;
}

void CPURenderDevice::print_settings() const
{
    // Prints nothing before initialize() has built the components.
    if (m_components)
        m_components->print_settings();
}

}   // namespace renderer
