/*
 * Turns image points into parallel rays, and scene points back into image points, with no
 * perspective division. Render begin reads the film size and near plane and derives the ray start
 * depth, the reciprocal film size and the importance, so rays and projections mean nothing before
 * it has succeeded. Rays get their start from compute_origin, while connections and projections go
 * the other way through camera_to_ndc; the two mappings must stay inverses in x and y. The factory
 * at the end describes the model's inputs and creates the cameras.
 */
#include "renderer/modeling/camera/orthographiccamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Orthographic camera: parallel rays along the view axis through the points of a
    // film-sized rectangle. Rays start behind the camera plane by the scene's safe
    // diameter, so that the camera sees the whole scene along its axis, including what
    // lies behind its own position; their distances count from the camera plane. The
    // importance is that of a uniform sensor: one over the film area of a pixel.
    //

    const char* Model = "orthographic_camera";

    class OrthographicCamera
      : public Camera
    {
      public:
        // The zeros are placeholders: parameters are read at render begin, so a camera that has
        // not been through it has a film without area.
        OrthographicCamera(const char* name, const ParamArray& params)
          : Camera(name, params)
          , m_film_dimensions(0.0)
          , m_near_z(0.0)
          , m_ray_origin_depth(0.0)
          , m_rcp_film_dimensions(0.0)
          , m_importance(0.0f)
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
            // The base class goes first; when it fails, the fields below keep their earlier values
            // and must not be relied on.
            if (!Camera::on_render_begin(project, parent, recorder, abort_switch))
                return false;

            m_film_dimensions = extract_film_dimensions();
            m_near_z = extract_near_z();

            // The scene computed its bounds in its own render begin, before its cameras'.
            const Scene* scene = project.get_scene();
            // Without a scene the depth is zero and rays start on the camera plane itself.
            m_ray_origin_depth = scene != nullptr ? scene->get_render_data().m_safe_diameter : 0.0;

            // Bounds too large for a float give no usable depth; rays then start on the
            // camera plane. A float, which the rays' origin distance holds exactly.
            m_ray_origin_depth = static_cast<float>(m_ray_origin_depth);
            if (!std::isfinite(m_ray_origin_depth))
                m_ray_origin_depth = 0.0;

            // Both film dimensions must be non-zero here, since they are divided by now and again
            // for the importance. Computing the reciprocals once spares each projection two
            // divisions.
            m_rcp_film_dimensions = Vector2d(1.0 / m_film_dimensions[0], 1.0 / m_film_dimensions[1]);

            const Vector<std::size_t, 2> resolution = get_frame_resolution(project);
            // Pixels per unit of film area, the same over the whole image. For 1920 x 1080 pixels
            // on a film of 0.036 x 0.024: 2073600 / 0.000864 = 2.4e9. The division is done in
            // double and only the result is narrowed to float.
            m_importance =
                static_cast<float>(
                    static_cast<double>(resolution[0] * resolution[1]) / (m_film_dimensions[0] * m_film_dimensions[1]));

            return true;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "camera \"%s\" (#%llu) parameters:\n"
                "  model                         %s\n"
                "  film width                    %f\n"
                "  film height                   %f\n"
                "  near z                        %f\n"
                "  shutter open begin time       %f\n"
                "  shutter open end time         %f\n"
                "  shutter close begin time      %f\n"
                "  shutter close end time        %f",
                get_path().c_str(),
                static_cast<unsigned long long>(get_uid()),
                Model,
                m_film_dimensions[0],
                m_film_dimensions[1],
                m_near_z,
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
            // Must come before the transform is evaluated, because the ray's time selects the
            // camera's position along its motion.
            initialize_ray(sampling_context, ray);

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(ray.m_time.m_absolute, scratch);

            // Left unnormalized on purpose of scale: its length tells how many world units one
            // camera-space unit along the axis covers, which the origin distance below needs.
            const Vector3d axis = transform.vector_to_parent(Vector3d(0.0, 0.0, -1.0));
            ray.m_org = compute_origin(transform, ndc.get_value());
            ray.m_dir = normalize(axis);
            // Negative, so that distance 0 falls on the camera plane. With a depth of 10 and a
            // transform that scales by 2, the axis has length 2 and the origin distance is -20:
            // the ray travels 20 world units before it reaches the plane.
            ray.m_origin_distance = static_cast<float>(-m_ray_origin_depth * norm(axis));

            if (ndc.has_derivatives())
            {
                // Neighbouring rays differ in origin only. They share the main ray's direction, so
                // their footprint does not grow with distance.
                ray.m_rx.m_org = compute_origin(transform, ndc.get_value() + ndc.get_dx());
                ray.m_ry.m_org = compute_origin(transform, ndc.get_value() + ndc.get_dy());
                ray.m_rx.m_dir = ray.m_dir;
                ray.m_ry.m_dir = ray.m_dir;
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
            // The image position depends only on x and y in camera space at the given time; z
            // serves the depth test further down.
            const Vector3d p = transform.point_to_local(point);

            // Rays start behind the camera plane: no near-plane test here.
            ndc = camera_to_ndc(p);

            if (!is_on_image(ndc))
                return false;

            // Along the view axis, from where the ray through the point starts, so that the
            // connection sees what the ray sees, behind the camera plane too; points
            // behind the rays' origins are not seen.
            const double depth = p.z - m_ray_origin_depth;
            // With an origin depth of 10, a point at z = 4 lies behind the camera plane yet has
            // depth -6 and is seen, while one at z = 12 has depth 2 and is rejected. Written as a
            // negation, the test also rejects a NaN depth.
            if (!(depth < 0.0))
                return false;

            // The ray's origin shares the point's x and y, so the vector between them has only a z
            // component. Its world length is the distance from that origin, including the
            // transform's scale.
            outgoing = transform.vector_to_parent(Vector3d(0.0, 0.0, depth));
            // No falloff with distance and no cosine: parallel rays through a pixel cover the same
            // area at every depth.
            importance = m_importance;

            return true;
        }

        bool project_camera_space_point(
            const Vector3d&             point,
            Vector2d&                   ndc) const override
        {
            // The camera looks down -z, so a larger z lies nearer or behind. A point exactly on
            // the near plane passes. The image bounds are not tested: the resulting ndc may fall
            // outside the image.
            if (point.z > m_near_z)
                return false;

            ndc = camera_to_ndc(point);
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
            // Clipping also brings the endpoints into camera space at the given time, which
            // camera_to_ndc expects. On failure both outputs are left untouched.
            if (!clip_segment_to_near_plane(time, a, b, m_near_z, local_a, local_b))
                return false;

            a_ndc = camera_to_ndc(local_a);
            b_ndc = camera_to_ndc(local_b);

            return true;
        }

        RasterizationCamera get_rasterization_camera() const override
        {
            RasterizationCamera camera;
            camera.m_aspect_ratio = m_film_dimensions[0] / m_film_dimensions[1];
            // Parallel rays have no field of view to derive from the film, so this angle is the
            // same for every film size.
            camera.m_hfov = deg_to_rad(54.0);
            camera.m_shift_x = 0.0;
            camera.m_shift_y = 0.0;
            return camera;
        }

      private:
        Vector2d    m_film_dimensions;
        double      m_near_z;
        double      m_ray_origin_depth;     // the scene's safe diameter, as a float
        // One over each film dimension; must be recomputed whenever m_film_dimensions changes, or
        // projections and ray origins stop matching.
        Vector2d    m_rcp_film_dimensions;
        float       m_importance;           // pixel count / film area

        // Image coordinates run from 0 to 1 across the film, with y pointing down, hence the
        // opposite signs. On a film of 0.036 x 0.024, the point (0.009, 0.006) gives 0.25 + 0.5 =
        // 0.75 and 0.5 - 0.25 = 0.25. The point's z has no influence.
        Vector2d camera_to_ndc(const Vector3d& point) const
        {
            return
                Vector2d(
                    point.x * m_rcp_film_dimensions[0] + 0.5,
                    0.5 - point.y * m_rcp_film_dimensions[1]);
        }

        // Inverse of camera_to_ndc in x and y, placed at the start depth: on the same film, (0.75,
        // 0.25) gives back (0.009, 0.006). The result is in world space, already transformed.
        Vector3d compute_origin(const Transformd& transform, const Vector2d& ndc) const
        {
            return
                transform.point_to_parent(
                    Vector3d(
                        (ndc[0] - 0.5) * m_film_dimensions[0],
                        (0.5 - ndc[1]) * m_film_dimensions[1],
                        m_ray_origin_depth));
        }
    };
}


//
// OrthographicCameraFactory class implementation.
//

void OrthographicCameraFactory::release()
{
    // The factory frees itself, so it must have been allocated with new and must not be touched
    // after this call.
    delete this;
}

const char* OrthographicCameraFactory::get_model() const
{
    return Model;
}

Dictionary OrthographicCameraFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Orthographic Camera");
}

DictionaryArray OrthographicCameraFactory::get_input_metadata() const
{
    // Film and clipping inputs are added to the common ones. Focal length and shift are absent
    // because this camera reads neither.
    DictionaryArray metadata = CameraFactory::get_input_metadata();
    CameraFactory::add_film_metadata(metadata);
    CameraFactory::add_clipping_metadata(metadata);
    return metadata;
}

auto_release_ptr<Camera> OrthographicCameraFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the camera. Film size and near plane are not extracted here but at
    // render begin.
    return auto_release_ptr<Camera>(new OrthographicCamera(name, params));
}

}   // namespace renderer
