/*
 * Puts a camera and one square into a private test project and takes them through the begin hooks,
 * keeping the success flag and the logged text. The constructor does nearly all the work, and its
 * order matters: frame, geometry and camera are in place before inputs are bound, and the trace
 * context is updated between beginning the render and beginning the frame. The accessors only read
 * the outcome back, while the destructor unwinds the two recorders. A separate helper creates a
 * camera from its model name.
 */
#include "renderer/meta/tests/cameratestutils.h"

#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"

#include <cassert>

namespace renderer {
namespace camera_test {

// The m_camera reference is taken from the pointer before ownership moves to the scene held by
// m_base, so it is valid for as long as this object lives.
BegunCameraScene::BegunCameraScene(
    foundation::auto_release_ptr<Camera>    camera,
    const float                             square_z,
    const char*                             resolution,
    const BegunCamera::Setup&               setup)
  : m_camera(*camera)
{
    Project& project = m_base.m_project;
    Scene& scene = m_base.m_scene;

    // The frame refers to its camera by name, which has to be read while the local pointer still
    // owns the camera.
    project.set_frame(
        FrameFactory::create(
            "frame",
            ParamArray()
                .insert("resolution", resolution)
                .insert("camera", camera->get_name())));

    foundation::auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
    assembly->objects().insert(
        foundation::auto_release_ptr<Object>(
            intersection_test::make_mesh("square", intersection_test::square_vertices(square_z)).release()));
    assembly->object_instances().insert(scene_test::make_object_instance("square_inst", "square"));
    scene.assemblies().insert(assembly);
    scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

    // Changes made by setup must come before binding and the begin hooks to be seen by them. An
    // empty function is skipped, since calling one would throw.
    if (setup)
        setup(*camera);

    scene.cameras().insert(camera);

    m_log = global_log_test::logged(
        [this, &project, &scene]()
        {
            InputBinder input_binder(scene);
            input_binder.bind();

            m_began = scene.on_render_begin(project, nullptr, m_render_recorder);

            // If beginning the render fails, m_began stays false and the frame is not begun.
            if (m_began)
            {
                project.get_trace_context();
                project.update_trace_context();
                m_began = scene.on_frame_begin(project, nullptr, m_frame_recorder);
            }
        });
}

BegunCameraScene::~BegunCameraScene()
{
    // The frame was begun last, so it ends first. This runs whatever began() says.
    m_frame_recorder.on_frame_end(m_base.m_project);
    m_render_recorder.on_render_end(m_base.m_project);
}

const Camera& BegunCameraScene::camera() const
{
    return m_camera;
}

const Scene& BegunCameraScene::scene() const
{
    return m_base.m_scene;
}

bool BegunCameraScene::began() const
{
    return m_began;
}

const std::string& BegunCameraScene::log() const
{
    return m_log;
}

foundation::auto_release_ptr<Camera> make_camera(const char* model, const ParamArray& params)
{
    const CameraFactoryRegistrar registrar{foundation::SearchPaths()};
    const ICameraFactory* factory = registrar.lookup(model);
    // The model has to be one the registrar knows, as the result is dereferenced next.
    assert(factory != nullptr);
    return factory->create("camera", params);
}

}   // namespace camera_test
}   // namespace renderer
