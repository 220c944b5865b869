/*
 * Exercises the pinhole camera through its parameters: a case builds a camera from a ParamArray,
 * wraps it in a BegunCamera, then compares the camera's state and the captured log with expected
 * values. The first suite covers the shutter, checking the curve mapping against an independent
 * numerical inversion and then against the times of spawned rays. The second covers film and lens
 * parameters, projection of points and segments, the rasterization description and the factory's
 * metadata. Most checks are driven by tables of rows, and log messages are compared as text, so
 * rewording a message in the camera breaks them.
 */
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/perspectivecamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_Shutter)
{
    using camera_test::BegunCamera;

    // A camera whose shutter curve the test reads directly.
    class ShutterCamera
      : public scene_test::PinholeCamera
    {
      public:
        using PinholeCamera::PinholeCamera;
        using Camera::map_to_shutter_curve;
    };

    auto_release_ptr<Camera> make_shutter_camera(const ParamArray& params)
    {
        return auto_release_ptr<Camera>(new ShutterCamera("camera", params));
    }

    // The downcast is unchecked. Pass only a BegunCamera whose camera came from
    // make_shutter_camera(); with another camera type the behaviour is undefined.
    float map(const BegunCamera& begun, const float u)
    {
        return static_cast<const ShutterCamera&>(begun.camera()).map_to_shutter_curve(u);
    }

    // The normalised time at which the trapezoid shutter curve, rising over [0, a],
    // flat over [a, b] and falling over [b, 1], has let through the fraction u of its
    // light; by bisection of its cumulative area.
    double invert_trapezoid(const double a, const double b, const double u)
    {
        // Area under the curve from 0 to t, for a plateau of height 1. The comparisons also keep
        // the divisions valid: with a = 0 no t falls in the first branch, and with b = 1 none gets
        // past the second, so neither zero divisor is reached.
        const auto area = [a, b](const double t)
        {
            if (t < a)
                return t * t / (2.0 * a);
            if (t <= b)
                return a * 0.5 + (t - a);
            return a * 0.5 + (b - a) + ((1.0 - b) * (1.0 - b) - (1.0 - t) * (1.0 - t)) / (2.0 * (1.0 - b));
        };

        // The area is not normalised to 1, so the fraction u is scaled by the total before
        // searching.
        const double target = u * area(1.0);
        double lo = 0.0, hi = 1.0;

        // The area grows with t, so the answer stays between lo and hi. Sixty halvings shrink the
        // interval to 2^-60, far below the tolerances used by the callers.
        for (std::size_t i = 0; i < 60; ++i)
        {
            const double mid = (lo + hi) * 0.5;
            (area(mid) < target ? lo : hi) = mid;
        }

        return (lo + hi) * 0.5;
    }

    // A null argument leaves its parameter out entirely, which is how a row asks for the camera's
    // default. An empty string would not do the same, as it would still be inserted.
    ParamArray shutter_params(const char* open_begin, const char* open_end, const char* close_begin, const char* close_end)
    {
        ParamArray params;
        const char* names[] = { "shutter_open_begin_time", "shutter_open_end_time", "shutter_close_begin_time", "shutter_close_end_time" };
        const char* values[] = { open_begin, open_end, close_begin, close_end };

        for (std::size_t i = 0; i < 4; ++i)
        {
            if (values[i] != nullptr)
                params.insert(names[i], values[i]);
        }

        return params;
    }

    // Fractions from 0 up to just below 1, matching the half-open range of a random draw. They hit
    // both ramps and the plateau of the curves tested below.
    const float Samples[] = { 0.0f, 0.05f, 0.125f, 0.3f, 0.5f, 0.61f, 0.875f, 0.999f };

    TEST_CASE(OnRenderBegin_GivenShutterTimes_ReadsThemWithTheirDefaultsAndMapsSamplesByTheTrapezoid)
    {
        struct Row
        {
            const char* m_open_begin;
            const char* m_open_end;
            const char* m_close_begin;
            const char* m_close_end;
            float       m_expected[4];
        };

        // Null entries show how the defaults depend on the other times: a missing open end takes
        // the open begin time, and a missing close begin takes the close end time. In the second
        // row, 0.2 and 0.8 alone give 0.2, 0.2, 0.8, 0.8, an instant opening and closing.
        const Row rows[] =
        {
            { nullptr, nullptr, nullptr, nullptr,   { 0.0f, 0.0f, 1.0f, 1.0f } },
            { "0.2", nullptr, nullptr, "0.8",       { 0.2f, 0.2f, 0.8f, 0.8f } },
            { "0", "0.5", "0.5", "1",               { 0.0f, 0.5f, 0.5f, 1.0f } },
            { "1", "1.5", "2.5", "5",               { 1.0f, 1.5f, 2.5f, 5.0f } },
            { "0", "0.1", nullptr, "1",             { 0.0f, 0.1f, 1.0f, 1.0f } },
            { "0", nullptr, "0.3", "1",             { 0.0f, 0.0f, 0.3f, 1.0f } }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(
                make_shutter_camera(shutter_params(row.m_open_begin, row.m_open_end, row.m_close_begin, row.m_close_end)));

            const Camera& camera = begun.camera();
            // An empty log proves that falling back to these defaults is not reported as a
            // problem.
            EXPECT_EQ(std::string(), begun.log());
            EXPECT_EQ(row.m_expected[0], camera.get_shutter_open_begin_time());
            EXPECT_EQ(row.m_expected[1], camera.get_shutter_open_end_time());
            EXPECT_EQ(row.m_expected[2], camera.get_shutter_close_begin_time());
            EXPECT_EQ(row.m_expected[3], camera.get_shutter_close_end_time());

            // Rescales the absolute times to the [0, 1] range the curve works in. For 1, 1.5, 2.5,
            // 5 the interval is 4, giving a = 0.5 / 4 = 0.125 and b = 1.5 / 4 = 0.375.
            const double interval = row.m_expected[3] - row.m_expected[0];
            const double a = (row.m_expected[1] - row.m_expected[0]) / interval;
            const double b = (row.m_expected[2] - row.m_expected[0]) / interval;

            for (const float u : Samples)
                EXPECT_FEQ_EPS(invert_trapezoid(a, b, u), static_cast<double>(map(begun, u)), 1.0e-5);
        }
    }

    TEST_CASE(MapToShutterCurve_GivenTriangle_MapsTheKnownPoints)
    {
        const BegunCamera begun(make_shutter_camera(shutter_params("0", "0.5", "0.5", "1")));

        // The triangle is symmetric, so half of the light has passed at its peak. The two values
        // below mirror each other around it: 0.25 after an eighth of the light, 0.75 after seven
        // eighths.
        EXPECT_EQ(0.5f, map(begun, 0.5f));
        EXPECT_FEQ(0.25f, map(begun, 0.125f));
        EXPECT_FEQ(0.75f, map(begun, 0.875f));
    }

    TEST_CASE(OnRenderBegin_GivenTimesOutOfOrder_WarnsAndFallsBackWhenTheCurveHasNoArea)
    {
        const std::string Ordering =
            "warning: while defining camera \"/scene/camera\": shutter times are not properly ordered; "
            "order should be: open begin time <= open end time <= close begin time <= close end time.\n";

        struct Row
        {
            ParamArray      m_params;
            std::string     m_expected_log;
            float           m_expected[4];
        };

        // The area of the trapezoid is half of (close begin + close end) - (open begin + open
        // end). The first row gives (1.4 - 0.6) / 2 = 0.4 and is kept with a warning; the second
        // gives (1 - 1) / 2 = 0, so an error follows the warning and the four defaults replace the
        // given times.
        const Row rows[] =
        {
            // Out of order, but the curve has an area: used as given.
            { shutter_params("0", "0.6", "0.4", "1"), Ordering, { 0.0f, 0.6f, 0.4f, 1.0f } },
            // open begin + open end = close begin + close end: no area.
            {
                shutter_params("0", "1", "0", "1"),
                Ordering +
                "error: while defining camera \"/scene/camera\": invalid values \"1.000000\" \"0.000000\" for parameters "
                "\"shutter_open_end_time\", \"shutter_close_begin_time\" using default values for parameters "
                "\"shutter_open_begin_time\", \"shutter_open_end_time\", \"shutter_close_begin_time\", "
                "\"shutter_close_end_time\" \"0.000000\", \"0.000000\", \"1.000000\", \"1.000000\".\n",
                { 0.0f, 0.0f, 1.0f, 1.0f }
            }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_shutter_camera(row.m_params));
            const Camera& camera = begun.camera();

            EXPECT_EQ(row.m_expected_log, begun.log());
            EXPECT_EQ(row.m_expected[0], camera.get_shutter_open_begin_time());
            EXPECT_EQ(row.m_expected[1], camera.get_shutter_open_end_time());
            EXPECT_EQ(row.m_expected[2], camera.get_shutter_close_begin_time());
            EXPECT_EQ(row.m_expected[3], camera.get_shutter_close_end_time());

            // Only finiteness is checked here, since invert_trapezoid() assumes ordered times and
            // cannot supply a reference for the first row.
            for (const float u : Samples)
                EXPECT_TRUE(std::isfinite(map(begun, u)));
        }
    }

    TEST_CASE(MapToShutterCurve_GivenBezierRampsOnStraightLines_MatchesTheLinearCurve)
    {
        // Control points a third and two thirds along each ramp's straight line, in
        // absolute times of a shutter from 2 to 4.
        const BegunCamera bezier(
            make_shutter_camera(
                shutter_params("2", "2.6", "3.2", "4")
                    .insert("shutter_curve_control_points", "2.2 0.333333333 2.4 0.666666667 3.466666667 0.666666667 3.733333333 0.333333333")));
        const BegunCamera linear(make_shutter_camera(shutter_params("2", "2.6", "3.2", "4")));

        EXPECT_EQ(std::string(), bezier.log());

        for (std::size_t i = 0; i < 100; ++i)
        {
            // Takes the middle of each of 100 equal slices, from 0.005 to 0.995, which avoids the
            // end points.
            const float u = (static_cast<float>(i) + 0.5f) / 100.0f;
            EXPECT_FEQ_EPS(map(linear, u), map(bezier, u), 1.0e-4f);
        }
    }

    TEST_CASE(OnRenderBegin_GivenBadControlPoints_ReportsThemAndNeverMapsToNaN)
    {
        struct Row
        {
            const char*     m_control_points;
            const char*     m_expected_log;
        };

        // The parameter takes exactly eight numbers. The first three rows offer three numbers,
        // nine numbers, and eight followed by a trailing space, and the camera must reject them
        // all.
        const Row rows[] =
        {
            { "0.1 0.2 0.3", "error: while defining camera \"/scene/camera\": invalid value \"0.1 0.2 0.3\" for parameter \"shutter_curve_control_points\"; continuing using value \"0 0 0 0 0 0 0 0\".\n" },
            { "0.1 0.5 0.2 1 0.7 1 0.9 0.5 1", "invalid value \"0.1 0.5 0.2 1 0.7 1 0.9 0.5 1\" for parameter \"shutter_curve_control_points\"" },
            { "0.1 0.5 0.2 1 0.7 1 0.9 0.5 ", "invalid value \"0.1 0.5 0.2 1 0.7 1 0.9 0.5 \" for parameter \"shutter_curve_control_points\"" },
            // A curve that lets no light through.
            { "0.1 -5 0.2 -5 0.7 -5 0.9 -5", "error: while defining camera \"/scene/camera\": the shutter curve given by parameter \"shutter_curve_control_points\" encloses no area; using a linear shutter curve.\n" }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(
                make_shutter_camera(
                    shutter_params("0", "0.5", "0.5", "1")
                        .insert("shutter_curve_control_points", row.m_control_points)));

            // Searches for the message inside the log instead of comparing the whole, because some
            // rows give only the part of the message that matters.
            EXPECT_TRUE(begun.log().find(row.m_expected_log) != std::string::npos);

            for (const float u : Samples)
            {
                const float t = map(begun, u);
                EXPECT_TRUE(std::isfinite(t));
            }
        }

        // The curve without area is the linear triangle.
        const BegunCamera fallback(
            make_shutter_camera(
                shutter_params("0", "0.5", "0.5", "1")
                    .insert("shutter_curve_control_points", "0.1 -5 0.2 -5 0.7 -5 0.9 -5")));
        // Same value as in the triangle case above, which shows that the linear curve really took
        // over and not just some finite one.
        EXPECT_FEQ(0.25f, map(fallback, 0.125f));
    }

    TEST_CASE(SpawnRay_GivenOpenShutter_DrawsTheRayTimeThroughTheCurve)
    {
        const BegunCamera begun(camera_test::make_pinhole_camera(camera_test::pinhole_params(shutter_params("1", "1.5", "2.5", "5"))));

        for (std::size_t i = 0; i < 8; ++i)
        {
            // Both generators start in the same default state and are advanced together, so they
            // yield identical numbers. Skipping i numbers gives each iteration a different draw.
            Xoroshiro128plus rng, expected_rng;
            for (std::size_t j = 0; j < i; ++j)
            {
                rng.rand_uint64();
                expected_rng.rand_uint64();
            }

            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            ShadingRay ray;
            begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(Vector2d(0.5)), ray);

            // The same draw, taken on its own.
            SamplingContext expected_context(expected_rng, SamplingContext::RNGMode, 0, 1);
            // Repeats the steps the camera is expected to take: split first, then draw, and use
            // the first component. This ties the test to the ray time being the first thing
            // sampled, so a draw added ahead of it in spawn_ray() would make the comparison fail.
            expected_context.split_in_place(1, 1);
            const float u = expected_context.next2<float, 1>()[0];
            // 0.125 and 0.375 are the normalised open end and close begin for times 1, 1.5, 2.5,
            // 5.
            const double expected_normalized = invert_trapezoid(0.125, 0.375, u);

            EXPECT_FEQ_EPS(expected_normalized, static_cast<double>(ray.m_time.m_normalized), 1.0e-5);
            // The absolute time is the open begin time plus the normalised time scaled by the
            // interval of 4, so a normalised 0.25 means time 2.
            EXPECT_FEQ_EPS(1.0 + 4.0 * expected_normalized, static_cast<double>(ray.m_time.m_absolute), 1.0e-5);
        }
    }

    TEST_CASE(SpawnRay_GivenClosedShutter_DrawsNoSampleAndTimesAtOpenBegin)
    {
        // The two omitted times default to 0.7 as well, so the shutter interval has zero length.
        const BegunCamera begun(camera_test::make_pinhole_camera(camera_test::pinhole_params(shutter_params("0.7", nullptr, nullptr, "0.7"))));

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        ShadingRay ray;
        begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(Vector2d(0.5)), ray);

        // Both counters still at their starting value of 0 show that no dimension was consumed.
        // Drawing a time here would shift the dimensions of whatever is sampled next.
        EXPECT_EQ(0, sampling_context.m_base_dimension);
        EXPECT_EQ(0, sampling_context.m_dimension);
        EXPECT_EQ(0.7f, ray.m_time.m_absolute);
        // Exact comparison: with a zero interval the normalised time has to be set to 0, since
        // dividing by the interval would give NaN.
        EXPECT_EQ(0.0f, ray.m_time.m_normalized);
    }
}

TEST_SUITE(Renderer_Modeling_Camera_PerspectiveCamera)
{
    using camera_test::BegunCamera;
    using camera_test::make_pinhole_camera;
    using camera_test::pinhole_params;

    TEST_CASE(OnRenderBegin_GivenFilmParameters_ReadsTheFilmOrReportsWhatItReplaces)
    {
        struct Row
        {
            ParamArray      m_params;
            Vector2d        m_expected;
            const char*     m_expected_log;
        };

        // Width together with height overrides film_dimensions, as "1 1" in the first row has no
        // effect. One side plus the aspect ratio yields the other: 0.036 / 1.5 = 0.024. A bad
        // film_dimensions is replaced as a pair, whereas a bad film_width is replaced alone and
        // the valid height of 0.024 survives.
        const Row rows[] =
        {
            { ParamArray().insert("film_width", "0.036").insert("film_height", "0.024").insert("film_dimensions", "1 1"), Vector2d(0.036, 0.024), "" },
            { ParamArray().insert("film_width", "0.036").insert("aspect_ratio", "1.5"), Vector2d(0.036, 0.024), "" },
            { ParamArray().insert("film_height", "0.024").insert("aspect_ratio", "1.5"), Vector2d(0.036, 0.024), "" },
            { ParamArray().insert("film_dimensions", "0.036 0.024"), Vector2d(0.036, 0.024), "" },
            {
                ParamArray().insert("film_dimensions", "0.036 0"),
                Vector2d(0.025, 0.025),
                "error: while defining camera \"/scene/camera\": invalid value \"0.036000 0.000000\" for parameter \"film_dimensions\"; using default value \"0.025000 0.025000\".\n"
            },
            {
                ParamArray().insert("film_width", "-1").insert("film_height", "0.024"),
                Vector2d(0.025, 0.024),
                "error: while defining camera \"/scene/camera\": invalid value \"-1.000000\" for parameter \"film_width\"; using default value \"0.025000\".\n"
            },
            {
                ParamArray(),
                Vector2d(0.025, 0.025),
                "error: while defining camera \"/scene/camera\": required parameter \"film_dimensions\" not found; continuing using value \"0.025 0.025\".\n"
            }
        };

        for (const Row& row : rows)
        {
            // The row is const and insert() modifies its target, so the parameters are copied
            // first. The valid focal length keeps lens messages out of the log, leaving only what
            // concerns the film.
            const BegunCamera begun(make_pinhole_camera(ParamArray(row.m_params).insert("focal_length", "0.035")));

            EXPECT_FEQ(row.m_expected, begun.perspective().get_film_dimensions());
            EXPECT_EQ(std::string(row.m_expected_log), begun.log());
        }
    }

    TEST_CASE(OnRenderBegin_GivenLensParameters_ResolvesTheFocalLengthOrReportsWhatItReplaces)
    {
        struct Row
        {
            ParamArray      m_params;
            double          m_expected;
            const char*     m_expected_log;
        };

        // The focal length follows from half the film width divided by the tangent of half the
        // field of view: 0.0125 / tan(45 degrees) = 0.0125 for 90 degrees. A negative angle falls
        // back to 54 degrees, hence the 27 in the last row, and not to the default focal length of
        // 0.035.
        const Row rows[] =
        {
            { ParamArray().insert("focal_length", "0.05"), 0.05, "" },
            { ParamArray().insert("horizontal_fov", "90"), 0.0125, "" },
            {
                ParamArray().insert("horizontal_fov", "90").insert("focal_length", "0.05"),
                0.0125,
                "warning: while defining camera \"/scene/camera\": the parameter \"horizontal_fov\" has precedence over \"focal_length\".\n"
            },
            {
                ParamArray(),
                0.035,
                "error: while defining camera \"/scene/camera\": no \"horizontal_fov\" or \"focal_length\" parameter found; using default focal length value \"0.035000\".\n"
            },
            {
                ParamArray().insert("focal_length", "0"),
                0.035,
                "error: while defining camera \"/scene/camera\": invalid value \"0.000000\" for parameter \"focal_length\"; using default value \"0.035000\".\n"
            },
            {
                ParamArray().insert("horizontal_fov", "-5"),
                0.0125 / std::tan(deg_to_rad(27.0)),
                "error: while defining camera \"/scene/camera\": invalid value \"-5.000000\" for parameter \"horizontal_fov\"; using default value \"54.000000\".\n"
            }
        };

        for (const Row& row : rows)
        {
            // A fixed, valid film is needed both to keep film messages out of the log and because
            // the expected focal lengths are derived from its width of 0.025.
            const BegunCamera begun(make_pinhole_camera(ParamArray(row.m_params).insert("film_dimensions", "0.025 0.025")));

            EXPECT_FEQ(row.m_expected, begun.perspective().get_focal_length());
            EXPECT_EQ(std::string(row.m_expected_log), begun.log());
        }
    }

    TEST_CASE(ProjectCameraSpacePoint_GivenNearPlane_SeesOnlyPointsInFrontOfIt)
    {
        struct Row
        {
            const char*     m_near_z;
            double          m_z;
            bool            m_expected;
            const char*     m_expected_log;
        };

        // The camera looks down the negative z axis, so a point is visible when its z is at or
        // below near_z. With the default of -0.001, a point at -0.001 is seen and one at -0.0005
        // is not. A positive near_z is rejected and that default applies again.
        const Row rows[] =
        {
            { nullptr, -0.0005, false, "" },
            { nullptr, -0.001, true, "" },
            { nullptr, -1.0, true, "" },
            { "-2", -1.0, false, "" },
            { "0", -0.0005, true, "" },
            // The projection centre itself has no image.
            { "0", 0.0, false, "" },
            {
                "0.1", -0.0005, false,
                "error: while defining camera \"/scene/camera\": invalid near z value \"0.100000\", near z values must be "
                "negative or zero; using default value \"-0.001000\".\n"
            }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            if (row.m_near_z != nullptr)
                params.insert("near_z", row.m_near_z);

            const BegunCamera begun(make_pinhole_camera(pinhole_params(params)));

            // Starts far from the expected 0.5, so a call that returns true without writing the
            // result is caught.
            Vector2d ndc(-1.0);
            EXPECT_EQ(row.m_expected, begun.camera().project_camera_space_point(Vector3d(0.0, 0.0, row.m_z), ndc));
            EXPECT_EQ(std::string(row.m_expected_log), begun.log());

            // The coordinates are checked for visible points alone; the points lie on the optical
            // axis, which maps to the image centre.
            if (row.m_expected)
                EXPECT_FEQ(Vector2d(0.5, 0.5), ndc);
        }
    }

    TEST_CASE(ProjectCameraSpacePoint_GivenFieldOfViewAndShift_LandsWhereTheFilmSaysSo)
    {
        struct Row
        {
            ParamArray      m_params;
            Vector3d        m_point;
            Vector2d        m_expected;
        };

        // The focal length is 0.0125, so a point at x = 1, z = -1 lands 0.0125 from the film
        // centre, half its width, giving 0.5 + 0.5 = 1. Image y runs downwards: y = 0.5 moves a
        // quarter of the height up, to 0.25. Shifts move the image too: shift_x of half the width
        // takes the centre from 0.5 to 0, and shift_y of minus a quarter of the height takes it to
        // 0.25.
        const Row rows[] =
        {
            { ParamArray().insert("horizontal_fov", "90"), Vector3d(1.0, 0.0, -1.0), Vector2d(1.0, 0.5) },
            { ParamArray().insert("horizontal_fov", "90"), Vector3d(0.0, 0.5, -1.0), Vector2d(0.5, 0.25) },
            { ParamArray().insert("horizontal_fov", "90").insert("shift_x", "0.0125"), Vector3d(0.0, 0.0, -1.0), Vector2d(0.0, 0.5) },
            { ParamArray().insert("horizontal_fov", "90").insert("shift_y", "-0.00625"), Vector3d(0.0, 0.0, -1.0), Vector2d(0.5, 0.25) }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_pinhole_camera(ParamArray(row.m_params).insert("film_dimensions", "0.025 0.025")));

            Vector2d ndc;
            ASSERT_TRUE(begun.camera().project_camera_space_point(row.m_point, ndc));
            EXPECT_FEQ(row.m_expected, ndc);
        }
    }

    TEST_CASE(ProjectPoint_GivenPointsAlongPrimaryRays_ReturnsTheirImagePoints)
    {
        // A shifted camera on a wide film, turned and moved.
        const Transformd transform(
            Matrix4d::make_translation(Vector3d(1.0, -2.0, 3.0)) *
            Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 0.5)), 0.7));

        const BegunCamera begun(
            make_pinhole_camera(
                ParamArray()
                    .insert("film_dimensions", "0.036 0.024")
                    .insert("focal_length", "0.05")
                    .insert("shift_x", "0.002")
                    .insert("shift_y", "-0.003")),
            "64 64",
            [&transform](Camera& camera) { camera.get_transform_sequence().set_transform(0.0f, transform); });

        for (std::size_t i = 0; i < 16; ++i)
        {
            // Covers a 4 by 4 grid inside the image. The different offsets for x and y keep the
            // grid asymmetric, so swapped or mirrored axes are noticed.
            const Vector2d ndc(static_cast<double>(i % 4) / 4.0 + 0.1, static_cast<double>(i / 4) / 4.0 + 0.05);
            const ShadingRay ray = camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(ndc));

            // Points at any distance along a primary ray must project back to the image point the
            // ray was spawned from, so spawning and projecting are checked as inverses of each
            // other.
            for (const double t : { 0.5, 3.0, 100.0 })
            {
                Vector2d projected;
                ASSERT_TRUE(begun.camera().project_point(0.0f, ray.m_org + t * ray.m_dir, projected));
                EXPECT_FEQ_EPS(ndc, projected, 1.0e-9);
            }
        }
    }

    TEST_CASE(ProjectSegment_GivenEndpointsAroundTheNearPlane_ClipsOnlyWhatLiesBehindIt)
    {
        // Putting the near plane at -1 makes the clipped positions easy to work out by hand. No
        // transform is set, so the rows serve both as the segment's input points and as camera
        // space points.
        const BegunCamera begun(make_pinhole_camera(pinhole_params(ParamArray().insert("horizontal_fov", "90").insert("near_z", "-1"))));
        const Camera& camera = begun.camera();

        struct Row
        {
            Vector3d    m_a;
            Vector3d    m_b;
            bool        m_expected;
            Vector3d    m_expected_a;   // in camera space, projected as expected
            Vector3d    m_expected_b;
        };

        // Clipping moves just the endpoint in front of which the plane lies. From (1, 0, 0) to (1,
        // 0, -2) the plane is crossed halfway, at (1, 0, -1), and the other end is untouched. In
        // the last row both ends, at z = 0 and z = -0.5, are on the hidden side, so nothing is
        // left to project.
        const Row rows[] =
        {
            { Vector3d(1.0, 0.0, -2.0), Vector3d(-1.0, 1.0, -4.0), true, Vector3d(1.0, 0.0, -2.0), Vector3d(-1.0, 1.0, -4.0) },
            { Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 0.0, -2.0), true, Vector3d(1.0, 0.0, -1.0), Vector3d(1.0, 0.0, -2.0) },
            { Vector3d(1.0, 1.0, -3.0), Vector3d(1.0, 1.0, 1.0), true, Vector3d(1.0, 1.0, -3.0), Vector3d(1.0, 1.0, -1.0) },
            // An endpoint on the plane stays where it is, and so does its visible partner.
            { Vector3d(0.5, 0.0, -1.0), Vector3d(1.0, 1.0, -3.0), true, Vector3d(0.5, 0.0, -1.0), Vector3d(1.0, 1.0, -3.0) },
            { Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, -0.5), false, Vector3d(), Vector3d() }
        };

        for (const Row& row : rows)
        {
            Vector2d a_ndc, b_ndc;
            ASSERT_EQ(row.m_expected, camera.project_segment(0.0f, row.m_a, row.m_b, a_ndc, b_ndc));

            if (row.m_expected)
            {
                // The expected ends go through the camera's own point projection, so this case
                // tests the clipping and relies on the cases above for the projection itself.
                Vector2d expected_a, expected_b;
                ASSERT_TRUE(camera.project_camera_space_point(row.m_expected_a, expected_a));
                ASSERT_TRUE(camera.project_camera_space_point(row.m_expected_b, expected_b));
                EXPECT_FEQ(expected_a, a_ndc);
                EXPECT_FEQ(expected_b, b_ndc);
            }
        }
    }

    TEST_CASE(GetRasterizationCamera_DescribesTheFilmLensAndShift)
    {
        const BegunCamera begun(
            make_pinhole_camera(
                ParamArray()
                    .insert("film_dimensions", "0.036 0.024")
                    .insert("horizontal_fov", "60")
                    .insert("shift_x", "0.0036")
                    .insert("shift_y", "-0.006")));

        // The shifts come back as fractions of the film size and not as lengths: 0.0036 / 0.036 =
        // 0.1 and -0.006 / 0.024 = -0.25. The field of view is in radians.
        const RasterizationCamera raster = begun.camera().get_rasterization_camera();
        EXPECT_FEQ(1.5, raster.m_aspect_ratio);
        EXPECT_FEQ(deg_to_rad(60.0), raster.m_hfov);
        EXPECT_FEQ(0.1, raster.m_shift_x);
        EXPECT_FEQ(-0.25, raster.m_shift_y);

        // The two conversion helpers have to undo each other for the same film width.
        EXPECT_FEQ(deg_to_rad(60.0), PerspectiveCamera::focal_length_to_hfov(0.036, PerspectiveCamera::hfov_to_focal_length(0.036, deg_to_rad(60.0))));
    }

    TEST_CASE(Registrar_ListsThePinholeCameraWithItsMetadata)
    {
        // Braces are needed here: with parentheses the line would declare a function taking a
        // function that returns SearchPaths.
        const CameraFactoryRegistrar registrar{SearchPaths()};

        const ICameraFactory* factory = registrar.lookup("pinhole_camera");
        ASSERT_TRUE(factory != nullptr);
        // Lookup is case-sensitive, and an unknown or empty name yields null, so callers have to
        // test the result before using it.
        EXPECT_TRUE(registrar.lookup("Pinhole_camera") == nullptr);
        EXPECT_TRUE(registrar.lookup("") == nullptr);

        EXPECT_EQ(std::string("pinhole_camera"), factory->create("camera", ParamArray())->get_model());
        EXPECT_EQ(std::string("true"), factory->get_model_metadata().strings().get("default_model"));

        const DictionaryArray metadata = factory->get_input_metadata();

        // The order counts as well as the names, because the checks below address entries by
        // position. Inserting an input means updating those indices too.
        EXPECT_EQ(
            (std::vector<std::string>{
                "shutter_open_begin_time", "shutter_open_end_time", "shutter_close_begin_time", "shutter_close_end_time",
                "shutter_curve_control_points", "controller_target", "film_dimensions", "film_width", "film_height",
                "aspect_ratio", "focal_length", "horizontal_fov", "near_z", "shift_x", "shift_y" }),
            metadata_test::names_of(metadata));

        // Index 5 is controller_target, 12 is near_z, 11 is horizontal_fov and 0 is
        // shutter_open_begin_time. The near_z default listed here has to agree with the -0.001 the
        // camera falls back to.
        EXPECT_EQ(std::string("hidden"), metadata[5].strings().get("type"));
        EXPECT_EQ(std::string("-0.001"), metadata[12].strings().get("default"));
        EXPECT_EQ(std::string("180.0"), metadata[11].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("soft"), metadata[0].dictionaries().get("max").strings().get("type"));
    }
}
