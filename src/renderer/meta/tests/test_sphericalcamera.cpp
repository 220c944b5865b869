/*
 * Checks the spherical camera, which maps the whole image onto the full sphere of directions:
 * spawning rays, projecting points back, connecting vertices to the camera and describing a view
 * for rasterization. The first suite builds a complete project and runs the begin and end calls
 * itself, to test the round trip from image to space and back. The second uses BegunCamera, which
 * supplies a camera ready for queries.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/sphericalcamera.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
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

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_SphericalCamera)
{
    TEST_CASE(ProjectPoint)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        scene->cameras().insert(SphericalCameraFactory().create("camera", ParamArray()));

        auto_release_ptr<Project> project = ProjectFactory::create("test");
        // Ownership of the scene moves to the project here, which is why the scene is fetched back
        // from the project below.
        project->set_scene(scene);
        // The frame refers to the camera by name, and the name must match the one inserted above
        // for the scene to find its active camera.
        project->set_frame(
            FrameFactory::create(
                "frame",
                ParamArray()
                    .insert("resolution", "512 512")
                    .insert("camera", "camera")));

        Scene& project_scene = *project->get_scene();

        // The recorders collect what has been begun so that it can be ended later. The scene's
        // render begin comes before its frame begin.
        OnRenderBeginRecorder render_recorder;
        bool success = project_scene.on_render_begin(*project, nullptr, render_recorder);
        ASSERT_TRUE(success);

        OnFrameBeginRecorder frame_recorder;
        success = project_scene.on_frame_begin(*project, nullptr, frame_recorder);
        ASSERT_TRUE(success);

        const Camera* camera = project_scene.get_active_camera();
        ASSERT_TRUE(camera != nullptr);

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::QMCMode, 0, 0, 0);

        ShadingRay ray;
        // The corner (1, 1) is on the bottom edge, where the rays point straight down. A point
        // exactly below the camera projects to a horizontal coordinate of 0, as the second suite
        // shows, so getting 1 back depends on the tiny horizontal remainder that the spawned
        // direction keeps.
        camera->spawn_ray(sampling_context, Dual<Vector2d>(Vector2d(1.0, 1.0)), ray);

        // The direction is normalized first, so the point is 3 units away whatever the ray's
        // length. The distance itself does not affect the projection.
        const Vector3d point = ray.m_org + (ray.m_dir / norm(ray.m_dir)) * 3.0;

        Vector2d projected;
        success = camera->project_point(0.0f, point, projected);
        ASSERT_TRUE(success);

        EXPECT_FEQ(Vector2d(1.0, 1.0), projected);

        // Ends run in the reverse order of the begins, the frame before the render.
        frame_recorder.on_frame_end(*project);
        render_recorder.on_render_end(*project);
    }
}

TEST_SUITE(Renderer_Modeling_Camera_SphericalCameraRays)
{
    using camera_test::BegunCamera;
    using camera_test::spawn_ray;

    auto_release_ptr<Camera> make_camera()
    {
        return SphericalCameraFactory().create("camera", ParamArray());
    }

    TEST_CASE(SpawnRay_LooksAroundTheVerticalAxisFromTheTopOfTheImageToItsBottom)
    {
        const BegunCamera begun(make_camera());

        struct Row
        {
            Vector2d    m_ndc;
            Vector3d    m_expected;
        };

        // The rows follow x = cos(2 pi u) sin(pi v), y = cos(pi v), z = sin(2 pi u) sin(pi v). For
        // (0.25, 0.5) this gives (0, 0, 1).
        const Row rows[] =
        {
            { Vector2d(0.5, 0.5), Vector3d(-1.0, 0.0, 0.0) },
            { Vector2d(0.0, 0.0), Vector3d(0.0, 1.0, 0.0) },
            { Vector2d(0.25, 0.5), Vector3d(0.0, 0.0, 1.0) },
            { Vector2d(0.75, 0.5), Vector3d(0.0, 0.0, -1.0) },
            { Vector2d(0.3, 1.0), Vector3d(0.0, -1.0, 0.0) }
        };

        for (const Row& row : rows)
        {
            const ShadingRay ray = spawn_ray(begun.camera(), Dual<Vector2d>(row.m_ndc));
            EXPECT_FEQ(Vector3d(0.0), ray.m_org);
            // The bound is the first argument: the distance has to be below 1e-15. It cannot be
            // required to be zero, since sin(pi) evaluates to about 1.2e-16.
            EXPECT_LT(1.0e-15, norm(ray.m_dir - row.m_expected));
        }
    }

    TEST_CASE(ProjectCameraSpacePoint_SeesEveryDirectionButTheCameraPosition)
    {
        const BegunCamera begun(make_camera());

        struct Row
        {
            Vector3d    m_point;
            bool        m_expected;
            Vector2d    m_expected_ndc;
        };

        // The distances vary on purpose, as only the direction counts. The point (3, 3, 0) is 45
        // degrees from the vertical, hence v = 45 / 180 = 0.25. The camera's own position has no
        // direction and is refused.
        const Row rows[] =
        {
            { Vector3d(0.0, 0.0, 1.0), true, Vector2d(0.25, 0.5) },
            { Vector3d(-2.0, 0.0, 0.0), true, Vector2d(0.5, 0.5) },
            { Vector3d(0.0, 0.0, -1.0e-3), true, Vector2d(0.75, 0.5) },
            { Vector3d(3.0, 3.0, 0.0), true, Vector2d(0.0, 0.25) },
            // Straight down lies on the bottom edge, whatever its longitude.
            { Vector3d(0.0, -5.0, 0.0), true, Vector2d(0.0, 1.0) },
            { Vector3d(0.0), false, Vector2d(0.0) }
        };

        for (const Row& row : rows)
        {
            // The start value is outside the image, so a success that leaves the result unwritten
            // is noticed.
            Vector2d ndc(-1.0);
            ASSERT_EQ(row.m_expected, begun.camera().project_camera_space_point(row.m_point, ndc));

            if (row.m_expected)
                EXPECT_FEQ(row.m_expected_ndc, ndc);
        }
    }

    TEST_CASE(ConnectVertex_AcceptsThePolesWithAFiniteImportance)
    {
        const BegunCamera begun(make_camera(), "64 32");

        // In this mapping the solid angle per unit of image area is proportional to sin(pi v),
        // which vanishes at both poles, so a plain division by it would be infinite there. The
        // third point is just below the horizon, on the seam at u = 0.
        for (const Vector3d point : { Vector3d(0.0, -2.0, 0.0), Vector3d(0.0, 2.0, 0.0), Vector3d(1.0, -1.0e-9, 0.0) })
        {
            const camera_test::Connection connection = camera_test::connect(begun.camera(), point);
            ASSERT_TRUE(connection.m_connected);
            // The camera is at the origin, so the outgoing vector equals the point itself and
            // keeps its length.
            EXPECT_FEQ(point, connection.m_outgoing);
            EXPECT_TRUE(std::isfinite(connection.m_importance));
            EXPECT_GT(0.0f, connection.m_importance);
        }

        EXPECT_FALSE(camera_test::connect(begun.camera(), Vector3d(0.0)).m_connected);
    }

    TEST_CASE(GetRasterizationCamera_IsAWideScreenViewOfFiftyFourDegrees)
    {
        const BegunCamera begun(make_camera());

        const RasterizationCamera raster = begun.camera().get_rasterization_camera();
        EXPECT_FEQ(16.0 / 9.0, raster.m_aspect_ratio);
        // 54 degrees x pi / 180 is about 0.94248 radians. The view is fixed, since a full sphere
        // has no field of view that a flat projection could take over.
        EXPECT_FEQ(0.9424777960769379, raster.m_hfov);
        EXPECT_EQ(0.0, raster.m_shift_x);
        EXPECT_EQ(0.0, raster.m_shift_y);
    }
}
