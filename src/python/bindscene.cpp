/*
 * Exposes the scene entity to Python, with its cameras, environment, environment EDFs and shaders,
 * and its bounding box. A scene made from Python starts out owned by its Handle, while the
 * environment getter hands out a reference that owns nothing. Setting the environment goes the
 * other way and moves ownership from the Python object into the scene, provided the scene may be
 * changed at that moment.
 */
#include "python/bindassembly.h"
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/math/aabb.h"

namespace bindscene
{
    Handle<renderer::Scene> create_scene()
    {
        return Handle<renderer::Scene>::owning(renderer::SceneFactory::create());
    }

    // Only the scene's own instances are visited by this loop, and each one's assembly is looked
    // up and checked before the library computes the box. A check that raises means compute_bbox()
    // is never entered. Without instances the loop does nothing and the library's result is
    // returned as it is.
    foundation::AABB3f compute_bbox(renderer::Scene& scene)
    {
        for (const renderer::AssemblyInstance& instance : scene.assembly_instances())
            bindassembly::check_instance_fault(instance.find_assembly());
        return scene.compute_bbox();
    }

    // The returned object does not own the environment, so it cannot be passed to
    // set_environment() of another scene, which takes owning objects only.
    bpy::object get_environment(renderer::Scene& scene)
    {
        return detail::reference_object(scene.get_environment());
    }

    // Only an owning environment is taken: an empty or a reference object raises and
    // leaves the scene's environment in place.
    void set_environment(renderer::Scene& scene, const bpy::object& environment)
    {
        // Must come before take_entity: a refused edit then leaves the Python object still owning
        // its environment, instead of having taken it for nothing.
        RenderingProjects::check_changeable(scene);
        scene.set_environment(detail::take_entity<renderer::Environment>(environment, "environment"));
    }
}

void bind_scene()
{
    using renderer::Scene;

    // The Entity and BaseGroup classes must be registered before this call. With no_init, the only
    // constructor is the named one, which returns the Handle that the Python instance holds.
    bpy::class_<Scene, Handle<Scene>, bpy::bases<renderer::Entity, renderer::BaseGroup>, boost::noncopyable>(
        "Scene", "The scene entity: the cameras, the environment and the assemblies of a project.", bpy::no_init)
        .def("__init__", named_constructor(&bindscene::create_scene, bpy::args("self")), "Makes an empty scene.")
        .def("cameras", &detail::owned_container<Scene, renderer::CameraContainer, &Scene::cameras>, bpy::args("self"),
             "The CameraContainer of the scene's cameras.")
        .def("get_environment", &bindscene::get_environment, bpy::args("self"), "The scene's Environment, or None.")
        .def("set_environment", &bindscene::set_environment, bpy::args("self", "environment"),
             "Takes an Environment over as the scene's, replacing the previous one.")
        .def("environment_edfs", &detail::owned_container<Scene, renderer::EnvironmentEDFContainer, &Scene::environment_edfs>,
             bpy::args("self"), "The EnvironmentEDFContainer of the scene's environment EDFs.")
        .def("environment_shaders", &detail::owned_container<Scene, renderer::EnvironmentShaderContainer, &Scene::environment_shaders>,
             bpy::args("self"), "The EnvironmentShaderContainer of the scene's environment shaders.")
        .def("compute_bbox", &bindscene::compute_bbox, bpy::args("self"), "The AABB3f of every assembly instance, in world coordinates.");
}
