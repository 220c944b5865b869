/*
 * Checks the fisheye lens camera through the rays it spawns, the messages and settings it logs and
 * the points it projects. Each case builds a camera from string parameters and holds it in a
 * BegunCamera before asking anything of it. On the square film, an image point at ndc (x, 0.5)
 * lies at r = 0.036 * |x - 0.5| from the centre, and the expected angles follow from r and the
 * focal length f.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/fisheyelenscamera.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_FisheyeLensCamera)
{
    using camera_test::BegunCamera;

    // A fisheye of that projection on a 0.036 x 0.036 film behind a lens of that focal
    // length.
    auto_release_ptr<Camera> make_camera(const char* projection_type, const char* focal_length = "0.009")
    {
        return
            FisheyeLensCameraFactory().create(
                "camera",
                ParamArray()
                    .insert("film_dimensions", "0.036 0.036")
                    .insert("focal_length", focal_length)
                    .insert("projection_type", projection_type));
    }

    // The ray of an image point, or false.
    bool try_spawn_ray(const Camera& camera, const Dual<Vector2d>& ndc, ShadingRay& ray)
    {
        // The generator is made anew for each call, so no random state carries over from one image
        // point to the next.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        return camera.spawn_ray(sampling_context, ndc, ray);
    }

    TEST_CASE(SpawnRay_GivenImagePoint_LeansTheRayFromTheAxisByTheAngleOfTheProjection)
    {
        // At ndc (0.75, 0.5), r = 0.009 = f.
        struct Row
        {
            const char*     m_projection_type;
            double          m_expected_angle;
        };

        // With r = f the projections reduce to constants: equisolid angle gives 2 asin(r / 2f) = 2
        // asin(0.5) = pi / 3, equidistant r / f = 1, stereographic 2 atan(r / 2f) = 2 atan(0.5),
        // and thoby 1.40252 asin(0.68027 r / f).
        const Row rows[] =
        {
            { "equisolid_angle", Pi<double>() / 3.0 },
            { "equidistant", 1.0 },
            { "stereographic", 2.0 * std::atan(0.5) },
            { "thoby", 1.40252 * std::asin(0.68027) }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_camera(row.m_projection_type));

            // The centre looks along the axis.
            EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.5))).m_dir);

            const Vector3d dir = camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.75, 0.5))).m_dir;
            // For a unit direction, -dir.z is the cosine of the angle to the axis. acos loses the
            // side of the lean, which the next check supplies.
            EXPECT_FEQ(row.m_expected_angle, std::acos(-dir.z));
            // The reference value comes first in these macros, so this asks for dir.x above zero.
            EXPECT_GT(0.0, dir.x);
            EXPECT_FEQ(1.0, dir.y + 1.0);
        }
    }

    TEST_CASE(SpawnRay_GivenAngleBeyondAQuarterTurn_FoldsTheRayOntoTheOtherSide)
    {
        // Equidistant, r = 0.018 at the right edge: theta = 2 radians, tan(theta) < 0.
        const BegunCamera begun(make_camera("equidistant"));

        const ShadingRay ray = camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(1.0, 0.5)));
        // The ray passes through (f tan(theta), 0, -f). tan(2) is about -2.185, so x is about
        // -0.0197 and the ray leaves some 65 degrees off the axis on the -x side, although the
        // image point is on the right.
        EXPECT_FEQ(normalize(Vector3d(0.009 * std::tan(2.0), 0.0, -0.009)), ray.m_dir);
        EXPECT_LT(0.0, ray.m_dir.x);
    }

    TEST_CASE(SpawnRay_GivenImagePointBeyondTheDomainOfTheProjection_GivesNoRay)
    {
        struct Row
        {
            const char*     m_projection_type;
            const char*     m_focal_length;
            Vector2d        m_ndc;
            bool            m_expected;
        };

        // The right edge is at r = 0.018 and a corner at about 0.0255. For equisolid angle, f =
        // 0.004 puts the limit at 0.008, between 0.0079 and 0.018, while f = 0.012 moves it to
        // 0.024. For thoby, the edge with f = 0.012 gives 0.68027 * 1.5 = 1.02, just too much, and
        // the corner with f = 0.02 gives 0.87.
        const Row rows[] =
        {
            // Equisolid angle: r at most 2f.
            { "equisolid_angle", "0.004", Vector2d(1.0, 0.5), false },
            { "equisolid_angle", "0.004", Vector2d(0.5 + 0.0079 / 0.036, 0.5), true },
            { "equisolid_angle", "0.012", Vector2d(1.0, 0.5), true },
            // Thoby: 0.68027 r / f at most 1.
            { "thoby", "0.012", Vector2d(1.0, 0.5), false },
            { "thoby", "0.012", Vector2d(0.0, 0.0), false },
            { "thoby", "0.02", Vector2d(1.0, 0.0), true },
            { "equidistant", "0.001", Vector2d(1.0, 1.0), true },
            { "stereographic", "0.001", Vector2d(1.0, 1.0), true }
        };

        for (const Row& row : rows)
        {
            const BegunCamera begun(make_camera(row.m_projection_type, row.m_focal_length));

            ShadingRay ray;
            // A marker that is no unit vector: finding it unchanged after a refusal shows that the
            // camera did not touch the direction.
            ray.m_dir = Vector3d(7.0);
            ASSERT_EQ(row.m_expected, try_spawn_ray(begun.camera(), Dual<Vector2d>(row.m_ndc), ray));

            if (row.m_expected)
            {
                // In the equidistant row theta is about 25.5 radians, some four full turns, and
                // the direction must still come out finite.
                EXPECT_TRUE(std::isfinite(ray.m_dir.x) && std::isfinite(ray.m_dir.y) && std::isfinite(ray.m_dir.z));
                EXPECT_FEQ(1.0, norm(ray.m_dir));
            }
            else EXPECT_EQ(Vector3d(7.0), ray.m_dir);
        }

        // A ray whose neighbour has no ray comes without differentials.
        const BegunCamera begun(make_camera("equisolid_angle", "0.004"));
        ShadingRay ray;
        // The Dual carries the offsets to the neighbours in x and y. The point is at r = 0.2 *
        // 0.036 = 0.0072, inside the limit 2f = 0.008, but its x neighbour is at 0.3 * 0.036 =
        // 0.0108, outside.
        ASSERT_TRUE(try_spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.7, 0.5), Vector2d(0.1, 0.0), Vector2d(0.0, 0.01)), ray));
        EXPECT_FALSE(ray.m_has_differentials);
        // Now the x neighbour is at 0.21 * 0.036 = 0.00756 and the y neighbour at about 0.0072,
        // both inside. The ray is reused, so the call has to set the flag again.
        ASSERT_TRUE(try_spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.7, 0.5), Vector2d(0.01, 0.0), Vector2d(0.0, 0.01)), ray));
        EXPECT_TRUE(ray.m_has_differentials);
    }

    TEST_CASE(OnRenderBegin_GivenProjectionType_SelectsItOrReportsWhatItReplaces)
    {
        struct Row
        {
            const char*     m_projection_type;
            const char*     m_expected_name;
            const char*     m_expected_problems;
        };

        const Row rows[] =
        {
            { "equisolid_angle", "equisolid angle", "" },
            { "equidistant", "equidistant", "" },
            { "stereographic", "stereographic", "" },
            { "thoby", "thoby", "" },
            {
                "Thoby", "equisolid angle",
                "error: invalid value \"Thoby\" for parameter \"projection_type\", using default value \"equisolid_angle\".\n"
            },
            // The documented default needs no message.
            { nullptr, "equisolid angle", "" }
        };

        const BegunCamera equisolid(make_camera("equisolid_angle"));
        const Vector3d equisolid_dir = camera_test::spawn_ray(equisolid.camera(), Dual<Vector2d>(Vector2d(0.9, 0.2))).m_dir;

        for (const Row& row : rows)
        {
            ParamArray params = ParamArray().insert("film_dimensions", "0.036 0.036").insert("focal_length", "0.009");
            if (row.m_projection_type != nullptr)
                params.insert("projection_type", row.m_projection_type);

            const BegunCamera begun(FisheyeLensCameraFactory().create("camera", params));
            EXPECT_EQ(std::string(row.m_expected_problems), global_log_test::problems(begun.log()));

            const std::string settings = global_log_test::logged([&begun]() { begun.camera().print_settings(); });
            EXPECT_EQ(0, settings.find("info: camera \"/scene/camera\" settings:\n"));
            EXPECT_TRUE(settings.find("info:   near-z                        -0.001000\n") != std::string::npos);
            EXPECT_TRUE(settings.find(std::string("info:   projection type               ") + row.m_expected_name + "\n") != std::string::npos);

            const Vector3d dir = camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.9, 0.2))).m_dir;
            // Two booleans are compared: a row that resolves to equisolid angle must give the
            // reference direction, and the other rows must differ from it.
            EXPECT_EQ(std::string(row.m_expected_name) == "equisolid angle", feq(equisolid_dir, dir));
        }
    }

    TEST_CASE(ProjectCameraSpacePoint_SeesOnlyPointsInFrontOfTheNearPlane)
    {
        const BegunCamera begun(make_camera("stereographic"));

        struct Row
        {
            Vector3d    m_point;
            bool        m_expected;
        };

        // No near plane is given, so it lies at z = -0.001, as the settings above print it. A
        // point needs a z below that; its offset in x and y plays no part, as (5, -3, -0.01)
        // shows.
        const Row rows[] =
        {
            { Vector3d(0.0, 0.0, -1.0), true },
            { Vector3d(5.0, -3.0, -0.01), true },
            { Vector3d(0.0, 0.0, -0.0005), false },
            { Vector3d(1.0, 0.0, 0.0), false },
            { Vector3d(1.0, 1.0, 2.0), false }
        };

        for (const Row& row : rows)
        {
            Vector2d ndc;
            EXPECT_EQ(row.m_expected, begun.camera().project_camera_space_point(row.m_point, ndc));
        }

        Vector2d a_ndc, b_ndc;
        EXPECT_FALSE(begun.camera().project_segment(0.0f, Vector3d(0.0, 0.0, 1.0), Vector3d(1.0, 0.0, 1.0), a_ndc, b_ndc));
        // One end is behind the camera and one in front. The part behind is cut off, and as the
        // segment runs along the axis, both ends of the rest land on the image centre.
        ASSERT_TRUE(begun.camera().project_segment(0.0f, Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 0.0, -1.0), a_ndc, b_ndc));
        EXPECT_FEQ(Vector2d(0.5), a_ndc);
        EXPECT_FEQ(Vector2d(0.5), b_ndc);
    }
}
