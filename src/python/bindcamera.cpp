/*
 * Exposes cameras and the projection of points through them to Python. The camera class comes from
 * the shared model binding, with its transform sequence and shutter times added. A ProjectPoints
 * object takes a camera over and is built and destroyed with the interpreter lock released. Its
 * two projecting functions answer with coordinates, or with None when there are none to give.
 */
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
        // Ownership leaves the Python object here, so a camera given to one projector cannot be
        // given to another. This works on a Python object and so comes before the lock is
        // released.
        foundation::auto_release_ptr<Camera> owned = detail::take_entity<Camera>(camera, "camera");
        // Made by a plain new and not by make_shared(), because the shared pointer needs a deleter
        // of its own.
        ProjectPoints* projector = without_gil([&] { return new ProjectPoints(std::move(owned), resolution); });

        // Ending the frame and the render logs too.
        return std::shared_ptr<ProjectPoints>(projector, [](ProjectPoints* p) { without_gil([p] { delete p; }); });
    }

    // The coordinates are looked at only after a successful projection; a failure gives None,
    // which cannot be mistaken for the point (0, 0).
    bpy::object ndc_or_none(const bool projected, const foundation::Vector2d& ndc)
    {
        return projected ? bpy::object(ndc) : bpy::object();
    }

    // A camera that failed to begin projects nothing.
    bpy::object project_point(const ProjectPoints& projector, const float time, const foundation::Vector3d& point)
    {
        foundation::Vector2d ndc(0.0);
        // The test on the left keeps an unready projector from being used. The coordinates are
        // passed by reference, so ndc_or_none() sees what the projection wrote, whichever argument
        // is evaluated first.
        return ndc_or_none(projector.is_initialized() && projector.project_point(time, point, ndc), ndc);
    }

    // Takes no time: the point is already given relative to the camera, so the camera's placement
    // at a moment plays no part.
    bpy::object project_camera_space_point(const ProjectPoints& projector, const foundation::Vector3d& point)
    {
        foundation::Vector2d ndc(0.0);
        return ndc_or_none(projector.is_initialized() && projector.project_camera_space_point(point, ndc), ndc);
    }
}

void bind_camera()
{
    using namespace bindcamera;

    // The shared binding returns the class it made, so the methods particular to cameras are
    // chained onto it. Reading and setting the transform sequence go through the same accessor:
    // the one returns a view of the camera's sequence, the other copies into it.
    bind_model_kind<
        Camera,
        renderer::Entity,
        renderer::ICameraFactory,
        renderer::CameraFactoryRegistrar,
        not_found>(
        "Camera",
        "A camera entity: how the scene is seen, placed by a transform sequence, with its shutter times.",
        "CameraContainer",
        "ICameraFactory",
        "CameraFactoryRegistrar")
        .def("transform_sequence", &detail::get_transform_sequence<Camera, &Camera::get_transform_sequence>, bpy::args("self"),
             "The TransformSequence that places the camera, a view into the camera.")
        .def("set_transform_sequence", &detail::set_transform_sequence<Camera, &Camera::get_transform_sequence>,
             bpy::args("self", "sequence"), "Places the camera by a copy of a TransformSequence.")
        .def("get_shutter_open_begin_time", &Camera::get_shutter_open_begin_time, bpy::args("self"),
             "The time at which the shutter begins to open; valid once a render has begun.")
        .def("get_shutter_open_end_time", &Camera::get_shutter_open_end_time, bpy::args("self"),
             "The time at which the shutter is fully open; valid once a render has begun.")
        .def("get_shutter_close_begin_time", &Camera::get_shutter_close_begin_time, bpy::args("self"),
             "The time at which the shutter begins to close; valid once a render has begun.")
        .def("get_shutter_close_end_time", &Camera::get_shutter_close_end_time, bpy::args("self"),
             "The time at which the shutter is closed; valid once a render has begun.")
        .def("get_shutter_time_interval", &Camera::get_shutter_time_interval, bpy::args("self"),
             "The time from the shutter's opening to its closing; valid once a render has begun.")
        .def("get_shutter_middle_time", &Camera::get_shutter_middle_time, bpy::args("self"),
             "The time halfway between the shutter's opening and its closing; valid once a render has begun.");

    // Held by a shared_ptr, so the deleter set in create_project_points() runs when the last
    // holder lets go. Marked as noncopyable, so that Boost.Python does not try to register a
    // conversion that copies the projector.
    bpy::class_<ProjectPoints, std::shared_ptr<ProjectPoints>, boost::noncopyable>(
        "ProjectPoints", "Projects points onto the image of a camera.", bpy::no_init)
        .def("__init__", named_constructor(&create_project_points, bpy::args("self", "camera", "resolution")),
             "Takes a camera over and readies it for a frame of a resolution (a Vector2u).")
        .def("is_initialized", &ProjectPoints::is_initialized, bpy::args("self"),
             "Whether the camera could be readied; a projector that is not projects nothing.")
        .def("project_point", &project_point, bpy::args("self", "time", "point"),
             "The Vector2d normalised device coordinates of a world-space point seen at a time, or None when the camera does not see it.")
        .def("project_camera_space_point", &project_camera_space_point, bpy::args("self", "point"),
             "The Vector2d normalised device coordinates of a point in camera space, or None when the camera does not see it.");
}
