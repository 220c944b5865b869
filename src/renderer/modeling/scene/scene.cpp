#include "renderer/modeling/scene/scene.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/embreedevice.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containerwalks.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/expansionbudget.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    bool is_seen_by_camera_or_shadow_rays(const VisibilityFlags::Type flags)
    {
        return (flags & (VisibilityFlags::CameraRay | VisibilityFlags::ShadowRay)) != 0;
    }

    // Whether an object instance seen by camera or shadow rays passes the test, in the
    // assemblies placed by the visible instances, each assembly examined once.
    template <typename Test>
    bool any_visible_object_instance(
        const AssemblyInstanceContainer&    assembly_instances,
        std::set<UniqueID>&                 visited_assemblies,
        const Test&                         test)
    {
        for (const AssemblyInstance& assembly_instance : assembly_instances)
        {
            if (!is_seen_by_camera_or_shadow_rays(assembly_instance.get_vis_flags()))
                continue;

            const Assembly* assembly = assembly_instance.get_assembly();

            if (assembly == nullptr || !visited_assemblies.insert(assembly->get_uid()).second)
                continue;

            for (const ObjectInstance& object_instance : assembly->object_instances())
            {
                if (is_seen_by_camera_or_shadow_rays(object_instance.get_vis_flags()) && test(object_instance))
                    return true;
            }

            if (any_visible_object_instance(assembly->assembly_instances(), visited_assemblies, test))
                return true;
        }

        return false;
    }

    // The procedural assemblies of a scene, those that expansions make included. A few
    // small files whose archive assemblies each name the next file ten times would
    // otherwise make ten times more at each file, without end.
    const std::size_t MaxProceduralAssemblies = 10000;

    // Counts the procedural assemblies among the assemblies; false, with an error naming
    // the first one beyond the bound, when the count passes it.
    bool count_procedural_assemblies(const AssemblyContainer& assemblies, std::size_t& count)
    {
        for (const Assembly& assembly : assemblies)
        {
            if (dynamic_cast<const ProceduralAssembly*>(&assembly) != nullptr && ++count > MaxProceduralAssemblies)
            {
                LOG_ERROR(
                    global_logger(),
                    "while expanding procedural assembly \"%s\": the scene would hold more than %s procedural assemblies.",
                    assembly.get_path().c_str(),
                    pretty_uint(MaxProceduralAssemblies).c_str());
                return false;
            }
        }

        return true;
    }

    // Expands the assembly, then its children as the expansion left them, so that
    // generated procedural assemblies are expanded in turn; the children are counted as
    // soon as they are known, before any of them expands.
    bool expand_procedural_assembly(
        Assembly&           assembly,
        const Project&      project,
        const Assembly*     parent,
        IAbortSwitch*       abort_switch,
        std::size_t&        count,
        ExpansionBudget&    budget)
    {
        if (ProceduralAssembly* procedural_assembly = dynamic_cast<ProceduralAssembly*>(&assembly))
        {
            // Only an expansion stops for a stopped render: a scene with nothing to
            // expand goes on to the frame, which ends the render as the stop asks.
            if (is_aborted(abort_switch) || !procedural_assembly->expand_contents(project, parent, budget, abort_switch))
                return false;
        }

        if (!count_procedural_assemblies(assembly.assemblies(), count))
            return false;

        for (Assembly& child : assembly.assemblies())
        {
            if (!expand_procedural_assembly(child, project, &assembly, abort_switch, count, budget))
                return false;
        }

        return true;
    }
}

struct Scene::Impl
{
    CameraContainer                     m_cameras;
    auto_release_ptr<Environment>       m_environment;
    EnvironmentEDFContainer             m_environment_edfs;
    EnvironmentShaderContainer          m_environment_shaders;
    auto_release_ptr<SurfaceShader>     m_default_surface_shader;
    std::unique_ptr<EmbreeDevice>       m_embree_device;
    std::once_flag                      m_embree_device_created;

    explicit Impl(Entity* owner)
      : m_cameras(owner)
      , m_environment_edfs(owner)
      , m_environment_shaders(owner)
      , m_default_surface_shader(
            PhysicalSurfaceShaderFactory().create("default_surface_shader", ParamArray()))
    {
    }
};

UniqueID Scene::get_class_uid()
{
    return g_class_uid;
}

Scene::Scene()
  : Entity(g_class_uid)
  , BaseGroup(this)
  , impl(new Impl(this))
  , m_active_camera(nullptr)
{
    set_name("scene");

    m_render_data.m_bbox = AABB3f(Vector3f(0.0f), Vector3f(0.0f));
    m_render_data.m_center = Vector3f(0.0f);
    m_render_data.m_radius = 0.0f;
    m_render_data.m_diameter = 0.0f;
    m_render_data.m_safe_diameter = 0.0f;
}

Scene::~Scene()
{
    // The contained entities go before the scene's own services, the Embree device
    // among them, which they may still use while they are destroyed.
    BaseGroup::clear();
    delete impl;
}

void Scene::release()
{
    delete this;
}

CameraContainer& Scene::cameras() const
{
    return impl->m_cameras;
}

EnvironmentEDFContainer& Scene::environment_edfs() const
{
    return impl->m_environment_edfs;
}

EnvironmentShaderContainer& Scene::environment_shaders() const
{
    return impl->m_environment_shaders;
}

void Scene::set_environment(auto_release_ptr<Environment> environment)
{
    // Releases the environment held only when it is another one.
    impl->m_environment.reset(environment.release());

    if (impl->m_environment.get() != nullptr)
        impl->m_environment->set_parent(this);
}

Environment* Scene::get_environment() const
{
    return impl->m_environment.get();
}

SurfaceShader& Scene::get_default_surface_shader() const
{
    return *impl->m_default_surface_shader;
}

EmbreeDevice& Scene::get_embree_device() const
{
    // Made on first use: a device reserves a large memory pool, which a render on the
    // built-in kernel never needs.
    std::call_once(impl->m_embree_device_created, [this]() { impl->m_embree_device.reset(new EmbreeDevice()); });
    return *impl->m_embree_device;
}

bool Scene::has_embree_device() const
{
    return impl->m_embree_device != nullptr;
}

AABB3f Scene::compute_bbox() const
{
    const AABB3f bbox = compute_assembly_instances_bbox(assembly_instances());

    return bbox.is_valid() ? bbox : AABB3f(Vector3f(0.0f), Vector3f(0.0f));
}

bool Scene::uses_alpha_mapping() const
{
    std::set<UniqueID> visited_assemblies;

    return
        any_visible_object_instance(
            assembly_instances(),
            visited_assemblies,
            [](const ObjectInstance& object_instance) { return object_instance.uses_alpha_mapping(); });
}

bool Scene::has_participating_media() const
{
    std::set<UniqueID> visited_assemblies;

    return
        any_visible_object_instance(
            assembly_instances(),
            visited_assemblies,
            [](const ObjectInstance& object_instance) { return object_instance.has_participating_media(); });
}

bool Scene::expand_procedural_assemblies(
    const Project&  project,
    IAbortSwitch*   abort_switch)
{
    std::size_t count = 0;
    if (!count_procedural_assemblies(assemblies(), count))
        return false;

    ExpansionBudget budget;

    for (Assembly& assembly : assemblies())
    {
        if (!expand_procedural_assembly(assembly, project, nullptr, abort_switch, count, budget))
            return false;
    }

    return true;
}

void Scene::collect_asset_paths(StringArray& paths) const
{
    BaseGroup::collect_asset_paths(paths);

    invoke_collect_asset_paths(impl->m_cameras, paths);

    if (impl->m_environment.get() != nullptr)
        impl->m_environment->collect_asset_paths(paths);

    invoke_collect_asset_paths(impl->m_environment_edfs, paths);
    invoke_collect_asset_paths(impl->m_environment_shaders, paths);
}

void Scene::update_asset_paths(const StringDictionary& mappings)
{
    BaseGroup::update_asset_paths(mappings);

    invoke_update_asset_paths(impl->m_cameras, mappings);

    if (impl->m_environment.get() != nullptr)
        impl->m_environment->update_asset_paths(mappings);

    invoke_update_asset_paths(impl->m_environment_edfs, mappings);
    invoke_update_asset_paths(impl->m_environment_shaders, mappings);
}

bool Scene::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    // Assembly instances prepare their sequences at frame begin, but bounding and
    // tracing already need them now, on the first rendering cycle too.
    prepare_transform_sequences(*this);

    m_render_data.m_bbox = compute_bbox();
    m_render_data.m_center = (m_render_data.m_bbox.min + m_render_data.m_bbox.max) * 0.5f;
    const Vector3f extent = m_render_data.m_bbox.max - m_render_data.m_bbox.min;
    m_render_data.m_diameter = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
    m_render_data.m_radius = 0.5f * m_render_data.m_diameter;
    m_render_data.m_safe_diameter = m_render_data.m_diameter * 1.01f;

    if (!BaseGroup::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    // No abort check before the default surface shader and the environment.
    if (!impl->m_default_surface_shader->on_render_begin(project, this, recorder, abort_switch))
        return false;

    if (!invoke_on_render_begin(impl->m_environment_edfs, project, this, recorder, abort_switch))
        return false;

    if (!invoke_on_render_begin(impl->m_environment_shaders, project, this, recorder, abort_switch))
        return false;

    if (impl->m_environment.get() != nullptr &&
        !impl->m_environment->on_render_begin(project, this, recorder, abort_switch))
        return false;

    return invoke_on_render_begin(impl->m_cameras, project, this, recorder, abort_switch);
}

void Scene::on_render_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    m_render_data.m_bbox = AABB3f::invalid();

    Entity::on_render_end(project, parent);
}

bool Scene::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    if (!BaseGroup::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    const bool success =
        impl->m_default_surface_shader->on_frame_begin(project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_environment_edfs, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_environment_shaders, project, this, recorder, abort_switch) &&
        (impl->m_environment.get() == nullptr ||
         impl->m_environment->on_frame_begin(project, this, recorder, abort_switch)) &&
        invoke_on_frame_begin(impl->m_cameras, project, this, recorder, abort_switch);

    m_active_camera = project.get_uncached_active_camera();

    return success;
}

void Scene::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    m_active_camera = nullptr;

    Entity::on_frame_end(project, parent);
}


//
// SceneFactory class implementation.
//

auto_release_ptr<Scene> SceneFactory::create()
{
    return auto_release_ptr<Scene>(new Scene());
}

}   // namespace renderer
