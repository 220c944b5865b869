/*
 * Checks the thin lens camera from the outside: the parameters it reads or replaces, the rays it
 * spawns, the vertices it connects and the distance at which autofocus sets its focus. The tests
 * build a camera from a shared parameter set with a few overrides, start it through the camera
 * test helpers, then compare its log text and its rays with values worked out by hand. Rays drawn
 * for a single image point expose the lens, since their origins are the sampled lens points and
 * their crossing lies on the plane of focus. Diaphragm maps are supplied by a small source class
 * whose pixels come from a function, bound to the camera by a setup callback. Random numbers come
 * from default-constructed generators, so a run repeats the same samples.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/thinlenscamera.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

// The comparison macros take the reference first: EXPECT_LT(limit, value) holds when value is
// below limit, and EXPECT_GT(limit, value) when it is above. Read them in that order when changing
// a bound.
TEST_SUITE(Renderer_Modeling_Camera_ThinLensCamera)
{
    using camera_test::BegunCamera;
    using camera_test::BegunCameraScene;

    // A 0.025 x 0.025 film, a 0.035 lens at f/8 focused by hand at 2, and the given
    // parameters on top.
    ParamArray thin_lens_params(const ParamArray& params = ParamArray())
    {
        // Autofocus is switched off here because the focal distance of 2 is set by hand; a test of
        // autofocus has to switch it back on in its own parameters.
        ParamArray result =
            camera_test::pinhole_params(
                ParamArray()
                    .insert("f_stop", "8")
                    .insert("autofocus_enabled", "false")
                    .insert("focal_distance", "2.0"));
        // Merged last so that the caller's values replace the ones above, for example an f_stop of
        // 2 in place of 8.
        result.merge(params);
        return result;
    }

    auto_release_ptr<Camera> make_camera(const ParamArray& params)
    {
        return ThinLensCameraFactory().create("camera", params);
    }

    // The ray origins of primary rays through an image point, in camera space, which is
    // world space for a camera without transform.
    std::vector<Vector2d> lens_points(const Camera& camera, const std::size_t count, const Vector2d& ndc = Vector2d(0.5))
    {
        // A fresh generator for each call makes the returned points depend on the camera, the
        // count and the image point alone. It must stay outside the loop: one made for each ray
        // would repeat the same lens point.
        Xoroshiro128plus rng;
        std::vector<Vector2d> points;

        for (std::size_t i = 0; i < count; ++i)
        {
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            ShadingRay ray;
            // The Dual carries no derivatives, as only the origin of the ray is of interest here.
            // The z of the origin is dropped, since the lens lies in the plane z = 0.
            camera.spawn_ray(sampling_context, Dual<Vector2d>(ndc), ray);
            points.emplace_back(ray.m_org.x, ray.m_org.y);
        }

        return points;
    }

    // Gives 0 for an empty list. A NaN norm is passed over, because std::max keeps its first
    // argument when the comparison is false, so callers that care about NaN have to test the
    // points themselves.
    double max_norm(const std::vector<Vector2d>& points)
    {
        double result = 0.0;
        for (const Vector2d& point : points)
            result = std::max(result, norm(point));
        return result;
    }

    TEST_CASE(OnRenderBegin_GivenLensParameters_ReadsThemOrReportsWhatItReplaces)
    {
        struct Row
        {
            ParamArray      m_params;
            // A fragment that must appear unbroken in the printed settings. One that spans several
            // lines therefore also fixes their order and that nothing is printed between them.
            const char*     m_expected_settings;
            // The whole text of the problems logged, compared exactly, down to punctuation: the
            // f_stop message has a semicolon before "using" where the diaphragm_blades message has
            // a comma. An empty string demands that no problem is reported.
            const char*     m_expected_problems;
        };

        // The target is read only with autofocus on: the third row gives 0.25 0.75 with autofocus
        // off and still expects 0.5, 0.5, without an error. The tilt is given in degrees and
        // printed in radians, 90 becoming 1.570796. Blade counts of -1, 1 and 2 fall back to 0,
        // and 3 is the smallest polygon accepted.
        const Row rows[] =
        {
            {
                ParamArray().insert("autofocus_enabled", "true"),
                "info:   autofocus                     on\n"
                "info:   autofocus target              0.500000, 0.500000\n",
                "error: while defining camera \"/scene/camera\": no \"autofocus_target\" parameter found; using default value \"0.500000, 0.500000\".\n"
            },
            {
                ParamArray().insert("autofocus_enabled", "true").insert("autofocus_target", "0.25 0.75"),
                "info:   autofocus target              0.250000, 0.750000\n",
                ""
            },
            {
                ParamArray().insert("focal_distance", "4.5").insert("autofocus_target", "0.25 0.75"),
                "info:   autofocus                     off\n"
                "info:   autofocus target              0.500000, 0.500000\n",
                ""
            },
            {
                ParamArray().insert("f_stop", "2.8").insert("diaphragm_blades", "6").insert("diaphragm_tilt_angle", "90"),
                "info:   f-number                      2.800000\n"
                "info:   autofocus                     off\n"
                "info:   autofocus target              0.500000, 0.500000\n"
                "info:   diaphragm map                 off\n"
                "info:   diaphragm blades              6\n"
                "info:   diaphragm tilt angle          1.570796\n",
                ""
            },
            {
                ParamArray().insert("f_stop", "0"),
                "info:   f-number                      8.000000\n",
                "error: while defining camera \"/scene/camera\": invalid value \"0.000000\" for parameter \"f_stop\"; using default value \"8.000000\".\n"
            },
            {
                ParamArray().insert("diaphragm_blades", "1"),
                "info:   diaphragm blades              0\n",
                "error: while defining camera \"/scene/camera\": invalid value \"1\" for parameter \"diaphragm_blades\", using default value \"0\".\n"
            },
            {
                ParamArray().insert("diaphragm_blades", "2"),
                "info:   diaphragm blades              0\n",
                "error: while defining camera \"/scene/camera\": invalid value \"2\" for parameter \"diaphragm_blades\", using default value \"0\".\n"
            },
            {
                ParamArray().insert("diaphragm_blades", "-1"),
                "info:   diaphragm blades              0\n",
                "error: while defining camera \"/scene/camera\": invalid value \"-1\" for parameter \"diaphragm_blades\", using default value \"0\".\n"
            },
            {
                ParamArray().insert("diaphragm_blades", "3"),
                "info:   diaphragm blades              3\n",
                ""
            }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_camera(thin_lens_params(row.m_params)));
            EXPECT_EQ(std::string(row.m_expected_problems), global_log_test::problems(begun.log()));

            const std::string settings = global_log_test::logged([&begun]() { begun.camera().print_settings(); });
            // Position 0, not merely found: the line that names the camera has to open the output.
            EXPECT_EQ(0, settings.find("info: camera \"/scene/camera\" (#"));
            EXPECT_TRUE(settings.find("info:   model                         thinlens_camera\n") != std::string::npos);
            EXPECT_TRUE(settings.find(row.m_expected_settings) != std::string::npos);
        }
    }

    TEST_CASE(OnRenderBegin_GivenNoFocalDistanceOrOneNotInFrontOfTheLens_FocusesAtTheDefault)
    {
        struct Row
        {
            const char*     m_focal_distance;
            const char*     m_expected_problems;
        };

        // A null distance stands for a parameter that is absent altogether, which is reported with
        // a different message from a value of 0 or below.
        const Row rows[] =
        {
            {
                nullptr,
                "error: while defining camera \"/scene/camera\": no \"focal_distance\" parameter found; using default value \"1.000000\".\n"
            },
            {
                "0",
                "error: while defining camera \"/scene/camera\": invalid value \"0.000000\" for parameter \"focal_distance\"; using default value \"1.000000\".\n"
            },
            {
                "-3",
                "error: while defining camera \"/scene/camera\": invalid value \"-3.000000\" for parameter \"focal_distance\"; using default value \"1.000000\".\n"
            }
        };

        for (const Row& row : rows)
        {
            ParamArray params = thin_lens_params();
            // The shared parameters already hold a focal distance of 2.0, so it has to go first;
            // otherwise the null row would test that value instead of a missing one.
            params.strings().remove("focal_distance");
            if (row.m_focal_distance != nullptr)
                params.insert("focal_distance", row.m_focal_distance);

            const BegunCamera begun(make_camera(params));
            EXPECT_EQ(std::string(row.m_expected_problems), global_log_test::problems(begun.log()));

            // The rays through the image centre meet 1 in front of the lens.
            Xoroshiro128plus rng;
            for (std::size_t i = 0; i < 16; ++i)
            {
                SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                ShadingRay ray;
                begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(Vector2d(0.5)), ray);

                // Rays start at z = 0 and run towards negative z, so -1 / dir.z is the positive
                // ray parameter at which z reaches -1. Had the camera kept another focal distance,
                // rays from different lens points would cross this plane at different places.
                const Vector3d focus = ray.m_org + (-1.0 / ray.m_dir.z) * ray.m_dir;
                EXPECT_LT(1.0e-12, norm(focus - Vector3d(0.0, 0.0, -1.0)));
            }
        }
    }

    TEST_CASE(SpawnRay_GivenDiscAperture_StartsOnADiscOfFocalLengthOverTwiceTheFNumber)
    {
        struct Row
        {
            const char*     m_f_stop;
            double          m_expected_radius;
        };

        // With the focal length of 0.035 the radius is 0.035 / (2 x 8) = 0.0021875 at f/8 and
        // 0.035 / (2 x 2) = 0.00875 at f/2.
        const Row rows[] =
        {
            { "8", 0.0021875 },
            { "2", 0.00875 }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_camera(thin_lens_params(ParamArray().insert("f_stop", row.m_f_stop))));

            // A disc of that radius: nothing outside, and points up to its rim.
            const double radius = max_norm(lens_points(begun.camera(), 4096));
            EXPECT_LT(row.m_expected_radius * (1.0 + 1.0e-12), radius);
            // The outer thousandth of the radius holds about 0.2 % of the area of a disc, which is
            // about 8 of 4096 evenly spread points. Lowering the sample count a lot would make
            // this bound fail by chance.
            EXPECT_GT(row.m_expected_radius * 0.999, radius);
        }
    }

    TEST_CASE(SpawnRay_GivenAnyAperture_SendsTheRaysOfAnImagePointThroughOnePointOfThePlaneOfFocus)
    {
        // A translation and a rotation about a skew axis, so that a result left in camera space,
        // or a transform applied in the wrong direction, cannot match by accident.
        const Transformd transform(
            Matrix4d::make_translation(Vector3d(1.0, -2.0, 3.0)) *
            Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 0.5)), 0.7));

        // 0 blades gives the disc and 5 a polygon; focusing must not depend on which shape the
        // lens point was drawn from.
        for (const char* blades : { "0", "5" })
        {
            const BegunCamera begun(
                make_camera(thin_lens_params(ParamArray().insert("f_stop", "1.4").insert("diaphragm_blades", blades))),
                "64 64",
                [&transform](Camera& camera) { camera.get_transform_sequence().set_transform(0.0f, transform); });

            for (const Vector2d ndc : { Vector2d(0.5, 0.5), Vector2d(0.1, 0.8) })
            {
                // Where the pinhole ray of the image point crosses the plane of focus.
                const Vector3d film_point((0.5 - ndc[0]) * 0.025, (ndc[1] - 0.5) * 0.025, 0.035);
                const Vector3d expected = transform.point_to_parent(-film_point * (2.0 / 0.035));

                Xoroshiro128plus rng;
                for (std::size_t i = 0; i < 64; ++i)
                {
                    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                    ShadingRay ray;
                    // The two derivatives of 0.01 in ndc are what the differential rays checked
                    // below are built from. This is an ASSERT because the ray means nothing if
                    // spawning fails.
                    ASSERT_TRUE(begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(ndc, Vector2d(0.01, 0.0), Vector2d(0.0, 0.01)), ray));

                    const Vector3d local_org = transform.point_to_local(ray.m_org);
                    const Vector3d local_dir = transform.vector_to_local(ray.m_dir);
                    EXPECT_LT(1.0e-12, std::abs(local_org.z));
                    // The ray parameter is found in camera space, where the plane of focus is
                    // simply z = -2, and then used on the world space ray. That is valid because
                    // an affine transform keeps the parameter of a point along a line.
                    EXPECT_LT(1.0e-12, norm(ray.m_org + (-2.0 / local_dir.z) * ray.m_dir - expected));

                    // The differentials start on the same lens point.
                    EXPECT_TRUE(ray.m_has_differentials);
                    // Compared without tolerance: the origins must be the very same lens point,
                    // not a second computation close to it.
                    EXPECT_EQ(ray.m_org, ray.m_rx.m_org);
                    EXPECT_EQ(ray.m_org, ray.m_ry.m_org);
                }
            }
        }
    }

    // Whether a point lies inside the convex polygon of the vertices in counterclockwise
    // order, or on its edges.
    bool inside_polygon(const std::vector<Vector2d>& vertices, const Vector2d& point, const double tolerance)
    {
        // The cross product of an edge with the vector from its start to the point is negative
        // when the point lies to the right of the edge, which is outside for counterclockwise
        // vertices. The modulo closes the polygon from the last vertex to the first. The tolerance
        // is compared with a product of two lengths, so it has to scale with the square of the
        // polygon's size.
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            const Vector2d& a = vertices[i];
            const Vector2d& b = vertices[(i + 1) % vertices.size()];
            const Vector2d edge = b - a, to_point = point - a;
            if (edge[0] * to_point[1] - edge[1] * to_point[0] < -tolerance)
                return false;
        }

        return true;
    }

    TEST_CASE(SpawnRay_GivenDiaphragmBlades_StartsOnTheRegularPolygonOfTheBladesTurnedByTheTilt)
    {
        // The sine of 60 degrees, the y of a corner of an equilateral triangle on the unit circle.
        const double s = std::sqrt(3.0) / 2.0;

        struct Row
        {
            const char*             m_blades;
            const char*             m_tilt;
            // Corners on the unit circle, listed counterclockwise as inside_polygon() requires; in
            // clockwise order interior points would be rejected.
            std::vector<Vector2d>   m_expected_vertices;
        };

        // Corner i lies at the tilt plus i x 360 / blades degrees. Three blades at 90 put corners
        // at 90, 210 and 330 degrees: (0, 1), (-s, -0.5) and (s, -0.5). A tilt of -270 is the same
        // angle as 90 and must give the same triangle.
        const Row rows[] =
        {
            { "4", "90", { Vector2d(0.0, 1.0), Vector2d(-1.0, 0.0), Vector2d(0.0, -1.0), Vector2d(1.0, 0.0) } },
            { "4", "45", { Vector2d(0.5, 0.5) * std::sqrt(2.0), Vector2d(-0.5, 0.5) * std::sqrt(2.0), Vector2d(-0.5, -0.5) * std::sqrt(2.0), Vector2d(0.5, -0.5) * std::sqrt(2.0) } },
            { "3", "0", { Vector2d(1.0, 0.0), Vector2d(-0.5, s), Vector2d(-0.5, -s) } },
            { "3", "90", { Vector2d(0.0, 1.0), Vector2d(-s, -0.5), Vector2d(s, -0.5) } },
            { "3", "-270", { Vector2d(0.0, 1.0), Vector2d(-s, -0.5), Vector2d(s, -0.5) } }
        };

        // 0.035 / (2 x 8), the lens radius at the default f/8. The corners of the polygon lie on
        // this circle.
        const double Radius = 0.0021875;

        for (const Row& row : rows)
        {
            const BegunCamera begun(
                make_camera(thin_lens_params(ParamArray().insert("diaphragm_blades", row.m_blades).insert("diaphragm_tilt_angle", row.m_tilt))));

            // The count is tied to the corner check below. The part of a triangle within 2 % of
            // the radius from one corner is about 0.016 % of its area, roughly 3 of 20000 evenly
            // spread points.
            const std::vector<Vector2d> points = lens_points(begun.camera(), 20000);

            std::vector<Vector2d> vertices;
            for (const Vector2d& vertex : row.m_expected_vertices)
                vertices.push_back(Radius * vertex);

            for (const Vector2d& point : points)
                EXPECT_TRUE(inside_polygon(vertices, point, Radius * Radius * 1.0e-9));

            // Every corner is reached.
            for (const Vector2d& vertex : vertices)
            {
                // Starting at the radius, far above the limit of 2 %, makes the check fail if no
                // point comes near the corner. Without it a polygon that is too small would pass,
                // since all its points would still be inside.
                double closest = Radius;
                for (const Vector2d& point : points)
                    closest = std::min(closest, norm(point - vertex));
                EXPECT_LT(0.02 * Radius, closest);
            }
        }
    }

    //
    // A diaphragm map of w x h pixels whose colour is a function of the texture
    // coordinates at which it is evaluated.
    //

    class MapSource
      : public Source
    {
      public:
        typedef std::function<Color3f (float u, float v)> ColorFunction;

        // The size is given apart from the function because the function alone has no resolution;
        // get_hints() reports it, and evaluate() never uses it.
        MapSource(const std::size_t width, const std::size_t height, const ColorFunction& color)
          : Source(false)
          , m_width(width)
          , m_height(height)
          , m_color(color)
        {
        }

        std::uint64_t compute_signature() const override
        {
            // The same value for every instance, so two maps cannot be told apart by their
            // signature, whatever their size or colours.
            return 1;
        }

        Hints get_hints() const override
        {
            // This is how the camera learns the size of the map: the warnings expected for narrow
            // maps quote exactly these numbers.
            return Hints{ m_width, m_height };
        }

        // Needs only the texture coordinates and leaves the texture cache alone. Overriding this
        // one overload would hide the others of the base class, which the using declaration below
        // brings back.
        void evaluate(
            TextureCache&               texture_cache,
            const SourceInputs&         source_inputs,
            Color3f&                    linear_rgb) const override
        {
            linear_rgb = m_color(source_inputs.m_u, source_inputs.m_v);
        }

        using Source::evaluate;

      private:
        const std::size_t       m_width;
        const std::size_t       m_height;
        const ColorFunction     m_color;
    };

    BegunCamera::Setup bind_map(const std::size_t width, const std::size_t height, const MapSource::ColorFunction& color)
    {
        // Captures by value, because the returned function runs after this one has returned and
        // its parameters are gone. Each run creates a MapSource of its own.
        return
            [=](Camera& camera)
            {
                camera.get_inputs().find("diaphragm_map").bind(new MapSource(width, height, color));
            };
    }

    Color3f white_at(const float u, const float v, const float at_u, const float at_v)
    {
        // Exact float comparison is intended: it works only if the camera evaluates the outer
        // pixels at exactly 0 and 1. A slight offset would turn the whole map black, which spreads
        // the samples over all pixels and fails the test.
        return u == at_u && v == at_v ? Color3f(1.0f) : Color3f(0.0f);
    }

    TEST_CASE(SpawnRay_GivenDiaphragmMap_StartsOnItsBrightPixelsInscribedInTheLens)
    {
        const double Radius = 0.0021875;
        const double r = Radius / std::sqrt(2.0);
        // A map is scaled, keeping its proportions, until its corners touch the lens circle. For 4
        // x 2 the corner is (n, n / 2), and n x n x 1.25 = 1 gives n of about 0.8944.
        const double n = 1.0 / std::sqrt(1.25);     // a 4 x 2 map: its corners on the unit circle

        struct Row
        {
            ParamArray              m_params;
            std::size_t             m_width;
            std::size_t             m_height;
            MapSource::ColorFunction m_color;
            std::vector<Vector2d>   m_expected_points;  // each drawn about as often
        };

        // Every sample falls exactly on the position of a pixel, with u = 0 at negative x and v =
        // 0 at negative y. In the last row the two pixels of the column u = 1 sit at about
        // (0.001957, -0.000978) and (0.001957, 0.000978). Their colour of 0.2 shows that only
        // brightness relative to the rest of the map counts.
        const Row rows[] =
        {
            { ParamArray(), 2, 2, [](float u, float v) { return white_at(u, v, 0.0f, 0.0f); }, { Vector2d(-r, -r) } },
            { ParamArray(), 2, 2, [](float u, float v) { return white_at(u, v, 1.0f, 0.0f); }, { Vector2d(r, -r) } },
            { ParamArray(), 2, 2, [](float u, float v) { return white_at(u, v, 0.0f, 1.0f); }, { Vector2d(-r, r) } },
            // The map wins over the blades.
            { ParamArray().insert("diaphragm_blades", "5"), 2, 2, [](float u, float v) { return white_at(u, v, 1.0f, 1.0f); }, { Vector2d(r, r) } },
            // Negative colours let no light through.
            {
                ParamArray(), 2, 2,
                [](float u, float v) { return u == 1.0f && v == 1.0f ? Color3f(1.0f) : Color3f(-1.0f); },
                { Vector2d(r, r) }
            },
            // A black map samples every pixel alike.
            { ParamArray(), 2, 2, [](float, float) { return Color3f(0.0f); }, { Vector2d(-r, -r), Vector2d(r, -r), Vector2d(-r, r), Vector2d(r, r) } },
            {
                ParamArray(), 4, 2,
                [](float u, float) { return u == 1.0f ? Color3f(0.2f) : Color3f(0.0f); },
                { Vector2d(n * Radius, -0.5 * n * Radius), Vector2d(n * Radius, 0.5 * n * Radius) }
            }
        };

        const std::size_t Count = 4000;

        for (const Row& row : rows)
        {
            const BegunCamera begun(
                make_camera(thin_lens_params(row.m_params)),
                "64 64",
                bind_map(row.m_width, row.m_height, row.m_color));
            EXPECT_EQ("", global_log_test::problems(begun.log()));

            std::vector<std::size_t> counts(row.m_expected_points.size(), 0);

            for (const Vector2d& point : lens_points(begun.camera(), Count))
            {
                // One past the last index means that no expected point matched.
                std::size_t found = counts.size();
                for (std::size_t i = 0; i < row.m_expected_points.size(); ++i)
                {
                    if (norm(point - row.m_expected_points[i]) < 1.0e-15)
                        found = i;
                }

                // Has to stop the test before the increment below, which would otherwise write
                // past the end of the counts.
                ASSERT_NEQ(counts.size(), found);
                ++counts[found];
            }

            // Within four standard deviations of the binomial count.
            const double p = 1.0 / static_cast<double>(counts.size());
            // With four points p is 0.25, the mean 1000 and sigma about 27.4, so a count may be
            // off by about 110, or 11 %. The division by Count x p turns this into the relative
            // tolerance that the macro expects. With a single point sigma is 0 and all 4000
            // samples must hit it, leaving only the 1.0e-12 for rounding.
            const double sigma = std::sqrt(Count * p * (1.0 - p));
            for (const std::size_t count : counts)
                EXPECT_FEQ_EPS(Count * p, static_cast<double>(count), 4.0 * sigma / (Count * p) + 1.0e-12);
        }
    }

    TEST_CASE(SpawnRay_GivenDiaphragmMapOfOneRowOrColumn_IgnoresItForTheDiscAperture)
    {
        struct Row
        {
            std::size_t     m_width;
            std::size_t     m_height;
            const char*     m_expected_problems;
        };

        // One pixel in either direction is enough to refuse the map, as 3 x 1 and 1 x 8 show; the
        // 2 x 2 maps of the test above are accepted without a warning.
        const Row rows[] =
        {
            // A uniform colour bound to the map, for one.
            { 1, 1, "warning: while defining camera \"/scene/camera\": the diaphragm map is 1 x 1 pixels, fewer than 2 x 2; ignoring it.\n" },
            { 3, 1, "warning: while defining camera \"/scene/camera\": the diaphragm map is 3 x 1 pixels, fewer than 2 x 2; ignoring it.\n" },
            { 1, 8, "warning: while defining camera \"/scene/camera\": the diaphragm map is 1 x 8 pixels, fewer than 2 x 2; ignoring it.\n" }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(
                make_camera(thin_lens_params()),
                "64 64",
                bind_map(row.m_width, row.m_height, [](float, float) { return Color3f(1.0f); }));
            EXPECT_EQ(std::string(row.m_expected_problems), global_log_test::problems(begun.log()));

            const std::vector<Vector2d> points = lens_points(begun.camera(), 4096);
            // Checked for each point because max_norm() skips NaN and would still report a
            // plausible radius.
            for (const Vector2d& point : points)
                EXPECT_TRUE(std::isfinite(point[0]) && std::isfinite(point[1]));

            EXPECT_FEQ_EPS(0.0021875, max_norm(points), 1.0e-3);

            const std::string settings = global_log_test::logged([&begun]() { begun.camera().print_settings(); });
            // A map is bound, yet the settings must say off, so they describe what the camera uses
            // and not what it was given.
            EXPECT_TRUE(settings.find("info:   diaphragm map                 off\n") != std::string::npos);
        }
    }

    TEST_CASE(ConnectVertex_GivenPointsInAndOutOfFocus_SpreadsThemOverTheCircleOfConfusion)
    {
        // Focused at 2 on a 0.025 film behind a 0.035 lens at f/2: the lens radius is
        // 0.00875. A point at depth d is imaged as a disc of radius
        // lens radius x |1 - 2 / d| x 0.035 / 2 on the film.
        const BegunCamera begun(make_camera(thin_lens_params(ParamArray().insert("f_stop", "2"))));
        const Camera& camera = begun.camera();

        // In focus, beyond the plane of focus, and twice in front of it, where the factor 1 - 2 /
        // d changes sign.
        for (const double depth : { 2.0, 4.0, 1.0, 0.7 })
        {
            // Scaling x and y with the depth keeps the point on one line through the lens centre,
            // so its image centre stays at about (0.64, 0.57) for every depth and only the blur
            // changes.
            const Vector3d point(0.1 * depth, -0.05 * depth, -depth);

            Vector2d centre;
            ASSERT_TRUE(camera.project_point(0.0f, point, centre));

            // The final division by the film width of 0.025 turns the radius on the film into ndc.
            // Depth 4 gives 0.00875 x 0.5 x 0.0175 / 0.025 = 0.0030625, depth 1 twice that, and
            // depth 2 gives 0.
            const double expected_radius = 0.00875 * std::abs(1.0 - 2.0 / depth) * 0.035 / 2.0 / 0.025;

            Xoroshiro128plus rng;
            double radius = 0.0;

            for (std::size_t i = 0; i < 4000; ++i)
            {
                // The generator is shared by all connections of one depth, so that each of them
                // picks a new lens point.
                const camera_test::Connection connection = camera_test::connect(camera, point, rng);
                ASSERT_TRUE(connection.m_connected);
                EXPECT_TRUE(std::isfinite(connection.m_importance));

                // From a lens point to the point.
                EXPECT_LT(0.00875 * (1.0 + 1.0e-9), norm(connection.m_outgoing - point));

                radius = std::max(radius, norm(connection.m_ndc - centre));
            }

            // The expected radius is exactly 0 here, where a relative tolerance has no meaning, so
            // the bound is absolute.
            if (depth == 2.0)
                EXPECT_LT(1.0e-12, radius);
            else EXPECT_FEQ_EPS(expected_radius, radius, 0.01);
        }
    }

    TEST_CASE(ConnectVertex_GivenPointsOnOrBehindTheLensPlane_DoesNotConnect)
    {
        const BegunCamera begun(make_camera(thin_lens_params()));

        // On the lens plane, behind it, and 0.0005 in front of it: a point that close to the lens
        // is refused as well.
        for (const Vector3d point : { Vector3d(0.1, 0.0, 0.0), Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -0.0005) })
            EXPECT_FALSE(camera_test::connect(begun.camera(), point).m_connected);

        // A point focused outside the image writes its image point.
        const camera_test::Connection outside = camera_test::connect(begun.camera(), Vector3d(2.0, 0.0, -2.0));
        EXPECT_FALSE(outside.m_connected);
        EXPECT_GT(1.0, outside.m_ndc[0]);
    }

    TEST_CASE(OnFrameBegin_GivenAutofocus_FocusesOnTheSurfaceUnderTheTargetOrAtInfinity)
    {
        struct Row
        {
            const char*     m_target;
            bool            m_moves;
            double          m_expected_distance;
            const char*     m_expected_message;
        };

        // In the second row the camera is at z = 0.5 at time 0.5, so the square at z = -2 is 2.5
        // away. In the third the target ray has moved about 0.714 left and up at depth 2, reaching
        // about (-0.21, 1.21), outside the unit square. The distance of 1.0e38 only has to exceed
        // the 1.0e30 that selects the check for parallel rays below.
        const Row rows[] =
        {
            {
                "0.5 0.5", false, 2.0,
                "info: camera \"/scene/camera\": autofocus sets focal distance to 2.000000 (using camera position at time=0.5).\n"
            },
            // The camera moves from z = 0 to z = 1 while the shutter is open.
            {
                "0.5 0.5", true, 2.5,
                "info: camera \"/scene/camera\": autofocus sets focal distance to 2.500000 (using camera position at time=0.5).\n"
            },
            // Aimed at the sky, past the square's corner.
            {
                "0 0", false, 1.0e38,
                "info: camera \"/scene/camera\": autofocus sets focal distance to infinity (using camera position at time=0.5).\n"
            }
        };

        for (const Row& row : rows)
        {
            // Above the middle of the unit square at z = -2, looking at it.
            const BegunCameraScene begun(
                make_camera(
                    thin_lens_params(
                        ParamArray()
                            .insert("autofocus_enabled", "true")
                            .insert("autofocus_target", row.m_target)
                            .insert("f_stop", "1.4"))),
                -2.0f,
                "64 64",
                [&row](Camera& camera)
                {
                    // A second key is added only for the moving row; with this one alone the
                    // camera stays put over the whole shutter interval.
                    camera.get_transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(0.5, 0.5, 0.0))));
                    if (row.m_moves)
                        camera.get_transform_sequence().set_transform(1.0f, Transformd(Matrix4d::make_translation(Vector3d(0.5, 0.5, 1.0))));
                });

            ASSERT_TRUE(begun.began());
            // The scene is expected to log this one known problem about its square, so the log is
            // compared with that text and not with an empty string. Anything the camera reported
            // in addition would fail here.
            EXPECT_EQ(camera_test::SquareWithoutMaterial, global_log_test::problems(begun.log()));
            EXPECT_TRUE(begun.log().find(row.m_expected_message) != std::string::npos);

            // The rays of the image centre from every lens point meet at the focal
            // distance, at infinity by running parallel.
            Xoroshiro128plus rng;
            for (std::size_t i = 0; i < 32; ++i)
            {
                SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                ShadingRay ray;
                ASSERT_TRUE(begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(Vector2d(0.5)), ray));

                // Placed before the skip below so that the moving camera is covered too. A focal
                // distance at infinity must not leave an infinite or undefined direction.
                EXPECT_TRUE(std::isfinite(ray.m_dir.x) && std::isfinite(ray.m_dir.y) && std::isfinite(ray.m_dir.z));

                // The focus point computed below assumes a camera resting at z = 0, which does not
                // hold for a ray spawned while the camera moves.
                if (row.m_moves)
                    continue;

                // A finite focus is checked by where the rays meet. At infinity there is no such
                // point, so each direction has to equal the unit vector (0, 0, -1), whichever lens
                // point the ray starts from.
                if (row.m_expected_distance < 1.0e30)
                {
                    const Vector3d focus = ray.m_org + (row.m_expected_distance / -ray.m_dir.z) * ray.m_dir;
                    EXPECT_LT(1.0e-12, norm(focus - Vector3d(0.5, 0.5, -row.m_expected_distance)));
                }
                else EXPECT_LT(1.0e-12, norm(ray.m_dir - Vector3d(0.0, 0.0, -1.0)));
            }
        }
    }
}
