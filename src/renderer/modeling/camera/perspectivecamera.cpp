/*
 * Implements the projection, clipping, importance and lens setup that perspective cameras share.
 * Render begin turns the parameters into film size, focal length, near plane and shift, then
 * derives the reciprocal film size and pixel area on which projection and importance depend.
 * Points and segments are tested against the near plane before they are projected, which keeps the
 * division by z away from zero.
 */
#include "renderer/modeling/camera/perspectivecamera.h"

#include "renderer/global/globallogger.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

PerspectiveCamera::PerspectiveCamera(const char* name, const ParamArray& params)
  : Camera(name, params)
  , m_film_dimensions(0.0)
  , m_focal_length(0.0)
  , m_near_z(0.0)
  , m_shift(0.0)
  , m_rcp_film_dimensions(0.0)
  , m_pixel_area(0.0)
{
}

bool PerspectiveCamera::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Camera::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    m_film_dimensions = extract_film_dimensions();
    // Needs the film width just read, since a field of view converts to a focal length only for a
    // given width.
    m_focal_length = extract_focal_length(m_film_dimensions[0]);
    m_near_z = extract_near_z();
    m_shift = extract_shift();

    m_rcp_film_dimensions = Vector2d(1.0 / m_film_dimensions[0], 1.0 / m_film_dimensions[1]);

    const Vector<std::size_t, 2> resolution = get_frame_resolution(project);
    // A film of 0.036 x 0.024 at 1920 x 1080 gives 0.000864 / 2073600, about 4.17e-10 per pixel.
    m_pixel_area = m_film_dimensions[0] * m_film_dimensions[1] / static_cast<double>(resolution[0] * resolution[1]);

    return true;
}

bool PerspectiveCamera::project_camera_space_point(
    const Vector3d&         point,
    Vector2d&               ndc) const
{
    // Guards the division by z in camera_to_ndc. A rejected point leaves ndc unchanged; an
    // accepted one may still project outside the image.
    if (!is_in_front(point))
        return false;

    ndc = camera_to_ndc(point);
    return true;
}

bool PerspectiveCamera::project_segment(
    const float             time,
    const Vector3d&         a,
    const Vector3d&         b,
    Vector2d&               a_ndc,
    Vector2d&               b_ndc) const
{
    Vector3d local_a, local_b;
    if (!clip_segment(time, a, b, local_a, local_b))
        return false;

    a_ndc = camera_to_ndc(local_a);
    b_ndc = camera_to_ndc(local_b);

    return true;
}

bool PerspectiveCamera::clip_segment(
    const float             time,
    const Vector3d&         a,
    const Vector3d&         b,
    Vector3d&               local_a,
    Vector3d&               local_b) const
{
    // With the near plane at 0, an endpoint on it has no image point.
    return
        clip_segment_to_near_plane(time, a, b, m_near_z, local_a, local_b) &&
        local_a.z != 0.0 &&
        local_b.z != 0.0;
}

// Expects a film point at z = focal length and a non-zero outgoing vector. For the film centre
// with focal length 0.035, a pixel area of 4.17e-10 and a point 2 units away, the cosine is 1 and
// the result is 0.001225 / (4 x 4.17e-10), about 735000.
float PerspectiveCamera::compute_film_importance(
    const Vector3d&         outgoing,
    const Vector3d&         film_point) const
{
    // The film point's distance to the centre turns the pixel's area into the solid
    // angle it subtends, and the cosine at the film into the density.
    const double square_dist_film = square_norm(film_point);
    const double cos_theta = m_focal_length / std::sqrt(square_dist_film);
    return 1.0f / static_cast<float>(square_norm(outgoing) * cos_theta * m_pixel_area / square_dist_film);
}

RasterizationCamera PerspectiveCamera::get_rasterization_camera() const
{
    RasterizationCamera camera;
    camera.m_aspect_ratio = m_film_dimensions[0] / m_film_dimensions[1];
    camera.m_hfov = focal_length_to_hfov(m_film_dimensions[0], m_focal_length);
    // Shift is passed on as a fraction of the film: 0.0036 on a width of 0.036 becomes 0.1.
    camera.m_shift_x = m_shift[0] / m_film_dimensions[0];
    camera.m_shift_y = m_shift[1] / m_film_dimensions[1];
    return camera;
}

double PerspectiveCamera::focal_length_to_hfov(const double film_width, const double focal_length)
{
    return 2.0 * std::atan(film_width / (2.0 * focal_length));
}

double PerspectiveCamera::hfov_to_focal_length(const double film_width, const double hfov)
{
    return film_width * 0.5 / std::tan(0.5 * hfov);
}

double PerspectiveCamera::extract_focal_length(const double film_width) const
{
    const double DefaultFocalLength = 0.035;
    const double DefaultHFov = 54.0;

    const bool has_focal_length = has_param("focal_length");
    const bool has_hfov = has_param("horizontal_fov");

    if (has_hfov)
    {
        if (has_focal_length)
        {
            LOG_WARNING(
                global_logger(),
                "while defining camera \"%s\": the parameter \"horizontal_fov\" has precedence over \"focal_length\".",
                get_path().c_str());
        }

        const double hfov = get_greater_than_zero("horizontal_fov", DefaultHFov);
        // The parameter is in degrees, the conversion works in radians.
        return hfov_to_focal_length(film_width, deg_to_rad(hfov));
    }

    if (has_focal_length)
        return get_greater_than_zero("focal_length", DefaultFocalLength);

    // Having neither parameter is logged as an error but does not stop the render: the default
    // focal length is used.
    LOG_ERROR(
        global_logger(),
        "while defining camera \"%s\": no \"horizontal_fov\" or \"focal_length\" parameter found; "
        "using default focal length value \"%f\".",
        get_path().c_str(),
        DefaultFocalLength);

    return DefaultFocalLength;
}

}   // namespace renderer
