/*
 * Spawns camera rays from sampled points of an aperture and connects scene points to the film
 * through such points, which gives depth of field. on_render_begin reads the parameters and
 * prepares the aperture's shape; on_frame_begin then settles the focal distance and derives the
 * two scales used by spawn_ray and connect_vertex, so both must run before those. sample_lens
 * serves both directions, and the film point found in connect_vertex inverts the mapping of
 * compute_direction. The factory publishes the inputs under the names that on_render_begin reads.
 */
#include "renderer/modeling/camera/thinlenscamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/imageimportancesampler.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Thin lens camera: depth of field through an ideal thin lens. A primary ray starts
    // at a point of the aperture and passes through the point that the pinhole ray of
    // the same image point reaches on the plane of focus, so that points on that plane
    // are sharp and others spread over a circle of confusion of the aperture's shape.
    // The aperture is a disc of radius focal length / (2 f-number), a regular polygon of
    // diaphragm blades inscribed in it, or the bright pixels of a diaphragm map. The
    // focal distance is given, or found at every frame begin by tracing one probe ray.
    //

    const char* Model = "thinlens_camera";

    const double DefaultFocalDistance = 1.0;
    // Finite, so that the scales derived from it stay finite too: a true infinity multiplied by a
    // film coordinate of zero would give NaN directions.
    const double InfiniteFocalDistance = 1.0e38;

    typedef ImageImportanceSampler<Vector2d, float> MapSampler;

    class ThinLensCamera
      : public PerspectiveCamera
    {
      public:
        // These values only hold until rendering is prepared. With both scales at zero the camera
        // cannot yet produce rays or connections.
        ThinLensCamera(const char* name, const ParamArray& params)
          : PerspectiveCamera(name, params)
          , m_f_number(0.0)
          , m_autofocus_enabled(false)
          , m_autofocus_target(0.5)
          , m_focal_distance(DefaultFocalDistance)
          , m_diaphragm_map_bound(false)
          , m_diaphragm_blade_count(0)
          , m_diaphragm_tilt_angle(0.0)
          , m_lens_radius(0.0)
          , m_focus_scale(0.0)
          , m_film_scale(0.0)
        {
            // Declared here so that the input exists by the time on_render_begin asks for its
            // source.
            get_inputs().declare("diaphragm_map", InputFormatReflectance, "");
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
            // The base class goes first, since its m_focal_length is needed below for the lens
            // radius.
            if (!PerspectiveCamera::on_render_begin(project, parent, recorder, abort_switch))
                return false;

            const ParamArray& params = get_parameters();
            const EntityDefMessageContext context("camera", this);

            m_autofocus_enabled = params.get_optional<bool>("autofocus_enabled", true, context);

            if (m_autofocus_enabled)
            {
                // A missing target is logged as an error but does not stop the render; the image
                // centre is used.
                if (has_param("autofocus_target"))
                    m_autofocus_target = params.get_required<Vector2d>("autofocus_target", Vector2d(0.5), context);
                else
                {
                    m_autofocus_target = Vector2d(0.5);

                    LOG_ERROR(
                        global_logger(),
                        "while defining camera \"%s\": no \"autofocus_target\" parameter found; using default value \"%f, %f\".",
                        get_path().c_str(),
                        m_autofocus_target[0],
                        m_autofocus_target[1]);
                }

                // Only a provisional value: on_frame_begin replaces it with the traced distance.
                m_focal_distance = DefaultFocalDistance;
            }
            else
            {
                // A plane of focus on or behind the lens would make rays without direction.
                if (has_param("focal_distance"))
                    m_focal_distance = get_greater_than_zero("focal_distance", DefaultFocalDistance);
                else
                {
                    m_focal_distance = DefaultFocalDistance;

                    LOG_ERROR(
                        global_logger(),
                        "while defining camera \"%s\": no \"focal_distance\" parameter found; using default value \"%f\".",
                        get_path().c_str(),
                        m_focal_distance);
                }

                m_autofocus_target = Vector2d(0.5);
            }

            // Cleared first, so that a map accepted in an earlier render is not used after the
            // input was removed or its new map rejected. sample_lens looks at this flag and not at
            // the sampler pointer.
            m_diaphragm_map_bound = false;
            if (const Source* source = get_inputs().source("diaphragm_map"))
            {
                // Fails only on an abort. A map that cannot be used returns true with the flag
                // still false, and the aperture falls back to the blades or the disc.
                if (!build_map_sampler(project, *source, abort_switch))
                    return false;
            }

            const int blade_count = params.get_optional<int>("diaphragm_blades", 0, context);
            // Zero means a round aperture. One, two or negative blades make no polygon and are
            // turned into zero; testing before the conversion to an unsigned type keeps -1 from
            // becoming a huge count.
            if (blade_count != 0 && blade_count < 3)
            {
                LOG_ERROR(
                    global_logger(),
                    "while defining camera \"%s\": invalid value \"%d\" for parameter \"%s\", using default value \"%zu\".",
                    get_path().c_str(),
                    blade_count,
                    "diaphragm_blades",
                    static_cast<std::size_t>(0));

                m_diaphragm_blade_count = 0;
            }
            else m_diaphragm_blade_count = static_cast<std::size_t>(blade_count);

            // The parameter is in degrees. The angle turns the blade polygon only, not a diaphragm
            // map.
            m_diaphragm_tilt_angle = deg_to_rad(params.get_optional<double>("diaphragm_tilt_angle", 0.0, context));

            m_f_number = get_greater_than_zero("f_stop", 8.0);
            // The aperture's diameter is the focal length divided by the f-number: a focal length
            // of 0.05 at f/8 gives a radius of 0.003125, in the units of the focal length.
            m_lens_radius = m_focal_length * 0.5 / m_f_number;

            if (!m_diaphragm_map_bound && m_diaphragm_blade_count > 0)
            {
                // The vertices stay on the unit circle and are scaled by the lens radius when
                // sampled. Six blades without tilt give vertices at 0, 60, 120, 180, 240 and 300
                // degrees. They are not needed when a map is bound, as the map takes precedence.
                m_diaphragm_vertices.resize(m_diaphragm_blade_count);

                for (std::size_t i = 0; i < m_diaphragm_blade_count; ++i)
                {
                    const double angle =
                        TwoPi<double>() * static_cast<double>(i) / static_cast<double>(m_diaphragm_blade_count) +
                        m_diaphragm_tilt_angle;
                    m_diaphragm_vertices[i] = Vector2d(std::cos(angle), std::sin(angle));
                }
            }

            return true;
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!Camera::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Done for each frame, so the focus follows a camera or scene that changes between
            // frames. A given focal distance is kept as it is.
            if (m_autofocus_enabled)
                m_focal_distance = find_focal_distance(project);

            // Must follow the autofocus, and is needed with a given focal distance as well. With a
            // focal distance of 2 and a focal length of 0.05 the scales are 40 and 0.025: the
            // first takes film points to the plane of focus, the second takes points of that plane
            // back to the film.
            m_focus_scale = m_focal_distance / m_focal_length;
            m_film_scale = m_focal_length / m_focal_distance;

            return true;
        }

        // Shows the values in use after on_render_begin, including defaults that replaced missing
        // or rejected parameters, rather than the parameters as given.
        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "camera \"%s\" (#%llu) parameters:\n"
                "  model                         %s\n"
                "  film width                    %f\n"
                "  film height                   %f\n"
                "  focal length                  %f\n"
                "  f-number                      %f\n"
                "  autofocus                     %s\n"
                "  autofocus target              %f, %f\n"
                "  diaphragm map                 %s\n"
                "  diaphragm blades              %s\n"
                "  diaphragm tilt angle          %f\n"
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
                m_f_number,
                m_autofocus_enabled ? "on" : "off",
                m_autofocus_target[0],
                m_autofocus_target[1],
                m_diaphragm_map_bound ? "on" : "off",
                pretty_uint(m_diaphragm_blade_count).c_str(),
                m_diaphragm_tilt_angle,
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
            // Has to precede the transform's evaluation, which reads the ray's time.
            initialize_ray(sampling_context, ray);

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(ray.m_time.m_absolute, scratch);

            // Drawn once and shared by the main ray and its two neighbours. A lens point for each
            // would mix the spread of the aperture into the differentials, which should only
            // reflect the step in the image.
            const Vector3d lens_point = sample_lens(sampling_context);
            ray.m_org = transform.point_to_parent(lens_point);
            ray.m_dir = compute_direction(transform, lens_point, ndc.get_value());

            if (ndc.has_derivatives())
            {
                ray.m_rx.m_org = ray.m_org;
                ray.m_ry.m_org = ray.m_org;
                ray.m_rx.m_dir = compute_direction(transform, lens_point, ndc.get_value() + ndc.get_dx());
                ray.m_ry.m_dir = compute_direction(transform, lens_point, ndc.get_value() + ndc.get_dy());
                ray.m_has_differentials = true;
            }

            return true;
        }

        // Runs the light path backwards: picks a lens point, follows the line from it through the
        // scene point to the plane of focus, and finds the film point that belongs there. On
        // failure ndc may already have been written, but outgoing and importance have not.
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

            // Drawn before the rejection tests, so the samples consumed do not depend on where the
            // point lies.
            const Vector3d lens_point = sample_lens(sampling_context);
            const Vector3d p = transform.point_to_local(point);

            // Like projection, only points in front of the near plane are seen; a point
            // on the lens plane would have no film point.
            if (!is_in_front(p))
                return false;

            // The pinhole film point of the place where the line from the lens point
            // through p crosses the plane of focus.
            const Vector3d to_point = p - lens_point;
            // p.z is negative in front of the camera, so r is negative too and the subtraction
            // below moves from the lens toward p. With a focal distance of 2 and p.z = -4, r is
            // -0.5 and the crossing lies halfway to p, at z = -2.
            const double r = m_focal_distance / p.z;
            // The minus sign turns the crossing through the lens centre onto the film side: with a
            // film scale of 0.025, z = -2 becomes 0.05, the focal length.
            const Vector3d film_point = -m_film_scale * (lens_point - r * to_point);
            ndc = camera_to_ndc(film_point);

            // A point in front of the camera can still fall outside the film. The outcome depends
            // on the sampled lens point, so an unfocused point near the border may pass for one
            // sample and fail for the next.
            if (!is_on_image(ndc))
                return false;

            // Goes from the lens point, not the camera position, to the scene point, and keeps its
            // length.
            outgoing = transform.vector_to_parent(to_point);
            importance = compute_film_importance(outgoing, film_point);

            return true;
        }

      private:
        double                          m_f_number;
        bool                            m_autofocus_enabled;
        Vector2d                        m_autofocus_target;
        double                          m_focal_distance;
        bool                            m_diaphragm_map_bound;
        // Zero for a round aperture, otherwise at least 3.
        std::size_t                     m_diaphragm_blade_count;
        double                          m_diaphragm_tilt_angle;     // in radians
        double                          m_lens_radius;
        double                          m_focus_scale;              // focal distance / focal length
        double                          m_film_scale;               // focal length / focal distance
        std::vector<Vector2d>           m_diaphragm_vertices;       // on the unit circle
        // Built by build_map_sampler. It may still hold the sampler of an earlier render while
        // m_diaphragm_map_bound is false, so test the flag before using it.
        std::unique_ptr<MapSampler>     m_map_sampler;

        // The weights of a diaphragm map's pixels and the lens-plane positions of their
        // centres, for the importance sampler.
        class MapPixels
        {
          public:
            // Needs at least two columns and two rows, because the scales divide by the width and
            // the height less one. The weights are held by reference and must outlive this object.
            MapPixels(const std::size_t width, const std::size_t height, std::vector<float>& weights)
              : m_width(width)
              , m_weights(weights)
            {
                // The corner pixels lie on the unit circle and the whole map inside it,
                // keeping its aspect ratio.
                const double w = static_cast<double>(width);
                const double h = static_cast<double>(height);
                // For a map of 4 x 3 pixels h / w is 0.75 and norm is 1 / 1.25 = 0.8, so x runs
                // from -0.8 to 0.8 and y from -0.6 to 0.6. The corner (0.8, 0.6) then has length
                // 1.
                const double norm = 1.0 / std::sqrt(1.0 + square(h / w));
                m_scale = Vector2d(2.0 / (w - 1.0) * norm, 2.0 / (h - 1.0) * (h / w) * norm);
                m_offset = Vector2d(-norm, -(h / w) * norm);
            }

            // Called by the importance sampler while it is rebuilt. Positions are relative to a
            // unit lens, so a new f-number does not change them; row 0 lies at the lowest y.
            void sample(const std::size_t x, const std::size_t y, Vector2d& position, float& weight) const
            {
                position =
                    Vector2d(
                        static_cast<double>(x) * m_scale[0] + m_offset[0],
                        static_cast<double>(y) * m_scale[1] + m_offset[1]);
                // Row by row, the same layout in which build_map_sampler fills the weights.
                weight = m_weights[y * m_width + x];
            }

          private:
            const std::size_t           m_width;
            const std::vector<float>&   m_weights;
            Vector2d                    m_scale;
            Vector2d                    m_offset;
        };

        // Evaluates the map once into the importance sampler. A map of a single row or
        // column has no positions across it and is not used; false when aborted.
        bool build_map_sampler(const Project& project, const Source& source, IAbortSwitch* abort_switch)
        {
            const Source::Hints hints = source.get_hints();
            const std::size_t width = hints.m_width;
            const std::size_t height = hints.m_height;

            if (width < 2 || height < 2 || project.get_scene() == nullptr)
            {
                LOG_WARNING(
                    global_logger(),
                    "while defining camera \"%s\": the diaphragm map is %zu x %zu pixels, fewer than 2 x 2; ignoring it.",
                    get_path().c_str(),
                    width,
                    height);

                return true;
            }

            // Local to this call: the texture is only read while the weights are gathered, and
            // sampling the lens later needs no texture access.
            TextureStore texture_store(*project.get_scene());
            TextureCache texture_cache(texture_store);

            std::vector<float> weights(width * height);
            float total_weight = 0.0f;

            for (std::size_t y = 0; y < height; ++y)
            {
                // Checked once per row. The flag that binds the map is set only at the end, so an
                // aborted build leaves the map unbound.
                if (is_aborted(abort_switch))
                    return false;

                // Dividing by the height less one makes the first and last rows fall exactly on 0
                // and 1; five rows are read at 0, 0.25, 0.5, 0.75 and 1.
                const float v = static_cast<float>(y) / static_cast<float>(height - 1);

                for (std::size_t x = 0; x < width; ++x)
                {
                    const float u = static_cast<float>(x) / static_cast<float>(width - 1);

                    Color3f color;
                    source.evaluate(texture_cache, SourceInputs(Vector2f(u, v)), color);

                    // Negative or undefined luminances let no light through.
                    const float luminance = 0.212671f * color[0] + 0.715160f * color[1] + 0.072169f * color[2];
                    // A NaN fails the comparison and becomes 0, while an infinite luminance is cut
                    // to FLT_MAX. Each weight is therefore finite and not negative.
                    const float weight = luminance > 0.0f ? std::min(luminance, FLT_MAX) : 0.0f;

                    weights[y * width + x] = weight;
                    total_weight += weight;
                }
            }

            // A map that lets no light through samples its pixels uniformly.
            if (!(total_weight > 0.0f) || !std::isfinite(total_weight))
                std::fill(weights.begin(), weights.end(), 1.0f);

            // Both the pixels and the weights end with this call, so they are meant for the
            // rebuild only.
            MapPixels pixels(width, height, weights);
            m_map_sampler.reset(new MapSampler(width, height));
            m_map_sampler->rebuild(pixels);
            m_diaphragm_map_bound = true;

            return true;
        }

        // The depth of the first surface hit through the autofocus target, seen from the
        // camera position at the shutter middle time; infinity when nothing is hit.
        double find_focal_distance(const Project& project) const
        {
            const float time = get_shutter_middle_time();

            Transformd scratch;
            const Transformd& transform = get_transform_sequence().evaluate(time, scratch);

            // The ray leaves from the camera position, the centre of the lens, so the result does
            // not depend on lens samples. ndc_to_camera gives a point on the film behind the lens;
            // negating it gives the viewing direction.
            const ShadingRay ray(
                get_camera_position(transform),
                normalize(transform.vector_to_parent(-ndc_to_camera(m_autofocus_target))),
                0.0,
                DBL_MAX,
                ShadingRay::Time(time, 0.5f),
                VisibilityFlags::ProbeRay,
                0);

            // Without ray tracing structures (a camera prepared outside a render) there
            // is nothing to hit.
            const Scene* scene = project.get_scene();
            if (scene != nullptr && project.has_trace_context())
            {
                TextureStore texture_store(*scene);
                TextureCache texture_cache(texture_store);
                const Intersector intersector(project.get_trace_context(), texture_cache);

                ShadingPoint shading_point;
                if (intersector.trace(ray, shading_point))
                {
                    // The depth is measured along the camera's axis and not along the ray, because
                    // the plane of focus is perpendicular to that axis. A hit at (3, 0, -4) in
                    // camera space is 5 away but gives a focal distance of 4.
                    const double depth = -transform.vector_to_local(shading_point.get_point() - ray.m_org).z;

                    // A surface touching the camera gives no plane of focus in front of it.
                    if (depth > 0.0)
                    {
                        LOG_INFO(
                            global_logger(),
                            "camera \"%s\": autofocus sets focal distance to %f (using camera position at time=%.1f).",
                            get_path().c_str(),
                            depth,
                            time);

                        return depth;
                    }
                }
            }

            LOG_INFO(
                global_logger(),
                "camera \"%s\": autofocus sets focal distance to infinity (using camera position at time=%.1f).",
                get_path().c_str(),
                time);

            // Reached when nothing was traced, nothing was hit, or the hit had no positive depth.
            return InfiniteFocalDistance;
        }

        // A camera-space point of the aperture, on the plane z = 0.
        Vector3d sample_lens(SamplingContext& sampling_context) const
        {
            if (m_diaphragm_map_bound)
            {
                // Each aperture shape asks for the number of dimensions it uses: two here and for
                // the disc, three for the polygon.
                sampling_context.split_in_place(2, 1);
                const Vector2f s = sampling_context.next2<float, 2>();

                std::size_t x, y;
                Vector2d position;
                float probability;
                // Only the position is used. It is a pixel's centre, so the lens points of a map
                // form a grid in which brighter pixels are chosen more often.
                m_map_sampler->sample(s, x, y, position, probability);

                return Vector3d(m_lens_radius * position[0], m_lens_radius * position[1], 0.0);
            }

            if (m_diaphragm_blade_count > 0)
            {
                // The first number chooses a triangle, the other two a point inside it.
                sampling_context.split_in_place(3, 1);
                const Vector3d s = sampling_context.next2<double, 3>();

                // A point of the triangle between the centre and one edge of the polygon.
                const std::size_t n = m_diaphragm_blade_count;
                // The triangles are equal in area, so choosing them with equal probability covers
                // the polygon evenly. With six blades s[0] = 0.5 gives triangle 3, and 0.99 gives
                // 5, whose second vertex wraps around to 0. The minimum guards against a product
                // that rounds up to n.
                const std::size_t i = std::min(static_cast<std::size_t>(static_cast<double>(n) * s[0]), n - 1);
                const std::size_t j = i + 1 < n ? i + 1 : 0;
                // These are barycentric weights. The third belongs to the polygon's centre, which
                // is the origin, and so drops out of the sum.
                const Vector3d b = sample_triangle_uniform_heitz(Vector2d(s[1], s[2]));
                const Vector2d point = m_lens_radius * (b[0] * m_diaphragm_vertices[i] + b[1] * m_diaphragm_vertices[j]);

                return Vector3d(point[0], point[1], 0.0);
            }

            sampling_context.split_in_place(2, 1);
            const Vector2d point = m_lens_radius * sample_disk_uniform(sampling_context.next2<double, 2>());

            return Vector3d(point[0], point[1], 0.0);
        }

        // The unit world-space direction from a lens point to where the pinhole ray of
        // the image point meets the plane of focus. Taken in camera space, where the two
        // points stay apart even when the plane of focus is close to the lens.
        Vector3d compute_direction(const Transformd& transform, const Vector3d& lens_point, const Vector2d& ndc) const
        {
            // Scales the film point through the lens centre onto the plane of focus. With a scale
            // of 40, the film point (0.01, 0, 0.05) gives (-0.4, 0, -2); seen from the lens point
            // (0.003, 0, 0) the direction is (-0.403, 0, -2) before it is normalised.
            const Vector3d focus_point = -m_focus_scale * ndc_to_camera(ndc);
            // The lens point has z = 0 and the focus point a negative z, so their difference is
            // not zero and can be normalised.
            return normalize(transform.vector_to_parent(focus_point - lens_point));
        }
    };
}


//
// ThinLensCameraFactory class implementation.
//

void ThinLensCameraFactory::release()
{
    delete this;
}

const char* ThinLensCameraFactory::get_model() const
{
    return Model;
}

Dictionary ThinLensCameraFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Thin Lens Camera");
}

// The names must match those that on_render_begin and the constructor use, and a changed default
// has to be changed there too, because on_render_begin has its own for absent parameters.
DictionaryArray ThinLensCameraFactory::get_input_metadata() const
{
    DictionaryArray metadata = CameraFactory::get_input_metadata();
    CameraFactory::add_film_metadata(metadata);
    CameraFactory::add_lens_metadata(metadata);

    metadata.push_back(make_numeric_input_metadata("f_stop", "F-number", "required", "8.0", "0.5", "soft", "256.0", "soft"));

    // A change rebuilds the form, since this switch decides which of the next two inputs is
    // visible.
    metadata.push_back(
        make_input_metadata("autofocus_enabled", "Enable autofocus", "boolean", "optional", "true")
            .insert("on_change", "rebuild_form"));

    // Shown only without autofocus, the one case in which on_render_begin reads it.
    metadata.push_back(
        make_input_metadata("focal_distance", "Focal Distance", "text", "optional", "1.0")
            .insert("visible_if", Dictionary().insert("autofocus_enabled", "false")));

    metadata.push_back(
        make_input_metadata("autofocus_target", "Autofocus Target", "text", "optional", "0.5 0.5")
            .insert("visible_if", Dictionary().insert("autofocus_enabled", "true")));

    metadata.push_back(
        make_bounded_input_metadata("diaphragm_blades", "Diaphragm Blades", "integer", "optional", "0", "3", "hard", "256", "soft"));

    // In degrees here; on_render_begin converts the angle to radians.
    metadata.push_back(
        make_numeric_input_metadata("diaphragm_tilt_angle", "Diaphragm Tilt Angle", "optional", "0.0", "-360.0", "soft", "360.0", "soft"));

    metadata.push_back(
        make_colormap_input_metadata(
            "diaphragm_map",
            "Diaphragm Map",
            "optional",
            nullptr,
            Dictionary().insert("texture_instance", "Texture Instances")));

    CameraFactory::add_clipping_metadata(metadata);
    CameraFactory::add_shift_metadata(metadata);

    return metadata;
}

// The camera has to be created with new, because its release deletes it.
auto_release_ptr<Camera> ThinLensCameraFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Camera>(new ThinLensCamera(name, params));
}

}   // namespace renderer
