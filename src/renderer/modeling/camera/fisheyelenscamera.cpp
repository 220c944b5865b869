#include "renderer/modeling/camera/fisheyelenscamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Fisheye lens camera: a perspective camera whose film point is remapped radially
    // before the ray is formed. The distance r of an image point's film offset to the
    // film centre gives the angle theta of its ray to the view axis through one of four
    // projections; the ray then runs through the pinhole film point of that angle, at
    // the distance f tan(theta) from the centre. Angles beyond a quarter turn therefore
    // fold onto the other side of the image.
    //
    // Points project through the inverse remapping, so that a point on a primary ray
    // projects back to its image point, and the importance carries the remapping's area
    // scale. Image points beyond a projection's domain have no ray.
    //

    const char* Model = "fisheyelens_camera";

    enum ProjectionType : std::int32_t
    {
        EquisolidAngle = 0,
        Equidistant = 1,
        Stereographic = 2,
        Thoby = 3
    };

    // The constants of Thoby's fit of a real fisheye lens: theta = K1 asin(K2 r / f).
    const double ThobyK1 = 1.40252;
    const double ThobyK2 = 0.68027;

    class FisheyeLensCamera
      : public PerspectiveCamera
    {
      public:
        FisheyeLensCamera(const char* name, const ParamArray& params)
          : PerspectiveCamera(name, params)
          , m_projection_type(EquisolidAngle)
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

        bool on_render_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnRenderBeginRecorder&      recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!PerspectiveCamera::on_render_begin(project, parent, recorder, abort_switch))
                return false;

            const std::string projection_type =
                get_parameters().get_optional<std::string>(
                    "projection_type",
                    "equisolid_angle",
                    EntityDefMessageContext("camera", this));

            if (projection_type == "equisolid_angle")
                m_projection_type = EquisolidAngle;
            else if (projection_type == "equidistant")
                m_projection_type = Equidistant;
            else if (projection_type == "stereographic")
                m_projection_type = Stereographic;
            else if (projection_type == "thoby")
                m_projection_type = Thoby;
            else
            {
                LOG_ERROR(
                    global_logger(),
                    "invalid value \"%s\" for parameter \"projection_type\", using default value \"equisolid_angle\".",
                    projection_type.c_str());

                m_projection_type = EquisolidAngle;
            }

            return true;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "camera \"%s\" settings:\n"
                "  model                         %s\n"
                "  film width                    %f\n"
                "  film height                   %f\n"
                "  focal length                  %f\n"
                "  near-z                        %f\n"
                "  shutter open begin time       %f\n"
                "  shutter open end time         %f\n"
                "  shutter close begin time      %f\n"
                "  shutter close end time        %f\n"
                "  projection type               %s",
                get_path().c_str(),
                Model,
                m_film_dimensions[0],
                m_film_dimensions[1],
                m_focal_length,
                m_near_z,
                get_shutter_open_begin_time(),
                get_shutter_open_end_time(),
                get_shutter_close_begin_time(),
                get_shutter_close_end_time(),
                get_projection_type_name());
        }

        bool spawn_ray(
            SamplingContext&            sampling_context,
            const Dual<Vector2d>&       ndc,
            ShadingRay&                 ray) const override
        {
            return
                spawn_ray_through_film(
                    sampling_context,
                    ndc,
                    ray,
                    [this](const Vector2d& point, Vector3d& film_point)
                    {
                        return ndc_to_camera(point, film_point);
                    });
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
            if (!is_in_front(p))
                return false;

            Vector3d film_point;
            double area_scale;
            project(p, ndc, film_point, area_scale);

            if (!is_on_image(ndc))
                return false;

            outgoing = point - get_camera_position(transform);

            // A pixel of the fisheye film covers area_scale pixels of the pinhole film.
            importance = compute_film_importance(outgoing, film_point) / static_cast<float>(area_scale);

            return true;
        }

        bool project_camera_space_point(
            const Vector3d&             point,
            Vector2d&                   ndc) const override
        {
            if (!is_in_front(point))
                return false;

            Vector3d film_point;
            double area_scale;
            project(point, ndc, film_point, area_scale);
            return true;
        }

        bool project_segment(
            const float                 time,
            const Vector3d&             a,
            const Vector3d&             b,
            Vector2d&                   a_ndc,
            Vector2d&                   b_ndc) const override
        {
            Vector3d local_a, local_b;
            if (!clip_segment(time, a, b, local_a, local_b))
                return false;

            Vector3d film_point;
            double area_scale;
            project(local_a, a_ndc, film_point, area_scale);
            project(local_b, b_ndc, film_point, area_scale);
            return true;
        }

      private:
        std::int32_t m_projection_type;

        const char* get_projection_type_name() const
        {
            switch (m_projection_type)
            {
              case EquisolidAngle: return "equisolid angle";
              case Equidistant: return "equidistant";
              case Stereographic: return "stereographic";
              case Thoby: return "thoby";
              default: return "unknown";
            }
        }

        // The remapped film point of an image point; false beyond the projection's
        // domain, where the angle has no value.
        bool ndc_to_camera(const Vector2d& ndc, Vector3d& film_point) const
        {
            const double f = m_focal_length;
            const Vector2d d((0.5 - ndc[0]) * m_film_dimensions[0], (ndc[1] - 0.5) * m_film_dimensions[1]);
            const double r = norm(d);

            double theta;
            switch (m_projection_type)
            {
              case Equidistant:
                theta = r / f;
                break;

              case Stereographic:
                theta = 2.0 * std::atan(r / (2.0 * f));
                break;

              case Thoby:
                if (ThobyK2 * r / f > 1.0)
                    return false;
                theta = ThobyK1 * std::asin(ThobyK2 * r / f);
                break;

              default:
                if (r / (2.0 * f) > 1.0)
                    return false;
                theta = 2.0 * std::asin(r / (2.0 * f));
                break;
            }

            const Vector2d offset = r > 0.0 ? d * (f * std::tan(theta) / r) : Vector2d(0.0);
            film_point = Vector3d(offset[0] - m_shift[0], offset[1] - m_shift[1], f);

            return true;
        }

        // The image point of a camera-space point in front of the camera: the inverse of
        // the remapping for the angles below a quarter turn, which are all that such
        // points have. Also the film point of the ray through it, and how many pixels of
        // the pinhole film a pixel of the fisheye film covers there.
        void project(const Vector3d& point, Vector2d& ndc, Vector3d& film_point, double& area_scale) const
        {
            const double f = m_focal_length;

            // The offset of the pinhole film point from the film centre, before shift.
            const double k = f / point.z;
            const Vector2d offset(point.x * k + m_shift[0], point.y * k + m_shift[1]);
            const double offset_norm = norm(offset);
            const double theta = std::atan(offset_norm / f);

            // The radius r of the fisheye film offset, and f dtheta/dr there.
            double r, f_dtheta_dr;
            switch (m_projection_type)
            {
              case Equidistant:
                r = f * theta;
                f_dtheta_dr = 1.0;
                break;

              case Stereographic:
                r = 2.0 * f * std::tan(0.5 * theta);
                f_dtheta_dr = square(std::cos(0.5 * theta));
                break;

              case Thoby:
                r = f / ThobyK2 * std::sin(theta / ThobyK1);
                f_dtheta_dr = ThobyK1 * ThobyK2 / std::cos(theta / ThobyK1);
                break;

              default:
                r = 2.0 * f * std::sin(0.5 * theta);
                f_dtheta_dr = 1.0 / std::cos(0.5 * theta);
                break;
            }

            // The pinhole film radius is f tan(theta(r)): its ratio to r near the centre
            // is f dtheta/dr.
            const double radius_ratio = offset_norm > 0.0 ? offset_norm / r : f_dtheta_dr;
            const Vector2d d = offset_norm > 0.0 ? offset * (r / offset_norm) : Vector2d(0.0);

            ndc[0] = 0.5 - d[0] * m_rcp_film_dimensions[0];
            ndc[1] = 0.5 + d[1] * m_rcp_film_dimensions[1];

            film_point = Vector3d(offset[0] - m_shift[0], offset[1] - m_shift[1], f);

            // The radial map scales areas by (R / r) dR/dr with R = f tan(theta(r)).
            area_scale = radius_ratio * f_dtheta_dr * (1.0 + square(offset_norm / f));
        }
    };
}


//
// FisheyeLensCameraFactory class implementation.
//

void FisheyeLensCameraFactory::release()
{
    delete this;
}

const char* FisheyeLensCameraFactory::get_model() const
{
    return Model;
}

Dictionary FisheyeLensCameraFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Fisheye Lens Camera");
}

DictionaryArray FisheyeLensCameraFactory::get_input_metadata() const
{
    DictionaryArray metadata = CameraFactory::get_input_metadata();
    CameraFactory::add_film_metadata(metadata);
    CameraFactory::add_lens_metadata(metadata);
    CameraFactory::add_clipping_metadata(metadata);
    CameraFactory::add_shift_metadata(metadata);

    metadata.push_back(
        make_input_metadata("projection_type", "Projection Type", "enumeration", "required", "equisolid_angle")
            .insert("items",
                Dictionary()
                    .insert("Equisolid Angle", "equisolid_angle")
                    .insert("Equidistant", "equidistant")
                    .insert("Stereographic", "stereographic")
                    .insert("Thoby", "thoby")));

    return metadata;
}

auto_release_ptr<Camera> FisheyeLensCameraFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Camera>(new FisheyeLensCamera(name, params));
}

}   // namespace renderer
