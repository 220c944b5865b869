/*
 * Implements the root object of a scene description, along with a process-wide table of claims
 * through which renders, writes and holds on different threads see each other. A project keeps its
 * state in an Impl whose member order fixes the order of construction and destruction. The table
 * is keyed by project address and guarded by one mutex; a project enters its live list when
 * constructed and leaves it when destroyed. Beginning a render or a write tests and records the
 * claim under one lock, and a successful begin must be matched by its end call. ProjectHold finds
 * its project through the live list.
 */
#include "renderer/modeling/project/project.h"

#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Drawn once during static initialization, so all projects of a run share it.
    const UniqueID g_class_uid = new_guid();

    // Lets plug-ins exporting "lanterrow_create_<kind>_factory" add models to the registrar.
    template <typename Registrar>
    void register_plugin_handler(PluginStore& plugin_store, const char* kind, Registrar& registrar)
    {
        // The kind "bsdf" gives the entry point "lanterrow_create_bsdf_factory". The handler
        // captures the registrar by reference, so the registrar must be alive whenever the handler
        // runs; Impl owns both the store and the registrars.
        plugin_store.register_plugin_handler(
            format("lanterrow_create_{0}_factory", kind).c_str(),
            [&registrar](Plugin* plugin, void* plugin_entry_point)
            {
                registrar.register_factory_plugin(plugin, plugin_entry_point);
            });
    }

    // The projects that renders and writes claim, under their mutex.
    struct ClaimedProjects
    {
        // Taken for every access to the four lists. It is not recursive, so code that holds it
        // must not call begin_claim(), end_claim() or is_claimed().
        std::mutex                      m_mutex;
        // Projects from the end of their constructor to the start of their destructor. ProjectHold
        // searches this list, so the projects it looks into still have their impl.
        std::vector<const Project*>     m_live;
        // At most one entry per project, since begin_rendering() refuses a second one.
        std::vector<const Project*>     m_rendering;
        // At most one entry per project as well, possibly next to an entry in m_rendering when the
        // write began during a render.
        std::vector<const Project*>     m_writing;
        std::vector<const Project*>     m_holding;      // by ProjectHold, once per hold
    };

    // A function-local static is built on the first call, under the language's own locking, so
    // even a project created during static initialization finds the table ready.
    ClaimedProjects& claimed_projects()
    {
        static ClaimedProjects projects;
        return projects;
    }

    // One kind of claim: the projects that it holds.
    typedef std::vector<const Project*> ClaimedProjects::* ClaimKind;

    // Takes no lock: the caller already holds the mutex.
    bool holds(const std::vector<const Project*>& projects, const Project* project)
    {
        return std::find(projects.begin(), projects.end(), project) != projects.end();
    }

    // Claims the project of that kind, unless a claim of a refusing kind holds it.
    bool begin_claim(const Project* project, const ClaimKind kind, const std::initializer_list<ClaimKind> refusing)
    {
        // The test and the insertion share one lock. With separate locks, two renders could both
        // find the project free and both claim it.
        ClaimedProjects& claimed = claimed_projects();
        std::lock_guard<std::mutex> lock(claimed.m_mutex);

        // Any one refusing kind is enough to fail, and then nothing is recorded. While a render
        // holds the project, a second render finds it in m_rendering and gets false; a write looks
        // in m_writing alone and gets true.
        for (const ClaimKind refused : refusing)
        {
            if (holds(claimed.*refused, project))
                return false;
        }

        (claimed.*kind).push_back(project);
        return true;
    }

    // The table does not record who made a claim, so this may be called only after the matching
    // begin succeeded. A caller that was refused would otherwise drop the claim of the one that
    // holds the project.
    void end_claim(const Project* project, const ClaimKind kind)
    {
        ClaimedProjects& claimed = claimed_projects();
        std::lock_guard<std::mutex> lock(claimed.m_mutex);

        // One occurrence: holds of the same project add up.
        std::vector<const Project*>& projects = claimed.*kind;
        // With two holds on one project the list has it twice; ending one leaves the other, and
        // the project still counts as held. A project that is not listed changes nothing.
        const auto i = std::find(projects.begin(), projects.end(), project);
        if (i != projects.end())
            projects.erase(i);
    }

    // The answer may be out of date as soon as the lock is released. Code that must exclude others
    // relies on the result of begin_claim() instead.
    bool is_claimed(const Project* project, const ClaimKind kind)
    {
        ClaimedProjects& claimed = claimed_projects();
        std::lock_guard<std::mutex> lock(claimed.m_mutex);

        return holds(claimed.*kind, project);
    }
}

// The order of the members matters: one that uses another while being built or destroyed must be
// declared after it.
struct Project::Impl
{
    // Built in this order and destroyed in the reverse one; see the class comment.
    PluginStore                             m_plugin_store;
    AOVFactoryRegistrar                     m_aov_factory_registrar;
    AssemblyFactoryRegistrar                m_assembly_factory_registrar;
    BSDFFactoryRegistrar                    m_bsdf_factory_registrar;
    BSSRDFFactoryRegistrar                  m_bssrdf_factory_registrar;
    CameraFactoryRegistrar                  m_camera_factory_registrar;
    EDFFactoryRegistrar                     m_edf_factory_registrar;
    EnvironmentEDFFactoryRegistrar          m_environment_edf_factory_registrar;
    EnvironmentShaderFactoryRegistrar       m_environment_shader_factory_registrar;
    LightFactoryRegistrar                   m_light_factory_registrar;
    MaterialFactoryRegistrar                m_material_factory_registrar;
    ObjectFactoryRegistrar                  m_object_factory_registrar;
    PostProcessingStageFactoryRegistrar     m_post_processing_stage_factory_registrar;
    SurfaceShaderFactoryRegistrar           m_surface_shader_factory_registrar;
    TextureFactoryRegistrar                 m_texture_factory_registrar;
    VolumeFactoryRegistrar                  m_volume_factory_registrar;
    std::size_t                             m_format_revision;
    std::string                             m_path;
    SearchPaths                             m_search_paths;
    auto_release_ptr<Scene>                 m_scene;
    auto_release_ptr<Frame>                 m_frame;
    auto_release_ptr<Display>               m_display;
    ConfigurationContainer                  m_configurations;
    LightPathRecorder                       m_light_path_recorder;
    // Declared last and so destroyed first, while the scene it was created on still exists.
    std::unique_ptr<TraceContext>           m_trace_context;

    // The registrars get empty search paths rather than the project's own, which are declared
    // later and not yet built at that point. The light-path recorder receives a project whose
    // constructor is still running, without a name or an impl pointer.
    explicit Impl(const Project& project)
      : m_aov_factory_registrar(SearchPaths())
      , m_assembly_factory_registrar(SearchPaths())
      , m_bsdf_factory_registrar(SearchPaths())
      , m_bssrdf_factory_registrar(SearchPaths())
      , m_camera_factory_registrar(SearchPaths())
      , m_edf_factory_registrar(SearchPaths())
      , m_environment_edf_factory_registrar(SearchPaths())
      , m_environment_shader_factory_registrar(SearchPaths())
      , m_light_factory_registrar(SearchPaths())
      , m_material_factory_registrar(SearchPaths())
      , m_object_factory_registrar(SearchPaths())
      , m_post_processing_stage_factory_registrar(SearchPaths())
      , m_surface_shader_factory_registrar(SearchPaths())
      , m_texture_factory_registrar(SearchPaths())
      , m_volume_factory_registrar(SearchPaths())
      , m_format_revision(Project::CurrentFormatRevision)
      , m_search_paths("LANTERROW_SEARCHPATH", SearchPaths::environment_path_separator())
      , m_light_path_recorder(project)
    {
        // The base configurations have to be present from the start, because
        // add_default_configurations() looks them up by name.
        m_configurations.insert(BaseConfigurationFactory::create_base_final());
        m_configurations.insert(BaseConfigurationFactory::create_base_interactive());

        // Plug-ins cannot add post-processing stages.
        register_plugin_handler(m_plugin_store, "aov", m_aov_factory_registrar);
        register_plugin_handler(m_plugin_store, "assembly", m_assembly_factory_registrar);
        register_plugin_handler(m_plugin_store, "bsdf", m_bsdf_factory_registrar);
        register_plugin_handler(m_plugin_store, "bssrdf", m_bssrdf_factory_registrar);
        register_plugin_handler(m_plugin_store, "camera", m_camera_factory_registrar);
        register_plugin_handler(m_plugin_store, "edf", m_edf_factory_registrar);
        register_plugin_handler(m_plugin_store, "environment_edf", m_environment_edf_factory_registrar);
        register_plugin_handler(m_plugin_store, "environment_shader", m_environment_shader_factory_registrar);
        register_plugin_handler(m_plugin_store, "light", m_light_factory_registrar);
        register_plugin_handler(m_plugin_store, "material", m_material_factory_registrar);
        register_plugin_handler(m_plugin_store, "object", m_object_factory_registrar);
        register_plugin_handler(m_plugin_store, "surface_shader", m_surface_shader_factory_registrar);
        register_plugin_handler(m_plugin_store, "texture", m_texture_factory_registrar);
        register_plugin_handler(m_plugin_store, "volume", m_volume_factory_registrar);
    }
};

UniqueID Project::get_class_uid()
{
    return g_class_uid;
}

// The impl pointer is assigned only after Impl's constructor returns, so nothing run from that
// constructor may call project methods that use it.
Project::Project(const char* name)
  : Entity(g_class_uid)
  , impl(new Impl(*this))
{
    set_name(name);

    // Listed last, when impl is complete: from here on a ProjectHold on another thread may read
    // it.
    ClaimedProjects& claimed = claimed_projects();
    std::lock_guard<std::mutex> lock(claimed.m_mutex);
    claimed.m_live.push_back(this);
}

Project::~Project()
{
    {
        // Unlisted before impl goes away, so that no ProjectHold can look into a project that is
        // being torn down. The inner block frees the mutex before the scene and the rest are
        // released. Claims are not checked here: the host must see renders, writes and holds ended
        // first.
        ClaimedProjects& claimed = claimed_projects();
        std::lock_guard<std::mutex> lock(claimed.m_mutex);
        claimed.m_live.erase(std::find(claimed.m_live.begin(), claimed.m_live.end(), this));
    }

    delete impl;
}

// The destructor is private, so owners end a project through this call. The object must have been
// created with new, as ProjectFactory does.
void Project::release()
{
    delete this;
}

void Project::set_format_revision(const std::size_t format_revision)
{
    impl->m_format_revision = format_revision;
}

std::size_t Project::get_format_revision() const
{
    return impl->m_format_revision;
}

bool Project::has_path() const
{
    return !impl->m_path.empty();
}

// The path must not be null, since it is assigned to a std::string; an empty one makes has_path()
// false again.
void Project::set_path(const char* path)
{
    impl->m_path = path;
}

// Points into the stored string, so the result is valid until the next set_path() or the end of
// the project.
const char* Project::get_path() const
{
    return impl->m_path.c_str();
}

// A constant project can hand out a modifiable reference because constness does not extend through
// the impl pointer.
SearchPaths& Project::search_paths() const
{
    return impl->m_search_paths;
}

void Project::set_scene(auto_release_ptr<Scene> scene)
{
    impl->m_scene.reset(scene.release());
}

// The project keeps ownership. The pointer is null until a scene is set and must not be used after
// the scene is replaced; the same goes for the frame and the display.
Scene* Project::get_scene() const
{
    return impl->m_scene.get();
}

void Project::set_frame(auto_release_ptr<Frame> frame)
{
    impl->m_frame.reset(frame.release());
}

Frame* Project::get_frame() const
{
    return impl->m_frame.get();
}

void Project::set_display(auto_release_ptr<Display> display)
{
    impl->m_display.reset(display.release());
}

Display* Project::get_display() const
{
    return impl->m_display.get();
}

ConfigurationContainer& Project::configurations() const
{
    return impl->m_configurations;
}

void Project::add_default_configurations()
{
    add_default_configuration("final", "base_final");
    add_default_configuration("interactive", "base_interactive");
}

void Project::add_default_configuration(const char* name, const char* base_name)
{
    auto_release_ptr<Configuration> configuration = ConfigurationFactory::create(name);
    // The base is looked up before the new configuration is inserted, so a configuration given its
    // own name as base cannot find itself. For "final", the lookup finds the "base_final" that
    // Impl inserted.
    configuration->set_base(impl->m_configurations.get_by_name(base_name));
    impl->m_configurations.insert(configuration);
}

// Defines the specializations that project.h declares. The general template has no body, so a kind
// that is declared but left out here fails at link time. A new kind needs a registrar in Impl, a
// declaration in project.h and a line below, plus a handler in Impl's constructor if plug-ins may
// add models to it.
#define LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(EntityType, member)                  \
    template <>                                                                     \
    const EntityType##FactoryRegistrar& Project::get_factory_registrar<EntityType>() const \
    {                                                                               \
        return impl->member;                                                        \
    }

LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(AOV, m_aov_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Assembly, m_assembly_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(BSDF, m_bsdf_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(BSSRDF, m_bssrdf_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Camera, m_camera_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(EDF, m_edf_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(EnvironmentEDF, m_environment_edf_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(EnvironmentShader, m_environment_shader_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Light, m_light_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Material, m_material_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Object, m_object_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(PostProcessingStage, m_post_processing_stage_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(SurfaceShader, m_surface_shader_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Texture, m_texture_factory_registrar)
LANTERROW_DEFINE_GET_FACTORY_REGISTRAR(Volume, m_volume_factory_registrar)

#undef LANTERROW_DEFINE_GET_FACTORY_REGISTRAR

PluginStore& Project::get_plugin_store() const
{
    return impl->m_plugin_store;
}

LightPathRecorder& Project::get_light_path_recorder() const
{
    return impl->m_light_path_recorder;
}

bool Project::has_trace_context() const
{
    return impl->m_trace_context != nullptr;
}

// Creates the context on demand even though the method is constant. Creation takes no lock, so the
// first call belongs to the thread that drives rendering, before other threads ask for the
// context. The assertion is absent from builds with NDEBUG, so having a scene is the caller's
// duty.
const TraceContext& Project::get_trace_context() const
{
    if (impl->m_trace_context == nullptr)
    {
        assert(impl->m_scene.get() != nullptr);
        impl->m_trace_context.reset(new TraceContext(*impl->m_scene));
    }

    return *impl->m_trace_context;
}

void Project::update_trace_context()
{
    if (impl->m_trace_context != nullptr)
        impl->m_trace_context->update();
}

// A value given before the context exists is not remembered: the context is later created from the
// scene alone. Call get_trace_context() first, then this method or set_use_embree().
void Project::set_build_thread_count(const std::size_t thread_count)
{
    if (impl->m_trace_context != nullptr)
        impl->m_trace_context->set_build_thread_count(thread_count);
}

void Project::set_use_embree(const bool use_embree)
{
    if (impl->m_trace_context != nullptr)
        impl->m_trace_context->set_use_embree(use_embree);
}

bool Project::begin_rendering() const
{
    // Holds are not among the refusing kinds, so a project under a ProjectHold can still begin to
    // render.
    return begin_claim(this, &ClaimedProjects::m_rendering, { &ClaimedProjects::m_rendering, &ClaimedProjects::m_writing });
}

void Project::end_rendering() const
{
    end_claim(this, &ClaimedProjects::m_rendering);
}

bool Project::begin_writing() const
{
    // The outcome depends on which comes first: a write begun during a render succeeds, while a
    // render begun during a write is refused.
    return begin_claim(this, &ClaimedProjects::m_writing, { &ClaimedProjects::m_writing });
}

void Project::end_writing() const
{
    end_claim(this, &ClaimedProjects::m_writing);
}

bool Project::is_rendering() const
{
    return is_claimed(this, &ClaimedProjects::m_rendering);
}

bool Project::is_being_written() const
{
    // Holds count here but not in begin_writing(), so a true result does not mean that a new write
    // would be refused.
    return is_claimed(this, &ClaimedProjects::m_writing) || is_claimed(this, &ClaimedProjects::m_holding);
}

const Project* Project::find_rendering_project(const Entity& entity)
{
    ClaimedProjects& claimed = claimed_projects();
    std::lock_guard<std::mutex> lock(claimed.m_mutex);

    for (const Project* project : claimed.m_rendering)
    {
        const Impl& impl = *project->impl;
        // Compares addresses and follows no parents: an entity inside the scene, such as a
        // material, gives null, and so does the project itself. Callers pass the scene, frame or
        // display.
        if (&entity == impl.m_scene.get() || &entity == impl.m_frame.get() || &entity == impl.m_display.get())
            return project;
    }

    return nullptr;
}

Camera* Project::get_uncached_active_camera() const
{
    if (impl->m_scene.get() == nullptr || impl->m_frame.get() == nullptr)
        return nullptr;

    // The name may be null, which is why it is tested before the lookup.
    const char* camera_name = impl->m_frame->get_active_camera_name();

    return camera_name != nullptr ? impl->m_scene->cameras().get_by_name(camera_name) : nullptr;
}

// Visits the same owners as update_asset_paths(), so that each path reported here can also be
// remapped there; keep the two in step. The display takes part in neither.
void Project::collect_asset_paths(StringArray& paths) const
{
    if (impl->m_scene.get() != nullptr)
        impl->m_scene->collect_asset_paths(paths);

    if (impl->m_frame.get() != nullptr)
        impl->m_frame->collect_asset_paths(paths);

    for (const Configuration& configuration : impl->m_configurations)
        configuration.collect_asset_paths(paths);
}

void Project::update_asset_paths(const StringDictionary& mappings)
{
    if (impl->m_scene.get() != nullptr)
        impl->m_scene->update_asset_paths(mappings);

    if (impl->m_frame.get() != nullptr)
        impl->m_frame->update_asset_paths(mappings);

    for (Configuration& configuration : impl->m_configurations)
        configuration.update_asset_paths(mappings);
}

bool Project::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    // The caller checked that the project has both.
    assert(impl->m_scene.get() != nullptr && impl->m_frame.get() != nullptr);

    // The qualified name selects the base class version; an unqualified call would come back to
    // this method without end.
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // Each step runs only if the one before succeeded, so when the scene fails the frame is never
    // begun.
    if (!impl->m_scene->on_frame_begin(project, nullptr, recorder, abort_switch))
        return false;

    return impl->m_frame->on_frame_begin(project, nullptr, recorder, abort_switch);
}


//
// ProjectWriteClaim class implementation.
//

ProjectWriteClaim::ProjectWriteClaim(const Project& project)
  : m_project(project)
  , m_held(project.begin_writing())
{
}

ProjectWriteClaim::~ProjectWriteClaim()
{
    // A refused claim has nothing to end. Without this test its destructor would erase the entry
    // of the write that refused it, and a third write could then start beside that one.
    if (m_held)
        m_project.end_writing();
}

bool ProjectWriteClaim::is_held() const
{
    return m_held;
}


//
// ProjectHold class implementation.
//

ProjectHold::ProjectHold(const Entity& entity)
  : m_project(nullptr)
{
    // Climbs from the entity to its topmost live ancestor, for instance from an object through its
    // assemblies to the scene. A parent is tested before it is stepped onto, since it may already
    // be destroyed. The entity itself must be alive.
    const Entity* root = &entity;
    while (root->get_parent() != nullptr && is_live_entity(root->get_parent()))
        root = root->get_parent();

    ClaimedProjects& claimed = claimed_projects();
    std::lock_guard<std::mutex> lock(claimed.m_mutex);

    // Finding the project and recording the hold happen under one lock, so the project cannot
    // leave the live list in between: its destructor needs the same mutex.
    for (const Project* project : claimed.m_live)
    {
        const Project::Impl& impl = *project->impl;
        if (root == project || root == impl.m_scene.get() || root == impl.m_frame.get() || root == impl.m_display.get())
        {
            m_project = project;
            // Added directly, because begin_claim() would lock the mutex that is already held
            // here. No duplicate check is made, so two holds give two entries.
            claimed.m_holding.push_back(project);
            return;
        }
    }
}

ProjectHold::~ProjectHold()
{
    // Null when the entity belonged to no live project. Otherwise exactly the one entry that this
    // hold added is taken out, and the project is compared by address without being read.
    if (m_project != nullptr)
        end_claim(m_project, &ClaimedProjects::m_holding);
}


//
// ProjectFactory class implementation.
//

auto_release_ptr<Project> ProjectFactory::create(const char* name)
{
    // The constructor is private and open to this class as a friend, so a new project starts out
    // owned by an auto_release_ptr.
    return auto_release_ptr<Project>(new Project(name));
}

}   // namespace renderer
