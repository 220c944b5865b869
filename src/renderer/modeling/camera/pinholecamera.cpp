/*
 * Maps image points to rays through a single point, and scene points back to the image with their
 * importance. Both directions rest on the perspective base class: rays go through its film helper,
 * and connections use its projection and film importance, so the two agree as long as they share
 * ndc_to_camera and its inverse. The factory at the end describes the model's inputs and creates
 * the cameras.
 */
#include "renderer/modeling/camera/pinholecamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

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

    // Adds no state of its own: film, lens, near plane and shift live in the base class and are
    // valid from render begin on.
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
            // Deletes the object itself, so the camera must come from new, as in the factory's
            // create, and is gone when this returns.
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
                        // Every image point has a film point, so spawning never fails here and
                        // derivatives always yield differentials. Without shift, on a film 0.036
                        // wide, x = 0.75 gives a film x of (0.5 - 0.75) x 0.036 = -0.009; the ray
                        // follows the negated point and so leans toward +x.
                        film_point = ndc_to_camera(point);
                        return true;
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
            // Projection comes first because the image test needs its ndc. When that second test
            // fails, ndc may already have been written, so callers should use the outputs only on
            // success.
            if (!project_point(time, point, ndc))
                return false;

            if (!is_on_image(ndc))
                return false;

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(time, scratch);
            // Kept at full length, not normalized: compute_film_importance takes the squared
            // distance from it.
            outgoing = point - get_camera_position(transform);
            // Going back from ndc to the film point gives the one through which spawn_ray would
            // send its ray, so the importance belongs to that same ray.
            importance = compute_film_importance(outgoing, ndc_to_camera(ndc));

            return true;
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
    // Besides the common inputs, this model declares film, lens, clipping and shift, the groups
    // that the base class reads at render begin.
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
    // Ownership passes to the caller with the returned pointer. The parameters are only handed
    // over here; film and lens values are extracted at render begin.
    return auto_release_ptr<Camera>(new PinholeCamera(name, params));
}

}   // namespace renderer
