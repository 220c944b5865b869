/*
 * Checks how ProjectPoints maps 3D points to normalized image coordinates for a pinhole camera
 * that is still, moving or failing to start. Each test hands its camera over to the projector and
 * then looks at is_initialized() before relying on a projection. The camera looks down the
 * negative Z axis, the centre of the image is (0.5, 0.5), and results are fractions of the image,
 * not pixels.
 */
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/projectpoints.h"

#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_ProjectPoints)
{
    using scene_test::Journal;
    using scene_test::PinholeCamera;
    using scene_test::Probe;

    const Vector<std::size_t, 2> Resolution(640, 480);

    TEST_CASE(ProjectPoint_GivenPinholeCameraAtIdentity_ProjectsPointsOnTheAxisToTheCentre)
    {
        const ProjectPoints projector(
            auto_release_ptr<Camera>(new PinholeCamera("camera", ParamArray())),
            Resolution);

        ASSERT_TRUE(projector.is_initialized());

        for (const float time : { 0.0f, 0.5f, 1.0f })
        {
            Vector2d ndc;
            ASSERT_TRUE(projector.project_point(time, Vector3d(0.0, 0.0, -3.0), ndc));
            EXPECT_FEQ(Vector2d(0.5, 0.5), ndc);
        }

        Vector2d ndc;
        // A point at positive Z lies behind the camera, so the call reports failure.
        EXPECT_FALSE(projector.project_camera_space_point(Vector3d(0.0, 0.0, 3.0), ndc));
        ASSERT_TRUE(projector.project_camera_space_point(Vector3d(1.0, 0.0, -4.0), ndc));
        // The offset from the centre is x divided by depth: 0.5 + 1/4 = 0.75.
        EXPECT_FEQ(Vector2d(0.75, 0.5), ndc);
    }

    TEST_CASE(ProjectPoint_GivenMovingCamera_ProjectsThroughThePreparedMotion)
    {
        auto_release_ptr<Camera> camera(new PinholeCamera("camera", ParamArray()));
        // Both keys are set before the projector is built, because passing the pointer gives the
        // camera away and leaves this variable empty.
        camera->get_transform_sequence().set_transform(0.0f, Transformd::make_identity());
        camera->get_transform_sequence().set_transform(
            1.0f,
            Transformd(Matrix4d::make_translation(Vector3d(2.0, 0.0, 0.0))));

        const ProjectPoints projector(camera, Resolution);
        ASSERT_TRUE(projector.is_initialized());

        Vector2d ndc;
        ASSERT_TRUE(projector.project_point(0.5f, Vector3d(1.0, 0.0, -5.0), ndc));
        // Halfway between the keys the camera sits at x = 1, straight in front of the point. At
        // time 0 it sits at x = 0, which gives 0.5 + 1/5 = 0.7.
        EXPECT_FEQ(Vector2d(0.5, 0.5), ndc);

        ASSERT_TRUE(projector.project_point(0.0f, Vector3d(1.0, 0.0, -5.0), ndc));
        EXPECT_FEQ(Vector2d(0.7, 0.5), ndc);
    }

    TEST_CASE(Construction_GivenCameraThatFailsToBegin_StaysUninitializedAndEndsWhatBegan)
    {
        Journal journal;

        {
            const ProjectPoints projector(
                auto_release_ptr<Camera>(new Probe<PinholeCamera>(journal, true, "camera", ParamArray())),
                Resolution);

            // The scope around the projector lets its destructor run before the second look at the
            // journal, since the end call is expected only on destruction.
            EXPECT_FALSE(projector.is_initialized());
            EXPECT_EQ(std::vector<std::string>{ "render camera" }, journal.m_calls);
        }

        EXPECT_EQ((std::vector<std::string>{ "render camera", "end render camera" }), journal.m_calls);
    }
}
