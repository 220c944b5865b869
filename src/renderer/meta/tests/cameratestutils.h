#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <functional>
#include <string>

namespace renderer {
namespace camera_test {

//
// A camera begun for a render and a frame, as a render begins it, in a project of its
// own whose frame has the given resolution; the camera is the scene's. The log of the
// two begin hooks is kept. The destructor ends the frame and the render.
//

class BegunCamera
  : public foundation::NonCopyable
{
  public:
    using Setup = std::function<void(Camera&)>;

    BegunCamera(
        foundation::auto_release_ptr<Camera>    camera,
        const char*                             resolution = "64 64",
        const Setup&                            setup = Setup())
      : m_project(ProjectFactory::create("project"))
      , m_camera(*camera)
    {
        m_project->set_scene(SceneFactory::create());
        m_project->set_frame(
            FrameFactory::create(
                "frame",
                ParamArray()
                    .insert("resolution", resolution)
                    .insert("camera", camera->get_name())));

        if (setup)
            setup(*camera);

        m_project->get_scene()->cameras().insert(camera);

        m_log = global_log_test::logged(
            [this]()
            {
                m_began =
                    m_camera.on_render_begin(*m_project, nullptr, m_render_recorder) &&
                    m_camera.on_frame_begin(*m_project, nullptr, m_frame_recorder);
            });
    }

    ~BegunCamera()
    {
        m_frame_recorder.on_frame_end(*m_project);
        m_render_recorder.on_render_end(*m_project);
    }

    const Camera& camera() const
    {
        return m_camera;
    }

    const PerspectiveCamera& perspective() const
    {
        return static_cast<const PerspectiveCamera&>(m_camera);
    }

    bool began() const
    {
        return m_began;
    }

    // What the begin hooks logged, one "<category>: <message>" line per message line.
    const std::string& log() const
    {
        return m_log;
    }

  private:
    foundation::auto_release_ptr<Project>   m_project;
    Camera&                                 m_camera;
    OnRenderBeginRecorder                   m_render_recorder;
    OnFrameBeginRecorder                    m_frame_recorder;
    bool                                    m_began = false;
    std::string                             m_log;
};

//
// A camera in a scene prepared as a render prepares it: the scene holds the camera and
// the unit square [0, 1] x [0, 1] at height square_z, facing +z, in the project's
// frame of the given resolution. Its inputs are bound, it is begun for a render, its
// ray tracing structures are built, then it is begun for a frame. The log of these
// steps is kept. The destructor ends the frame and the render.
//

// What the binding says of the square, to which no material is assigned.
const char* const SquareWithoutMaterial =
    "warning: object instance \"/scene/assembly/square_inst\": slot \"default\" of object \"square\" "
    "has no material on either side.\n";

class BegunCameraScene
  : public foundation::NonCopyable
{
  public:
    BegunCameraScene(
        foundation::auto_release_ptr<Camera>    camera,
        const float                             square_z,
        const char*                             resolution = "64 64",
        const BegunCamera::Setup&               setup = BegunCamera::Setup());

    ~BegunCameraScene();

    const Camera& camera() const;

    const Scene& scene() const;

    bool began() const;

    const std::string& log() const;

  private:
    TestSceneBase           m_base;
    Camera&                 m_camera;
    OnRenderBeginRecorder   m_render_recorder;
    OnFrameBeginRecorder    m_frame_recorder;
    bool                    m_began = false;
    std::string             m_log;
};

// A camera of the model, made by the project's registrar of camera models.
foundation::auto_release_ptr<Camera> make_camera(const char* model, const ParamArray& params);

inline foundation::auto_release_ptr<Camera> make_pinhole_camera(const ParamArray& params)
{
    return PinholeCameraFactory().create("camera", params);
}

// A pinhole camera on a 0.025 x 0.025 film with a 0.035 focal length, and the given
// parameters on top.
inline ParamArray pinhole_params(const ParamArray& params = ParamArray())
{
    ParamArray result;
    result.insert("film_width", "0.025");
    result.insert("film_height", "0.025");
    result.insert("focal_length", "0.035");
    result.merge(params);
    return result;
}

// The primary ray through an image point, drawn with a fresh random sampling context.
inline ShadingRay spawn_ray(
    const Camera&                                   camera,
    const foundation::Dual<foundation::Vector2d>&   ndc)
{
    foundation::Xoroshiro128plus rng;
    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

    ShadingRay ray;
    camera.spawn_ray(sampling_context, ndc, ray);
    return ray;
}

// What connect_vertex gives for a world-space point at time 0.
struct Connection
{
    bool                    m_connected;
    foundation::Vector2d    m_ndc;
    foundation::Vector3d    m_outgoing;
    float                   m_importance;
};

// Connects with a sampling context over the given generator, so that successive calls
// draw other lens points.
inline Connection connect(
    const Camera&                   camera,
    const foundation::Vector3d&     point,
    foundation::Xoroshiro128plus&   rng)
{
    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

    Connection connection;
    connection.m_connected =
        camera.connect_vertex(
            sampling_context,
            0.0f,
            point,
            connection.m_ndc,
            connection.m_outgoing,
            connection.m_importance);
    return connection;
}

inline Connection connect(const Camera& camera, const foundation::Vector3d& point)
{
    foundation::Xoroshiro128plus rng;
    return connect(camera, point, rng);
}

}   // namespace camera_test
}   // namespace renderer
