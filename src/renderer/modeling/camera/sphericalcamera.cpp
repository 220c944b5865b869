/*
 * Maps image points to rays over the full sphere around the camera, and scene points back to image
 * points. spawn_ray goes from the image to the scene through ndc_to_camera, while connect_vertex
 * and project_segment go the other way through project_camera_space_point; the two mappings are
 * inverses and must change together. on_render_begin has to run before connect_vertex, because it
 * sets the half pixel size from which the importance is computed. The factory at the end describes
 * the model and creates the cameras.
 */
#include "renderer/modeling/camera/sphericalcamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Spherical camera: a latitude-longitude panorama around the camera position. The
    // image's top row looks along +Y and its bottom row along -Y; across the image the
    // view turns once around Y, the centre looking along -X and x = 0.25 along +Z. The
    // importance toward a point is one over its squared distance times the solid angle
    // of a pixel there.
    //

    const char* Model = "spherical_camera";

    class SphericalCamera
      : public Camera
    {
      public:
        SphericalCamera(const char* name, const ParamArray& params)
          : Camera(name, params)
          , m_half_pixel_size(0.0)
        {
        }

        // The object destroys itself, so it must have been created with new, as in the factory's
        // create, and must not be touched after this call.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_render_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnRenderBeginRecorder&      recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!Camera::on_render_begin(project, parent, recorder, abort_switch))
                return false;

            // Half a pixel is measured in image units, where the whole image is 1 wide and 1 high:
            // 1000 x 500 pixels give 0.0005 and 0.001.
            const Vector<std::size_t, 2> resolution = get_frame_resolution(project);
            m_half_pixel_size =
                Vector2d(
                    0.5 / static_cast<double>(resolution[0]),
                    0.5 / static_cast<double>(resolution[1]));

            return true;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "camera \"%s\" (#%llu) parameters:\n"
                "  model                         %s\n"
                "  shutter open begin time       %f\n"
                "  shutter open end time         %f\n"
                "  shutter close begin time      %f\n"
                "  shutter close end time        %f",
                get_path().c_str(),
                static_cast<unsigned long long>(get_uid()),
                Model,
                get_shutter_open_begin_time(),
                get_shutter_open_end_time(),
                get_shutter_close_begin_time(),
                get_shutter_close_end_time());
        }

        bool spawn_ray(
            SamplingContext&            sampling_context,
            const Dual<Vector2d>&       ndc,
            ShadingRay&                 ray) const override
        {
            // Comes first because the transform below is evaluated at the time held in the ray.
            initialize_ray(sampling_context, ray);

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(ray.m_time.m_absolute, scratch);

            ray.m_org = get_camera_position(transform);
            // Normalised after the transform, since a scaling in it would change the length of the
            // unit camera-space direction.
            ray.m_dir = normalize(transform.vector_to_parent(ndc_to_camera(ndc.get_value())));

            if (ndc.has_derivatives())
            {
                ray.m_rx.m_org = ray.m_org;
                ray.m_ry.m_org = ray.m_org;
                // An offset that crosses the left or right image edge needs no wrapping, because
                // sine and cosine are periodic: x = 1.001 gives the direction of x = 0.001.
                ray.m_rx.m_dir = normalize(transform.vector_to_parent(ndc_to_camera(ndc.get_value() + ndc.get_dx())));
                ray.m_ry.m_dir = normalize(transform.vector_to_parent(ndc_to_camera(ndc.get_value() + ndc.get_dy())));
                ray.m_has_differentials = true;
            }

            return true;
        }

        bool connect_vertex(
            SamplingContext&            sampling_context,
            const float                 time,
            const Vector3d&             point,
            Vector2d&                   ndc,
            Vector3d&                   outgoing,
            float&                      importance) const override
        {
            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(time, scratch);
            const Vector3d p = transform.point_to_local(point);

            if (!project_camera_space_point(p, ndc))
                return false;

            // Not normalised: its length is the world-space distance to the point, and the
            // importance below is computed from it.
            outgoing = transform.vector_to_parent(p);

            // The pixel around the image point, kept inside the image so that a pixel at
            // a pole does not shrink to a line.
            const double hx = m_half_pixel_size[0], hy = m_half_pixel_size[1];
            // With hy = 0.001, an image point at y = 0 gets the range 0 to 0.002, and one at y = 1
            // gets 0.998 to 1.
            const double y0 = std::min(std::max(ndc[1] - hy, 0.0), 1.0 - 2.0 * hy);
            const double y1 = y0 + 2.0 * hy;
            const Vector3d c00 = ndc_to_camera(Vector2d(ndc[0] - hx, y0));
            const Vector3d c10 = ndc_to_camera(Vector2d(ndc[0] + hx, y0));
            const Vector3d c01 = ndc_to_camera(Vector2d(ndc[0] - hx, y1));
            const Vector3d c11 = ndc_to_camera(Vector2d(ndc[0] + hx, y1));
            // Half the cross product of the diagonals is the area of the flat quadrilateral
            // between the four directions, close to the solid angle when the pixel is small. At y
            // = 0.5 of a 1000 x 500 image both sides are about 0.00628, which gives about 3.95e-5.
            const double pixel_solid_angle = 0.5 * norm(cross(c11 - c00, c01 - c10));

            importance = 1.0f / static_cast<float>(square_norm(outgoing) * pixel_solid_angle);

            return true;
        }

        // Every direction is seen; only the camera position itself has no image point.
        bool project_camera_space_point(
            const Vector3d&             point,
            Vector2d&                   ndc) const override
        {
            // The zero vector has no direction to normalise. ndc is left as it was.
            if (point == Vector3d(0.0))
                return false;

            const Vector3d d = normalize(point);
            // The angle lies between -pi and pi, so the negative half has to be moved up by one
            // turn below: direction (0, 0, -1) gives -pi / 2, then x = -0.25, which becomes 0.75.
            const double phi = std::atan2(d.z, d.x);
            // Rounding in normalize can leave d.y slightly outside [-1, 1], where acos would
            // return NaN.
            const double theta = std::acos(clamp(d.y, -1.0, 1.0));

            // Wrapped into [0, 1): a tiny negative angle wraps to 1 exactly in double.
            const double x = phi / TwoPi<double>();
            ndc[0] = x - std::floor(x);
            ndc[1] = clamp(theta / Pi<double>(), 0.0, 1.0);

            return true;
        }

        // Projects the two end points only. A segment across the x = 0 seam gets ends near
        // opposite image edges, and when the first point fails b_ndc is not written.
        bool project_segment(
            const float                 time,
            const Vector3d&             a,
            const Vector3d&             b,
            Vector2d&                   a_ndc,
            Vector2d&                   b_ndc) const override
        {
            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(time, scratch);

            return
                project_camera_space_point(transform.point_to_local(a), a_ndc) &&
                project_camera_space_point(transform.point_to_local(b), b_ndc);
        }

        // A fixed view that depends on neither the parameters nor the frame; a single perspective
        // view cannot cover the whole sphere. The field of view is in radians.
        RasterizationCamera get_rasterization_camera() const override
        {
            RasterizationCamera camera;
            camera.m_aspect_ratio = 16.0 / 9.0;
            camera.m_hfov = deg_to_rad(54.0);
            camera.m_shift_x = 0.0;
            camera.m_shift_y = 0.0;
            return camera;
        }

      private:
        Vector2d m_half_pixel_size;         // in normalised device coordinates

        // The unit camera-space direction of an image point.
        static Vector3d ndc_to_camera(const Vector2d& ndc)
        {
            // The result has unit length by construction. The image point (0.25, 0.5) gives theta
            // = phi = pi / 2 and so (0, 0, 1); at y = 0 the sine is zero and every x gives +Y.
            const double theta = ndc[1] * Pi<double>();
            const double phi = ndc[0] * TwoPi<double>();
            const double sin_theta = std::sin(theta);

            return Vector3d(std::cos(phi) * sin_theta, std::cos(theta), std::sin(phi) * sin_theta);
        }
    };
}


//
// SphericalCameraFactory class implementation.
//

void SphericalCameraFactory::release()
{
    delete this;
}

const char* SphericalCameraFactory::get_model() const
{
    return Model;
}

Dictionary SphericalCameraFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Spherical Camera");
}

// This model adds no inputs to those shared by the cameras.
DictionaryArray SphericalCameraFactory::get_input_metadata() const
{
    return CameraFactory::get_input_metadata();
}

auto_release_ptr<Camera> SphericalCameraFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Camera>(new SphericalCamera(name, params));
}

}   // namespace renderer
