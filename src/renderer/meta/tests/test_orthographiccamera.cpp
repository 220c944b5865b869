/*
 * Checks an orthographic camera against film positions worked out by hand. The tests follow one
 * mapping both ways: an image point becomes a ray that starts behind the scene, and a point in
 * space projects back to an image point. The camera is begun with its scene before it is queried,
 * because the depth at which rays start comes from the scene's safe diameter. Image coordinates
 * have their origin at the top left and y down, while camera space has y up and looks along
 * negative z.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_OrthographicCamera)
{
    using camera_test::BegunCamera;
    using camera_test::BegunCameraScene;

    // The default film of 2 x 2 keeps the arithmetic easy: a camera space point (x, y) lands at
    // (0.5 + x / 2, 0.5 - y / 2), so (0.5, 0.5) gives (0.75, 0.25) whatever its z.
    auto_release_ptr<Camera> make_camera(const ParamArray& params = ParamArray().insert("film_dimensions", "2 2"))
    {
        return OrthographicCameraFactory().create("camera", params);
    }

    TEST_CASE(SpawnRay_StartsBehindTheSceneAndRunsAlongTheAxis)
    {
        // The rightmost factor acts first, so the camera is turned by 1.1 radians about an oblique
        // axis and then moved.
        const Transformd placement(
            Matrix4d::make_translation(Vector3d(1.0, 2.0, -3.0)) *
            Matrix4d::make_rotation(normalize(Vector3d(0.3, 1.0, -0.2)), 1.1));

        for (const bool placed : { false, true })
        {
            // The unit square at z = -3: its bounds' diameter is the square's diagonal.
            const BegunCameraScene begun(
                make_camera(),
                -3.0f,
                "64 64",
                [&](Camera& camera)
                {
                    if (placed)
                        camera.get_transform_sequence().set_transform(0.0f, placement);
                });
            ASSERT_TRUE(begun.began());
            EXPECT_EQ(camera_test::SquareWithoutMaterial, global_log_test::problems(begun.log()));

            const Transformd transform = placed ? placement : Transformd::make_identity();
            // The square is flat and 1 x 1, so the depth comes to 1.01 x 1.4142, about 1.4284.
            const double depth = begun.scene().get_render_data().m_safe_diameter;
            EXPECT_FEQ_EPS(1.01 * std::sqrt(2.0), depth, 1.0e-6);

            // The second and third vectors are the steps to the neighbouring rays. 0.125 across a
            // film 2 wide moves x from 0.5 to 0.75; 0.25 down a film 2 high moves y from 0.5 to 0,
            // because image y runs opposite to camera y.
            const ShadingRay ray =
                camera_test::spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.75, 0.25), Vector2d(0.125, 0.0), Vector2d(0.0, 0.25)));

            EXPECT_FEQ(transform.point_to_parent(Vector3d(0.5, 0.5, depth)), ray.m_org);
            EXPECT_FEQ(transform.vector_to_parent(Vector3d(0.0, 0.0, -1.0)), ray.m_dir);

            ASSERT_TRUE(ray.m_has_differentials);
            EXPECT_FEQ(transform.point_to_parent(Vector3d(0.75, 0.5, depth)), ray.m_rx.m_org);
            EXPECT_FEQ(transform.point_to_parent(Vector3d(0.5, 0.0, depth)), ray.m_ry.m_org);
            EXPECT_EQ(ray.m_dir, ray.m_rx.m_dir);
            EXPECT_EQ(ray.m_dir, ray.m_ry.m_dir);

            // What a ray through the image point sees projects back onto it, and the
            // connection runs along the ray, from its origin.
            const Vector3d seen = transform.point_to_parent(Vector3d(0.5, 0.5, -3.0));
            const camera_test::Connection connection = camera_test::connect(begun.camera(), seen);
            ASSERT_TRUE(connection.m_connected);
            EXPECT_FEQ(Vector2d(0.75, 0.25), connection.m_ndc);
            EXPECT_FEQ(seen - ray.m_org, connection.m_outgoing);
            // The image has 64 x 64 pixels over a film of area 4, which gives 1024 pixels per unit
            // of film area.
            EXPECT_FEQ(64.0f * 64.0f / 4.0f, connection.m_importance);
        }
    }

    TEST_CASE(ConnectVertex_GivenPointsAroundTheImage_ConnectsThoseOnItInFrontOfTheRaysOrigins)
    {
        // The unit square at z = -3: rays start 1.01 x sqrt(2) behind the camera plane.
        const BegunCameraScene begun(make_camera(), -3.0f);
        ASSERT_TRUE(begun.began());
        const double depth = begun.scene().get_render_data().m_safe_diameter;

        struct Row
        {
            Vector3d    m_point;
            bool        m_expected;
            Vector2d    m_expected_ndc;
        };

        // The image is half open: x = -1 and y = 1 map to 0 and connect, while x = 1 or y = -1 map
        // to 1 and do not. In depth the limit is about 1.428, so z = 1 connects and z = 2 does
        // not.
        const Row rows[] =
        {
            { Vector3d(-1.0, 1.0, -5.0), true, Vector2d(0.0, 0.0) },
            { Vector3d(1.0, 0.0, -5.0), false, Vector2d(1.0, 0.5) },
            { Vector3d(0.0, -1.0, -5.0), false, Vector2d(0.5, 1.0) },
            // Rays start behind the camera plane: points behind it are seen, along the
            // rays, as long as they lie in front of the rays' origins.
            { Vector3d(0.5, 0.5, 1.0), true, Vector2d(0.75, 0.25) },
            { Vector3d(0.5, 0.5, 2.0), false, Vector2d(0.75, 0.25) }
        };

        for (const Row& row : rows)
        {
            const camera_test::Connection connection = camera_test::connect(begun.camera(), row.m_point);
            EXPECT_EQ(row.m_expected, connection.m_connected);
            // The image point is compared for rejected rows too, so it has to be filled in even
            // when there is no connection.
            EXPECT_FEQ(row.m_expected_ndc, connection.m_ndc);
            if (row.m_expected)
                EXPECT_FEQ(Vector3d(0.0, 0.0, row.m_point.z - depth), connection.m_outgoing);
        }
    }

    TEST_CASE(ProjectCameraSpacePoint_SeesOnlyPointsInFrontOfTheNearPlane)
    {
        const BegunCamera begun(make_camera(ParamArray().insert("film_dimensions", "2 4").insert("near_z", "-0.5")));
        const Camera& camera = begun.camera();

        struct Row
        {
            Vector3d    m_point;
            bool        m_expected;
            Vector2d    m_expected_ndc;
        };

        // With a film 2 wide and 4 high, (0.5, 1) maps to (0.5 + 0.5 / 2, 0.5 - 1 / 4) = (0.75,
        // 0.25). A point on the near plane is accepted, and so is an image coordinate of exactly
        // 1, unlike in the connection test.
        const Row rows[] =
        {
            { Vector3d(0.5, 1.0, -0.5), true, Vector2d(0.75, 0.25) },
            { Vector3d(-1.0, -2.0, -100.0), true, Vector2d(0.0, 1.0) },
            { Vector3d(0.0, 0.0, -0.4), false, Vector2d() },
            { Vector3d(0.0, 0.0, 1.0), false, Vector2d() }
        };

        for (const Row& row : rows)
        {
            Vector2d ndc;
            ASSERT_EQ(row.m_expected, camera.project_camera_space_point(row.m_point, ndc));
            if (row.m_expected)
                EXPECT_FEQ(row.m_expected_ndc, ndc);
        }

        // A segment through the near plane keeps only what lies in front of it.
        Vector2d a_ndc, b_ndc;
        // z falls from 0.5 to -1.5 and meets -0.5 halfway, where x = 0, so the clipped end lands
        // at 0.5. In the second call z stops at -0.1, short of the near plane, and nothing is left
        // to project.
        ASSERT_TRUE(camera.project_segment(0.0f, Vector3d(1.0, 0.0, 0.5), Vector3d(-1.0, 0.0, -1.5), a_ndc, b_ndc));
        EXPECT_FEQ(Vector2d(0.5, 0.5), a_ndc);
        EXPECT_FEQ(Vector2d(0.0, 0.5), b_ndc);
        EXPECT_FALSE(camera.project_segment(0.0f, Vector3d(1.0, 0.0, 0.5), Vector3d(-1.0, 0.0, -0.1), a_ndc, b_ndc));
    }

    TEST_CASE(GetRasterizationCameraAndPrintSettings_DescribeTheFilm)
    {
        const BegunCamera begun(make_camera(ParamArray().insert("film_width", "3").insert("film_height", "2")));

        const RasterizationCamera raster = begun.camera().get_rasterization_camera();
        EXPECT_FEQ(1.5, raster.m_aspect_ratio);
        EXPECT_FEQ(0.9424777960769379, raster.m_hfov);
        EXPECT_EQ(0.0, raster.m_shift_x);
        EXPECT_EQ(0.0, raster.m_shift_y);

        const std::string settings = global_log_test::logged([&begun]() { begun.camera().print_settings(); });
        // A result of 0 means that the log starts with this text; the lines below may stand
        // anywhere in it.
        EXPECT_EQ(0, settings.find("info: camera \"/scene/camera\" (#"));
        EXPECT_TRUE(settings.find("info:   model                         orthographic_camera\n") != std::string::npos);
        EXPECT_TRUE(settings.find("info:   film width                    3.000000\n") != std::string::npos);
        // near_z was not among the parameters, so this is the default.
        EXPECT_TRUE(settings.find("info:   near z                        -0.001000\n") != std::string::npos);
    }
}
