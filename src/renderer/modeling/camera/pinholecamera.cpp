#include "renderer/modeling/camera/pinholecamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Pinhole camera: an ideal perspective projection through a point, with no depth of
    // field. The importance of a film point is that of a uniform sensor of the film's
    // area, per pixel.
    //

    const char* Model = "pinhole_camera";

    Vector3d get_camera_position(const Transformd& transform)
    {
        const Matrix4d& m = transform.get_local_to_parent();
        return Vector3d(m(0, 3), m(1, 3), m(2, 3));
    }

    class PinholeCamera
      : public PerspectiveCamera
    {
      public:
        PinholeCamera(const char* name, const ParamArray& params)
          : PerspectiveCamera(name, params)
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "camera \"%s\" (#%llu) parameters:\n"
                "  model                         %s\n"
                "  film width                    %f\n"
                "  film height                   %f\n"
                "  focal length                  %f\n"
                "  near z                        %f\n"
                "  shift                         %f, %f\n"
                "  shutter open begin time       %f\n"
                "  shutter open end time         %f\n"
                "  shutter close begin time      %f\n"
                "  shutter close end time        %f",
                get_path().c_str(),
                static_cast<unsigned long long>(get_uid()),
                Model,
                m_film_dimensions[0],
                m_film_dimensions[1],
                m_focal_length,
                m_near_z,
                m_shift[0],
                m_shift[1],
                get_shutter_open_begin_time(),
                get_shutter_open_end_time(),
                get_shutter_close_begin_time(),
                get_shutter_close_end_time());
        }

        void spawn_ray(
            SamplingContext&            sampling_context,
            const Dual<Vector2d>&       ndc,
            ShadingRay&                 ray) const override
        {
            initialize_ray(sampling_context, ray);

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(ray.m_time.m_absolute, scratch);

            ray.m_org = get_camera_position(transform);
            ray.m_dir = compute_direction(transform, ndc.get_value());

            if (ndc.has_derivatives())
            {
                ray.m_rx.m_org = ray.m_org;
                ray.m_ry.m_org = ray.m_org;
                ray.m_rx.m_dir = compute_direction(transform, ndc.get_value() + ndc.get_dx());
                ray.m_ry.m_dir = compute_direction(transform, ndc.get_value() + ndc.get_dy());
                ray.m_has_differentials = true;
            }
        }

        bool connect_vertex(
            SamplingContext&            sampling_context,
            const float                 time,
            const Vector3d&             point,
            Vector2d&                   ndc,
            Vector3d&                   outgoing,
            float&                      importance) const override
        {
            if (!project_point(time, point, ndc))
                return false;

            if (ndc[0] < 0.0 || ndc[0] >= 1.0 || ndc[1] < 0.0 || ndc[1] >= 1.0)
                return false;

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(time, scratch);
            outgoing = point - get_camera_position(transform);

            // The film point's distance to the centre turns the pixel's area into the
            // solid angle it subtends, and the cosine at the film into the density.
            const double square_dist_film = square_norm(ndc_to_camera(ndc));
            const double cos_theta = m_focal_length / std::sqrt(square_dist_film);
            importance = 1.0f / static_cast<float>(square_norm(outgoing) * cos_theta * m_pixel_area / square_dist_film);

            return true;
        }

      private:
        // The unit world-space direction of the ray through an image point.
        Vector3d compute_direction(const Transformd& transform, const Vector2d& ndc) const
        {
            return normalize(transform.vector_to_parent(-ndc_to_camera(ndc)));
        }
    };
}


//
// PinholeCameraFactory class implementation.
//

void PinholeCameraFactory::release()
{
    delete this;
}

const char* PinholeCameraFactory::get_model() const
{
    return Model;
}

Dictionary PinholeCameraFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Pinhole Camera")
            .insert("default_model", "true");
}

DictionaryArray PinholeCameraFactory::get_input_metadata() const
{
    DictionaryArray metadata = CameraFactory::get_input_metadata();
    CameraFactory::add_film_metadata(metadata);
    CameraFactory::add_lens_metadata(metadata);
    CameraFactory::add_clipping_metadata(metadata);
    CameraFactory::add_shift_metadata(metadata);
    return metadata;
}

auto_release_ptr<Camera> PinholeCameraFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Camera>(new PinholeCamera(name, params));
}

}   // namespace renderer
