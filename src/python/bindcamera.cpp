#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/utility/projectpoints.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/vector.h"

#include <cstddef>
#include <memory>

namespace bindcamera
{
    using renderer::Camera;
    using renderer::ProjectPoints;

    constexpr char not_found[] = "Camera model not found";

    // The camera is begun for a render and a frame, which may log.
    std::shared_ptr<ProjectPoints> create_project_points(
        const bpy::object&                          camera,
        const foundation::Vector<std::size_t, 2>&   resolution)
    {
        foundation::auto_release_ptr<Camera> owned = detail::take_entity<Camera>(camera, "camera");
        ProjectPoints* projector = without_gil([&] { return new ProjectPoints(std::move(owned), resolution); });

        // Ending the frame and the render logs too.
        return std::shared_ptr<ProjectPoints>(projector, [](ProjectPoints* p) { without_gil([p] { delete p; }); });
    }

    bpy::object ndc_or_none(const bool projected, const foundation::Vector2d& ndc)
    {
        return projected ? bpy::object(ndc) : bpy::object();
    }

    // A camera that failed to begin projects nothing.
    bpy::object project_point(const ProjectPoints& projector, const float time, const foundation::Vector3d& point)
    {
        foundation::Vector2d ndc(0.0);
        return ndc_or_none(projector.is_initialized() && projector.project_point(time, point, ndc), ndc);
    }

    bpy::object project_camera_space_point(const ProjectPoints& projector, const foundation::Vector3d& point)
    {
        foundation::Vector2d ndc(0.0);
        return ndc_or_none(projector.is_initialized() && projector.project_camera_space_point(point, ndc), ndc);
    }
}

void bind_camera()
{
    using namespace bindcamera;

    bind_model_kind<
        Camera,
        renderer::Entity,
        renderer::ICameraFactory,
        renderer::CameraFactoryRegistrar,
        not_found>(
        "Camera", "CameraContainer", "ICameraFactory", "CameraFactoryRegistrar")
        .def("transform_sequence", &detail::get_transform_sequence<Camera, &Camera::get_transform_sequence>)
        .def("set_transform_sequence", &detail::set_transform_sequence<Camera, &Camera::get_transform_sequence>)
        .def("get_shutter_open_begin_time", &Camera::get_shutter_open_begin_time)
        .def("get_shutter_open_end_time", &Camera::get_shutter_open_end_time)
        .def("get_shutter_close_begin_time", &Camera::get_shutter_close_begin_time)
        .def("get_shutter_close_end_time", &Camera::get_shutter_close_end_time)
        .def("get_shutter_time_interval", &Camera::get_shutter_time_interval)
        .def("get_shutter_middle_time", &Camera::get_shutter_middle_time);

    bpy::class_<ProjectPoints, std::shared_ptr<ProjectPoints>, boost::noncopyable>("ProjectPoints", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_project_points))
        .def("is_initialized", &ProjectPoints::is_initialized)
        .def("project_point", &project_point)
        .def("project_camera_space_point", &project_camera_space_point);
}
