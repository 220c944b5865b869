/*
 * Implements what camera models share: shutter timing, film and clipping parameters, projection
 * through the animated transform, and the setup of camera rays. At render begin the shutter times
 * are read and turned into a precomputed cumulative curve, either linear or Bezier. Ray setup then
 * inverts that curve, so that uniform random numbers become times distributed like the shutter's
 * opening. The curve works on times normalised to the shutter interval, and they become absolute
 * times only when stored in the ray. Bad parameters are logged and mostly replaced by defaults
 * rather than stopping the render.
 */
#include "renderer/modeling/camera/camera.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    // Used for both film width and film height, so the default film is square.
    const double DefaultFilmDimension = 0.025;
    // Negative because visible points have negative z in camera space.
    const double DefaultNearZ = -0.001;

    // A cubic polynomial c0 + c1 s + c2 s^2 + c3 s^3, in the power basis, of the Bezier
    // curve with these control values.
    void bezier_to_power_basis(const double p0, const double p1, const double p2, const double p3, double c[4])
    {
        // For example, the values 0, 0, 1, 1 give 0, 0, 3, -2, which is the smoothstep 3 s^2 - 2
        // s^3.
        c[0] = p0;
        c[1] = 3.0 * (p1 - p0);
        c[2] = 3.0 * (p0 - 2.0 * p1 + p2);
        c[3] = p3 - 3.0 * p2 + 3.0 * p1 - p0;
    }

    // The coefficients c0 ... c6 of the area A(s) = integral from 0 to s of y(t) x'(t) dt
    // under the Bezier ramp with control points (x0, y0) ... (x3, y3).
    void compute_ramp_area_polynomial(const double x[4], const double y[4], double area[7])
    {
        // A cubic y times a quadratic x' has degree 5, and integrating raises it to 6, hence seven
        // coefficients.
        double xc[4], yc[4];
        bezier_to_power_basis(x[0], x[1], x[2], x[3], xc);
        bezier_to_power_basis(y[0], y[1], y[2], y[3], yc);

        // x'(s) = xc1 + 2 xc2 s + 3 xc3 s^2.
        const double dx[3] = { xc[1], 2.0 * xc[2], 3.0 * xc[3] };

        for (std::size_t k = 0; k < 7; ++k)
            area[k] = 0.0;

        for (std::size_t i = 0; i < 4; ++i)
        {
            // The term s^(i + j) integrates to s^(i + j + 1) / (i + j + 1). The highest index is 3
            // + 2 + 1 = 6, and area[0] stays 0 because the area starts at s = 0.
            for (std::size_t j = 0; j < 3; ++j)
                area[i + j + 1] += yc[i] * dx[j] / static_cast<double>(i + j + 1);
        }
    }

    // The cumulative areas of both ramps of the Bezier shutter curve, unnormalised: the
    // opening ramp over (open_x, 0), (x[0], y[0]), (x[1], y[1]), (a, 1), the closing ramp
    // over (b, 1), (x[2], y[2]), (x[3], y[3]), (close_x, 0). The closing polynomial also
    // holds the area before it, so that it gives the cumulative area of the whole curve.
    void initialize_shutter_curve_bezier_cdfs(
        const float     open_x,
        const float     a,
        const float     b,
        const float     close_x,
        const float     x[4],
        const float     y[4],
        double          opening[7],
        double          closing[7])
    {
        const double opening_x[4] = { open_x, x[0], x[1], a };
        const double opening_y[4] = { 0.0, y[0], y[1], 1.0 };
        compute_ramp_area_polynomial(opening_x, opening_y, opening);

        const double closing_x[4] = { b, x[2], x[3], close_x };
        const double closing_y[4] = { 1.0, y[2], y[3], 0.0 };
        compute_ramp_area_polynomial(closing_x, closing_y, closing);

        // At s = 1 every power of s is 1, so the sum of the coefficients is the ramp's whole area.
        double opening_area = 0.0;
        for (std::size_t k = 0; k < 7; ++k)
            opening_area += opening[k];

        // The plateau has height 1 and so adds b - a. With straight ramps, a = 0.25 and b = 0.75,
        // this is 0.125 + 0.5 = 0.625, and the closing ramp brings the total to 0.75.
        closing[0] += opening_area + (static_cast<double>(b) - a);
    }

    float evaluate_polynomial(const float c[7], const float s)
    {
        // Horner's scheme. The test decrements k before the body runs, so the unsigned index goes
        // from 5 down to 0 without wrapping.
        float result = c[6];
        for (std::size_t k = 6; k-- > 0; )
            result = result * s + c[k];
        return result;
    }

    float evaluate_polynomial_derivative(const float c[7], const float s)
    {
        // The same scheme on the coefficients k c[k]; it stops at k = 1 since the constant term
        // has no derivative.
        float result = 6.0f * c[6];
        for (std::size_t k = 6; k-- > 1; )
            result = result * s + static_cast<float>(k) * c[k];
        return result;
    }

    // The Bezier parameter s in [0, 1] at which the ramp's normalised cumulative area
    // reaches u, mapped to the ramp's x(s) with control values p0 ... p3.
    float inverse_sample_curve_patch(
        const float     c[7],
        const float     u,
        const float     p0,
        const float     p1,
        const float     p2,
        const float     p3)
    {
        const float Tolerance = 1.0e-6f;

        // If the ends show no sign change below, s stays 0 and the function returns p0.
        float s = 0.0f;
        float f_lo = evaluate_polynomial(c, 0.0f) - u;

        // A product of zero or less means that the root lies in [0, 1], which the bisection
        // further down relies on.
        if (f_lo * (evaluate_polynomial(c, 1.0f) - u) <= 0.0f)
        {
            bool converged = false;

            s = 0.5f;
            for (std::size_t i = 0; i < 10; ++i)
            {
                // Newton's method on the cumulative area. A zero derivative makes the step
                // infinite or NaN, and the finiteness test catches both.
                const float step = (evaluate_polynomial(c, s) - u) / evaluate_polynomial_derivative(c, s);

                // A flat spot of the curve gives no usable step; bisection takes over.
                if (!std::isfinite(step))
                    break;

                const float next = s - step;

                // A step that leaves [0, 1] restarts from the nearer end and does not count as
                // converged, whatever its size.
                if (next < 0.0f || next > 1.0f)
                    s = next < 0.0f ? 0.0f : 1.0f;
                else if (std::abs(step) <= Tolerance)
                {
                    s = next;
                    converged = true;
                    break;
                }
                else s = next;
            }

            // Reached after a flat spot or ten steps without convergence. It starts again from the
            // full interval, and f_lo still holds the value at s = 0 because the Newton loop
            // leaves it alone.
            if (!converged)
            {
                float lo = 0.0f, hi = 1.0f;
                s = 0.5f;

                // After 20 halvings the bracket is 2^-20, about 9.5e-7, wide, so the 21st pass
                // takes its midpoint and stops on the tolerance.
                for (std::size_t i = 0; i < 21; ++i)
                {
                    s = (lo + hi) * 0.5f;
                    if (hi - lo <= Tolerance)
                        break;

                    const float f_mid = evaluate_polynomial(c, s) - u;

                    // The half that keeps the sign change is retained. f_lo must move together
                    // with lo, or later comparisons would refer to the wrong end.
                    if (f_lo * f_mid <= 0.0f)
                        hi = s;
                    else
                    {
                        lo = s;
                        f_lo = f_mid;
                    }
                }
            }
        }

        // The parameter s is not the time itself: the Bezier x(s) turns it into one, giving p0 at
        // s = 0 and p3 at s = 1.
        const float t = 1.0f - s;
        return t * t * t * p0 + 3.0f * t * t * s * p1 + 3.0f * t * s * s * p2 + s * s * s * p3;
    }
}

// The precomputed shutter curve. The four x values of the control points are
// normalised to the shutter interval; the polynomials are normalised to a total area
// of 1, height being the curve's value on the plateau after normalisation.
struct Camera::ShutterCurve
{
    // End of the opening ramp and, below it, start of the closing ramp, as fractions of the
    // shutter interval.
    float   m_a;
    float   m_b;
    // Cumulative area at m_a and at m_b. Comparing u with these two values picks the opening ramp,
    // the plateau or the closing ramp.
    float   m_cdf_a;
    float   m_cdf_b;
    float   m_linear_factors[3];    // a k, k / 2, (b - 1) k with k = b - a + 1
    // Selects the sampling method, so it has to agree with the initialisation that ran last.
    bool    m_has_control_points;
    float   m_control_points[8];    // x0, y0, x1, y1, x2, y2, x3, y3
    // Set by the Bezier initialisation only, as are the two polynomials below; the linear curve
    // relies on m_linear_factors instead.
    float   m_height;
    float   m_opening_cdf[7];
    float   m_closing_cdf[7];
};

UniqueID Camera::get_class_uid()
{
    return g_class_uid;
}

// The times set here match reset_shutter_times. Motion blur is off until on_render_begin has
// prepared the curve, so initialize_ray does not sample a zero-filled one.
Camera::Camera(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_shutter_curve(new ShutterCurve())    // zero-filled
  , m_shutter_open_begin_time(0.0f)
  , m_shutter_open_end_time(0.0f)
  , m_shutter_close_begin_time(1.0f)
  , m_shutter_close_end_time(1.0f)
  , m_shutter_interval(1.0f)
  , m_motion_blur_enabled(false)
{
    set_name(name);
}

// Defaulted after the definition of ShutterCurve, so that members are destroyed where that type is
// complete.
Camera::~Camera() = default;

bool Camera::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    read_shutter_times();
    // Badly ordered times only cause a warning, so the code below may still meet them.
    check_shutter_times_for_consistency();

    m_shutter_interval = m_shutter_close_end_time - m_shutter_open_begin_time;
    m_motion_blur_enabled = m_shutter_interval > 0.0f;

    // An empty or negative interval is not an error. Returning here avoids dividing by it, and
    // rays then take the opening time.
    if (!m_motion_blur_enabled)
        return true;

    ShutterCurve& curve = *m_shutter_curve;
    curve.m_has_control_points = has_param("shutter_curve_control_points");
    // With times 0.2, 0.3, 0.5 and 0.7 the interval is 0.5, so a = 0.2 and b = 0.6.
    curve.m_a = (m_shutter_open_end_time - m_shutter_open_begin_time) / m_shutter_interval;
    curve.m_b = (m_shutter_close_begin_time - m_shutter_open_begin_time) / m_shutter_interval;

    if (curve.m_has_control_points)
    {
        // A curve without area has no distribution; the linear curve of the same times
        // stands in.
        if (!initialize_shutter_curve_bezier())
        {
            // The flag must be cleared, since map_to_shutter_curve would otherwise still choose
            // the Bezier path.
            curve.m_has_control_points = false;
            initialize_shutter_curve_linear();
        }
    }
    else initialize_shutter_curve_linear();

    return true;
}

bool Camera::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_transform_sequence.optimize();

    // Invalid transforms are reported, but the frame still goes ahead.
    if (!m_transform_sequence.prepare())
        LOG_WARNING(global_logger(), "camera \"%s\" has one or more invalid transforms.", get_path().c_str());

    return true;
}

bool Camera::project_point(
    const float             time,
    const Vector3d&         point,
    Vector2d&               ndc) const
{
    // The returned reference may point to scratch, which therefore has to live as long as
    // transform is used.
    Transformd scratch;
    const Transformd& transform = m_transform_sequence.evaluate(time, scratch);

    return project_camera_space_point(transform.point_to_local(point), ndc);
}

// Gives 1 x 1 without a frame and raises each dimension to at least 1, so callers can divide by
// either.
Vector<std::size_t, 2> Camera::get_frame_resolution(const Project& project)
{
    const Frame* frame = project.get_frame();
    if (frame == nullptr)
        return Vector<std::size_t, 2>(1);

    const CanvasProperties& props = frame->image().properties();
    return
        Vector<std::size_t, 2>(
            std::max<std::size_t>(props.m_canvas_width, 1),
            std::max<std::size_t>(props.m_canvas_height, 1));
}

Vector3d Camera::get_camera_position(const Transformd& transform)
{
    // The translation column is where the local origin lands in parent space, whatever the
    // rotation and scale.
    const Matrix4d& m = transform.get_local_to_parent();
    return Vector3d(m(0, 3), m(1, 3), m(2, 3));
}

// Returns whether some part of the segment is in front of or on the near plane. The endpoints are
// written in camera space in either case, but they are clipped only when the segment reaches the
// plane from behind.
bool Camera::clip_segment_to_near_plane(
    const float             time,
    const Vector3d&         a,
    const Vector3d&         b,
    const double            near_z,
    Vector3d&               local_a,
    Vector3d&               local_b) const
{
    Transformd scratch;
    const Transformd& transform = m_transform_sequence.evaluate(time, scratch);

    local_a = transform.point_to_local(a);
    local_b = transform.point_to_local(b);

    // Signed distances to the near plane, positive behind it.
    const double da = local_a.z - near_z;
    const double db = local_b.z - near_z;

    // Both endpoints are strictly on one side, so the segment is kept whole or rejected whole.
    if (da * db > 0.0)
        return da < 0.0;

    // Only an endpoint strictly behind the plane moves onto it; an endpoint on the
    // plane stays with its visible partner.
    if (da != db)
    {
        // The signed distances give the crossing by linear interpolation. With near_z = -1 and z
        // going from 1 to -3, da = 2 and db = -2, so the factor is 0.5 and the clipped z is -1.
        // Equal distances here are both zero, which the test above keeps out of the division.
        const Vector3d clipped = local_a + (local_b - local_a) * (da / (da - db));

        if (da > 0.0)
            local_a = clipped;
        else if (db > 0.0)
            local_b = clipped;
    }

    // A segment lying in the plane, or touching it with one end, counts as visible; in the
    // touching case it may shrink to a point.
    return true;
}

void Camera::check_shutter_times_for_consistency() const
{
    // Equal neighbours are accepted, which allows a shutter that opens or closes instantly.
    if (m_shutter_open_begin_time > m_shutter_open_end_time ||
        m_shutter_open_end_time > m_shutter_close_begin_time ||
        m_shutter_close_begin_time > m_shutter_close_end_time)
    {
        LOG_WARNING(
            global_logger(),
            "while defining camera \"%s\": shutter times are not properly ordered; "
            "order should be: open begin time <= open end time <= close begin time <= close end time.",
            get_path().c_str());
    }
}

bool Camera::has_param(const char* name) const
{
    return get_parameters().strings().exist(name);
}

bool Camera::has_params(const char* name1, const char* name2) const
{
    return has_param(name1) && has_param(name2);
}

// Zero is rejected along with negative values, because extract_film_dimensions divides by an
// aspect ratio obtained here.
double Camera::get_greater_than_zero(const char* name, const double default_value) const
{
    const EntityDefMessageContext context("camera", this);
    const double value = get_parameters().get_required<double>(name, default_value, context);

    if (value <= 0.0)
    {
        LOG_ERROR(
            global_logger(),
            "while defining camera \"%s\": invalid value \"%f\" for parameter \"%s\"; using default value \"%f\".",
            get_path().c_str(),
            value,
            name,
            default_value);

        return default_value;
    }

    return value;
}

// The first complete pair wins: width and height, then width and aspect ratio, then height and
// aspect ratio. An aspect ratio given beside both dimensions is therefore ignored, and
// film_dimensions is read only when no pair is complete.
Vector2d Camera::extract_film_dimensions() const
{
    const double DefaultAspectRatio = 1.0;

    if (has_params("film_width", "film_height"))
    {
        return
            Vector2d(
                get_greater_than_zero("film_width", DefaultFilmDimension),
                get_greater_than_zero("film_height", DefaultFilmDimension));
    }

    if (has_params("film_width", "aspect_ratio"))
    {
        const double aspect_ratio = get_greater_than_zero("aspect_ratio", DefaultAspectRatio);
        const double width = get_greater_than_zero("film_width", DefaultFilmDimension);
        // Aspect ratio is width over height: a width of 0.036 at 1.5 gives a height of 0.024.
        return Vector2d(width, width / aspect_ratio);
    }

    if (has_params("film_height", "aspect_ratio"))
    {
        const double aspect_ratio = get_greater_than_zero("aspect_ratio", DefaultAspectRatio);
        const double height = get_greater_than_zero("film_height", DefaultFilmDimension);
        return Vector2d(aspect_ratio * height, height);
    }

    const Vector2d DefaultFilmDimensions(DefaultFilmDimension);
    const Vector2d film_dimensions =
        get_parameters().get_required<Vector2d>(
            "film_dimensions",
            DefaultFilmDimensions,
            EntityDefMessageContext("camera", this));

    // One invalid component replaces both, so a default is never mixed with a given value.
    if (film_dimensions[0] <= 0.0 || film_dimensions[1] <= 0.0)
    {
        LOG_ERROR(
            global_logger(),
            "while defining camera \"%s\": invalid value \"%f %f\" for parameter \"%s\"; using default value \"%f %f\".",
            get_path().c_str(),
            film_dimensions[0],
            film_dimensions[1],
            "film_dimensions",
            DefaultFilmDimensions[0],
            DefaultFilmDimensions[1]);

        return DefaultFilmDimensions;
    }

    return film_dimensions;
}

double Camera::extract_near_z() const
{
    const double near_z =
        get_parameters().get_optional<double>("near_z", DefaultNearZ, EntityDefMessageContext("camera", this));

    // Zero is allowed and puts the near plane at the camera's origin.
    if (near_z > 0.0)
    {
        LOG_ERROR(
            global_logger(),
            "while defining camera \"%s\": invalid near z value \"%f\", near z values must be negative or zero; "
            "using default value \"%f\".",
            get_path().c_str(),
            near_z,
            DefaultNearZ);

        return DefaultNearZ;
    }

    return near_z;
}

Vector2d Camera::extract_shift() const
{
    const EntityDefMessageContext context("camera", this);

    return
        Vector2d(
            get_parameters().get_optional<double>("shift_x", 0.0, context),
            get_parameters().get_optional<double>("shift_y", 0.0, context));
}

// Fills the range, flags, depth and time of a primary ray; origin and direction are left to the
// caller.
void Camera::initialize_ray(SamplingContext& sampling_context, ShadingRay& ray) const
{
    ray.m_tmin = 0.0;
    ray.m_tmax = DBL_MAX;
    ray.m_flags = VisibilityFlags::CameraRay;
    ray.m_depth = 0;

    float normalized_time = 0.0f;

    // A random number is drawn only with motion blur. Otherwise the normalised time stays 0, which
    // maps to the opening time.
    if (m_motion_blur_enabled)
    {
        sampling_context.split_in_place(1, 1);
        normalized_time = map_to_shutter_curve(sampling_context.next2<float, 1>()[0]);
    }

    // Normalised 0 is the moment when the shutter starts to open and 1 the moment when it is fully
    // closed.
    ray.m_time =
        ShadingRay::Time::create_with_normalized_time(
            normalized_time,
            m_shutter_open_begin_time,
            m_shutter_close_end_time);
}

float Camera::map_to_shutter_curve(const float u) const
{
    return
        m_shutter_curve->m_has_control_points
            ? map_to_shutter_curve_impl_bezier(u)
            : map_to_shutter_curve_impl_linear(u);
}

void Camera::read_shutter_times()
{
    const ParamArray& params = get_parameters();
    const EntityDefMessageContext context("camera", this);

    // Each default refers to a time read before it.
    m_shutter_open_begin_time = params.get_optional<float>("shutter_open_begin_time", 0.0f, context);
    // Without an explicit end the shutter opens instantly, making a = 0 and removing the opening
    // ramp.
    m_shutter_open_end_time = params.get_optional<float>("shutter_open_end_time", m_shutter_open_begin_time, context);
    m_shutter_close_end_time = params.get_optional<float>("shutter_close_end_time", 1.0f, context);
    // Must follow the close end time, which is its default; left out, the shutter closes instantly
    // and b = 1.
    m_shutter_close_begin_time = params.get_optional<float>("shutter_close_begin_time", m_shutter_close_end_time, context);
}

// The interval is reset with the times, since it is derived from them.
void Camera::reset_shutter_times()
{
    m_shutter_open_begin_time = 0.0f;
    m_shutter_open_end_time = 0.0f;
    m_shutter_close_begin_time = 1.0f;
    m_shutter_close_end_time = 1.0f;
    m_shutter_interval = 1.0f;
}

void Camera::initialize_shutter_curve_linear()
{
    ShutterCurve& curve = *m_shutter_curve;
    // The trapezoid with plateau height 1 has area k / 2, so normalising it gives a plateau of 2 /
    // k. Ordered times keep k between 1 and 2.
    float k = curve.m_b - curve.m_a + 1.0f;

    // Happens when b = a - 1, as with a = 1 and b = 0, which takes unordered times.
    if (k == 0.0f)
    {
        LOG_ERROR(
            global_logger(),
            "while defining camera \"%s\": invalid values \"%f\" \"%f\" for parameters \"%s\", \"%s\" "
            "using default values for parameters \"%s\", \"%s\", \"%s\", \"%s\" \"%f\", \"%f\", \"%f\", \"%f\".",
            get_path().c_str(),
            m_shutter_open_end_time,
            m_shutter_close_begin_time,
            "shutter_open_end_time",
            "shutter_close_begin_time",
            "shutter_open_begin_time",
            "shutter_open_end_time",
            "shutter_close_begin_time",
            "shutter_close_end_time",
            0.0,
            0.0,
            1.0,
            1.0);

        reset_shutter_times();
        // Values of a and b that match the reset times, a box without ramps, for which k = 2.
        curve.m_a = 0.0f;
        curve.m_b = 1.0f;
        k = 2.0f;
    }

    // The opening triangle has area a / 2, or a / k once normalised, and the plateau adds 2 (b -
    // a) / k. With a = 0.25 and b = 0.75, k is 1.5 and the two bounds are 1/6 and 5/6.
    curve.m_cdf_a = curve.m_a / k;
    curve.m_cdf_b = (2.0f * curve.m_b - curve.m_a) / k;
    curve.m_linear_factors[0] = curve.m_a * k;
    curve.m_linear_factors[1] = k * 0.5f;
    curve.m_linear_factors[2] = (curve.m_b - 1.0f) * k;
}

// Returns false when the curve cannot serve as a distribution; the caller then has to set up the
// linear one.
bool Camera::initialize_shutter_curve_bezier()
{
    ShutterCurve& curve = *m_shutter_curve;
    const EntityDefMessageContext context("camera", this);

    const Vector<float, 8> control_points =
        get_parameters().get_optional<Vector<float, 8>>(
            "shutter_curve_control_points",
            Vector<float, 8>(0.0f),
            context);

    for (std::size_t i = 0; i < 8; ++i)
        curve.m_control_points[i] = control_points[i];

    // Only the even entries are times. The odd ones are heights relative to a plateau of 1 and are
    // left as given.
    for (std::size_t i = 0; i < 8; i += 2)
        curve.m_control_points[i] = (curve.m_control_points[i] - m_shutter_open_begin_time) / m_shutter_interval;

    const float x[4] = { curve.m_control_points[0], curve.m_control_points[2], curve.m_control_points[4], curve.m_control_points[6] };
    const float y[4] = { curve.m_control_points[1], curve.m_control_points[3], curve.m_control_points[5], curve.m_control_points[7] };

    double opening[7], closing[7];
    initialize_shutter_curve_bezier_cdfs(0.0f, curve.m_a, curve.m_b, 1.0f, x, y, opening, closing);

    // The closing polynomial already includes everything before it, so its value at s = 1 is the
    // area of the whole curve.
    double total_area = 0.0;
    for (std::size_t k = 0; k < 7; ++k)
        total_area += closing[k];

    // Writing the comparison in negated form also catches a NaN area; the second test catches an
    // infinite one.
    if (!(total_area > 0.0) || !std::isfinite(total_area))
    {
        LOG_ERROR(
            global_logger(),
            "while defining camera \"%s\": the shutter curve given by parameter \"%s\" encloses no area; "
            "using a linear shutter curve.",
            get_path().c_str(),
            "shutter_curve_control_points");

        return false;
    }

    // Scaling the total area to 1 turns the plateau of 1 into this height.
    const double height = 1.0 / total_area;
    curve.m_height = static_cast<float>(height);

    for (std::size_t k = 0; k < 7; ++k)
    {
        curve.m_opening_cdf[k] = static_cast<float>(opening[k] * height);
        curve.m_closing_cdf[k] = static_cast<float>(closing[k] * height);
    }

    // Evaluated with the same single precision function as the inversion, so that any u below this
    // bound finds its sign change on the opening ramp.
    curve.m_cdf_a = evaluate_polynomial(curve.m_opening_cdf, 1.0f);
    // The constant term is the closing polynomial at s = 0, the area up to b.
    curve.m_cdf_b = curve.m_closing_cdf[0];

    return true;
}

float Camera::map_to_shutter_curve_impl_linear(const float u) const
{
    const ShutterCurve& curve = *m_shutter_curve;

    // Inverts u = t^2 / (a k). With a = 0.25 and k = 1.5, u = 1/6 gives t = 0.25, where the
    // plateau formula takes over. When a = 0 the branch is not entered for u in [0, 1).
    if (u < curve.m_cdf_a)
        return std::sqrt(u * curve.m_linear_factors[0]);

    // Both u - 1 and the factor are zero or negative for ordered times, so the root gets a
    // non-negative product.
    if (u > curve.m_cdf_b)
        return 1.0f - std::sqrt((u - 1.0f) * curve.m_linear_factors[2]);

    // Simplified from a + (u - a / k) k / 2.
    return curve.m_a * 0.5f + u * curve.m_linear_factors[1];
}

float Camera::map_to_shutter_curve_impl_bezier(const float u) const
{
    const ShutterCurve& curve = *m_shutter_curve;
    const float* cp = curve.m_control_points;

    // The ramp's outer control points are not stored in the array: the opening runs from 0 to a,
    // the closing from b to 1.
    if (u < curve.m_cdf_a)
        return inverse_sample_curve_patch(curve.m_opening_cdf, u, 0.0f, cp[0], cp[2], curve.m_a);

    if (u > curve.m_cdf_b)
        return inverse_sample_curve_patch(curve.m_closing_cdf, u, curve.m_b, cp[4], cp[6], 1.0f);

    // The density is constant on the plateau, so the area beyond a divided by the height is the
    // time elapsed since a.
    return (u - curve.m_cdf_a) / curve.m_height + curve.m_a;
}


//
// CameraFactory class implementation.
//

namespace
{
    Dictionary make_shutter_time_metadata(const char* name, const char* label, const char* default_value)
    {
        // The limits are soft and serve as metadata; read_shutter_times accepts values outside
        // them.
        return make_numeric_input_metadata(name, label, "optional", default_value, "0.0", "soft", "1.0", "soft");
    }
}

DictionaryArray CameraFactory::get_input_metadata()
{
    DictionaryArray metadata;

    metadata.push_back(make_shutter_time_metadata("shutter_open_begin_time", "Shutter Open Begin Time", "0.0"));
    metadata.push_back(make_shutter_time_metadata("shutter_open_end_time", "Shutter Open End Time", "0.0"));
    metadata.push_back(make_shutter_time_metadata("shutter_close_begin_time", "Shutter Close Begin Time", "1.0"));
    metadata.push_back(make_shutter_time_metadata("shutter_close_end_time", "Shutter Close End Time", "1.0"));
    // Eight numbers, x and y alternating, with x in the same time units as the shutter times.
    metadata.push_back(make_input_metadata("shutter_curve_control_points", "Shutter Curve Control Points", "text", "optional"));

    // Where the studio's camera controller keeps the point it turns around.
    metadata.push_back(make_hidden_input_metadata("controller_target"));

    return metadata;
}

void CameraFactory::add_film_metadata(DictionaryArray& metadata)
{
    // extract_film_dimensions needs either this entry or two of the three that follow.
    metadata.push_back(make_input_metadata("film_dimensions", "Film Dimensions", "text", "required"));
    metadata.push_back(make_input_metadata("film_width", "Film Width", "text", "required"));
    metadata.push_back(make_input_metadata("film_height", "Film Height", "text", "required"));
    metadata.push_back(make_input_metadata("aspect_ratio", "Aspect Ratio", "text", "required"));
}

void CameraFactory::add_lens_metadata(DictionaryArray& metadata)
{
    metadata.push_back(make_input_metadata("focal_length", "Focal Length", "text", "required"));
    metadata.push_back(make_numeric_input_metadata("horizontal_fov", "Horizontal FOV", "required", nullptr, "1.0", "soft", "180.0", "soft"));
}

void CameraFactory::add_clipping_metadata(DictionaryArray& metadata)
{
    // Repeats DefaultNearZ as text, so the two have to change together.
    metadata.push_back(make_input_metadata("near_z", "Near Z", "text", "optional", "-0.001"));
}

void CameraFactory::add_shift_metadata(DictionaryArray& metadata)
{
    // Both defaults repeat the zeros used by extract_shift.
    metadata.push_back(make_input_metadata("shift_x", "Shift X", "text", "optional", "0.0"));
    metadata.push_back(make_input_metadata("shift_y", "Shift Y", "text", "optional", "0.0"));
}

}   // namespace renderer
