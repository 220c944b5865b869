/*
 * Sets up a private project around a single camera so that points can be projected outside a
 * render. The constructor hands the camera to a new scene and the scene to a project, gives the
 * project a frame that names the camera, then begins a render and a frame. When both steps succeed
 * it keeps the camera pointer to which the two projection methods forward. Destruction ends the
 * frame before the render.
 */
#include "renderer/utility/projectpoints.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/string.h"

#include <cassert>
#include <string>

using namespace foundation;

namespace renderer
{

struct ProjectPoints::Impl
{
    // Not owned: it points into the scene held by m_project, and stays null unless both begin
    // steps succeeded.
    const Camera*               m_camera;
    bool                        m_initialized;
    auto_release_ptr<Project>   m_project;
    OnRenderBeginRecorder       m_render_recorder;
    OnFrameBeginRecorder        m_frame_recorder;

    Impl(auto_release_ptr<Camera> camera, const Vector<std::size_t, 2>& resolution)
      : m_camera(nullptr)
      , m_initialized(false)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();

        // The name is read while this pointer still holds the camera, since the next statement
        // passes it on to the scene; the frame refers to the camera by this name.
        const std::string camera_name = camera->get_name();
        scene->cameras().insert(camera);

        m_project = ProjectFactory::create("project_points");
        m_project->set_scene(scene);

        m_project->set_frame(
            FrameFactory::create(
                "frame",
                ParamArray()
                    .insert("resolution", to_string(resolution[0]) + " " + to_string(resolution[1]))
                    .insert("camera", camera_name)));

        // The local scene pointer was passed to the project, so the scene is reached through the
        // project from here on.
        Scene& project_scene = *m_project->get_scene();

        m_initialized = project_scene.on_render_begin(*m_project, nullptr, m_render_recorder);
        if (!m_initialized)
            return;

        m_initialized = project_scene.on_frame_begin(*m_project, nullptr, m_frame_recorder);
        if (!m_initialized)
            return;

        m_camera = project_scene.get_active_camera();
    }

    ~Impl()
    {
        // Ended in the reverse order of the begin calls, while m_project is still alive: members
        // are destroyed only after this body.
        m_frame_recorder.on_frame_end(*m_project);
        m_render_recorder.on_render_end(*m_project);
    }
};

ProjectPoints::ProjectPoints(
    auto_release_ptr<Camera>        camera,
    const Vector<std::size_t, 2>&   resolution)
  : impl(new Impl(camera, resolution))
{
}

ProjectPoints::~ProjectPoints()
{
    delete impl;
}

bool ProjectPoints::is_initialized() const
{
    return impl->m_initialized;
}

bool ProjectPoints::project_point(
    const float                     time,
    const Vector3d&                 point,
    Vector2d&                       ndc) const
{
    // Precondition: is_initialized() returned true, which implies that the constructor got as far
    // as setting m_camera.
    assert(impl->m_camera != nullptr);
    return impl->m_camera->project_point(time, point, ndc);
}

bool ProjectPoints::project_camera_space_point(
    const Vector3d&                 point,
    Vector2d&                       ndc) const
{
    assert(impl->m_camera != nullptr);
    return impl->m_camera->project_camera_space_point(point, ndc);
}

}   // namespace renderer
