/*
 * Checks how a pinhole camera maps between image points and world space, in both directions. Image
 * coordinates run from 0 to 1 with y pointing down, and the camera looks along its local -Z axis.
 * The tests build a camera from a few parameters, some give it a fixed rotated placement, and then
 * they either spawn rays through image points or connect world points back to the image. Two tests
 * use spawned rays as the reference for another result, so a wrong ray direction can also fail
 * tests about differentials or importance. The last test reads the logged settings.
 */
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/projectpoints.h"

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

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_PinholeCamera)
{
    TEST_CASE(ProjectPoint_GivenIdentityCameraAndPointArgumentIsOnZAxis_ReturnsCenterOfImagePlane)
    {
        ParamArray params;
        params.insert("film_width", "0.025");
        params.insert("film_height", "0.025");
        params.insert("focal_length", "0.035");

        const ProjectPoints proj(PinholeCameraFactory().create("camera", params), Vector<std::size_t, 2>(512, 512));
        ASSERT_TRUE(proj.is_initialized());

        Vector2d projected;
        // The point lies on the viewing axis, so its depth does not matter: x / -z and y / -z are
        // both 0, which lands at (0.5, 0.5).
        const bool success = proj.project_point(0.0f, Vector3d(0.0, 0.0, -1.0), projected);
        ASSERT_TRUE(success);

        EXPECT_FEQ_EPS(Vector2d(0.5, 0.5), projected, 1.0e-14);
    }
}

TEST_SUITE(Renderer_Modeling_Camera_PinholeCameraRays)
{
    using camera_test::BegunCamera;
    using camera_test::make_pinhole_camera;
    using camera_test::pinhole_params;
    using camera_test::spawn_ray;

    // The rotation is applied first and the translation second, so the camera sits at exactly (1,
    // 2, -3) whatever the rotation is. The tilted axis keeps the view direction off the world
    // axes, so a missing or inverted transform changes the results.
    const Transformd Placement(
        Matrix4d::make_translation(Vector3d(1.0, 2.0, -3.0)) *
        Matrix4d::make_rotation(normalize(Vector3d(0.3, 1.0, -0.2)), 1.1));

    // Handed to BegunCamera by the tests that need a placed camera. It sets a single key at time
    // 0, so the camera does not move over time.
    void place(Camera& camera)
    {
        camera.get_transform_sequence().set_transform(0.0f, Placement);
    }

    TEST_CASE(SpawnRay_StartsAtTheCameraAlongItsAxisThroughTheImageCentre)
    {
        const BegunCamera begun(make_pinhole_camera(pinhole_params()), "64 64", place);

        const ShadingRay ray = spawn_ray(begun.camera(), Dual<Vector2d>(Vector2d(0.5, 0.5)));

        EXPECT_FEQ(Vector3d(1.0, 2.0, -3.0), ray.m_org);
        // The local view axis is transformed as a vector, so only the rotation affects it and the
        // translation does not.
        EXPECT_FEQ(normalize(Placement.vector_to_parent(Vector3d(0.0, 0.0, -1.0))), ray.m_dir);
        // The ray is not clipped at either end: it starts at the camera itself and has no far
        // limit.
        EXPECT_EQ(0.0, ray.m_tmin);
        EXPECT_EQ(DBL_MAX, ray.m_tmax);
        EXPECT_EQ(VisibilityFlags::CameraRay, ray.m_flags);
        EXPECT_EQ(0, ray.m_depth);
    }

    TEST_CASE(SpawnRay_GivenDerivatives_SpawnsTheDifferentialsThroughTheNeighbouringImagePoints)
    {
        const BegunCamera begun(make_pinhole_camera(pinhole_params()), "64 64", place);
        // The two steps differ in axis and in size, so swapping the x and y differentials would be
        // noticed. The neighbouring points are (0.31, 0.8) and (0.3, 0.82).
        const Vector2d ndc(0.3, 0.8), dx(0.01, 0.0), dy(0.0, 0.02);

        const ShadingRay ray = spawn_ray(begun.camera(), Dual<Vector2d>(ndc, dx, dy));
        ASSERT_TRUE(ray.m_has_differentials);

        EXPECT_FEQ(ray.m_org, ray.m_rx.m_org);
        EXPECT_FEQ(ray.m_org, ray.m_ry.m_org);
        // A differential must match the main ray of a separate spawn through the shifted point.
        // These reference rays carry no derivatives themselves.
        EXPECT_FEQ(spawn_ray(begun.camera(), Dual<Vector2d>(ndc + dx)).m_dir, ray.m_rx.m_dir);
        EXPECT_FEQ(spawn_ray(begun.camera(), Dual<Vector2d>(ndc + dy)).m_dir, ray.m_ry.m_dir);

        // Without derivatives, the differentials are left as they were.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        ShadingRay plain;
        // An origin of 7 in all coordinates cannot come from this camera, so finding it unchanged
        // after the call proves that the differential was not written.
        plain.m_rx = Ray3d(Vector3d(7.0), Vector3d(1.0, 0.0, 0.0));
        // The camera is called directly here because the ray has to be filled in before the call.
        begun.camera().spawn_ray(sampling_context, Dual<Vector2d>(ndc), plain);

        EXPECT_FALSE(plain.m_has_differentials);
        EXPECT_EQ(Vector3d(7.0), plain.m_rx.m_org);
    }

    TEST_CASE(ConnectVertex_GivenPointsOnTheImageEdges_ConnectsOnlyThoseOnTheVisibleImage)
    {
        // A film whose numbers are exact in binary, so that edges land exactly.
        const BegunCamera begun(
            make_pinhole_camera(
                ParamArray()
                    .insert("film_dimensions", "0.5 0.5")
                    .insert("focal_length", "0.25")));

        struct Row
        {
            Vector3d    m_point;
            bool        m_expected;
        };

        // The film is 0.5 wide at a focal length of 0.25, so at z = -1 the visible area spans -1
        // to 1 in x and y. The image is half-open: coordinate 0 belongs to it and coordinate 1
        // does not. World y points up while image y points down, hence y = -1 gives ndc y = 1. The
        // last point projects to about (0.533, 0.483), well inside.
        const Row rows[] =
        {
            { Vector3d(1.0, 0.0, -1.0), false },     // ndc x = 1
            { Vector3d(-1.0, 0.0, -1.0), true },     // ndc x = 0
            { Vector3d(0.0, -1.0, -1.0), false },    // ndc y = 1
            { Vector3d(0.0, 1.0, -1.0), true },      // ndc y = 0
            { Vector3d(0.0, 0.0, 1.0), false },      // behind the camera
            { Vector3d(0.2, 0.1, -3.0), true }
        };

        for (const Row& row : rows)
        {
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

            Vector2d ndc;
            Vector3d outgoing;
            float importance;
            ASSERT_EQ(row.m_expected, begun.camera().connect_vertex(sampling_context, 0.0f, row.m_point, ndc, outgoing, importance));

            // The camera is unplaced and sits at the origin, so the vector from the camera to the
            // point equals the point itself. It is not normalized. The outputs are read only after
            // a successful connection.
            if (row.m_expected)
                EXPECT_FEQ(row.m_point, outgoing);
        }
    }

    // The solid angle of the spherical triangle of three unit vectors (Van Oosterom and
    // Strackee, 1983).
    double solid_angle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        // The absolute value makes the winding of the triangle irrelevant, and atan2 stays correct
        // when the denominator is zero or negative. For the three coordinate axes this is 2 x
        // atan2(1, 1) = pi / 2, one eighth of the full sphere.
        return 2.0 * std::atan2(std::abs(dot(a, cross(b, c))), 1.0 + dot(a, b) + dot(b, c) + dot(c, a));
    }

    TEST_CASE(ConnectVertex_GivesTheReciprocalOfTheSquaredDistanceTimesThePixelSolidAngle)
    {
        // The importance turns the intensity a point sends toward the camera into the
        // pixel's value: 1 / (r^2 x the solid angle of the pixel seen from the camera).
        const std::size_t Resolution = 64;
        // The resolution string must agree with Resolution, since the pixel size below is derived
        // from that constant.
        const BegunCamera begun(make_pinhole_camera(pinhole_params()), "64 64", place);
        const Camera& camera = begun.camera();
        // Half a pixel is 0.5 / 64 = 0.0078125 of the image width. The footprint below is centred
        // on the tested point, not aligned to the pixel grid.
        const double half_pixel = 0.5 / Resolution;

        for (const Vector2d ndc : { Vector2d(0.5, 0.5), Vector2d(0.1, 0.2), Vector2d(0.93, 0.61) })
        {
            const ShadingRay ray = spawn_ray(camera, Dual<Vector2d>(ndc));
            // Ray directions have unit length, so the point is 7 units away and the squared
            // distance is 49.
            const Vector3d point = ray.m_org + 7.0 * ray.m_dir;

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            Vector2d projected;
            Vector3d outgoing;
            float importance;
            ASSERT_TRUE(camera.connect_vertex(sampling_context, 0.0f, point, projected, outgoing, importance));

            const Vector3d c00 = spawn_ray(camera, Dual<Vector2d>(ndc + Vector2d(-half_pixel, -half_pixel))).m_dir;
            const Vector3d c10 = spawn_ray(camera, Dual<Vector2d>(ndc + Vector2d(half_pixel, -half_pixel))).m_dir;
            const Vector3d c11 = spawn_ray(camera, Dual<Vector2d>(ndc + Vector2d(half_pixel, half_pixel))).m_dir;
            const Vector3d c01 = spawn_ray(camera, Dual<Vector2d>(ndc + Vector2d(-half_pixel, half_pixel))).m_dir;
            // The pixel is a quadrilateral on the sphere, so it is split along the c00-c11
            // diagonal into two triangles whose solid angles add up.
            const double pixel_solid_angle = solid_angle(c00, c10, c11) + solid_angle(c00, c11, c01);

            // Multiplying by both factors must cancel the importance to 1. The tolerance is loose
            // because the importance is a float compared against a pixel of finite size.
            EXPECT_FEQ_EPS(1.0, importance * square_norm(outgoing) * pixel_solid_angle, 1.0e-3);
        }
    }

    TEST_CASE(PrintSettings_LogsTheModelAndItsParameters)
    {
        const BegunCamera begun(make_pinhole_camera(pinhole_params()));
        const std::string log = global_log_test::logged([&begun]() { begun.camera().print_settings(); });

        // Position 0 means that the log starts with this line. The match stops before the number
        // after the hash sign, so the test does not depend on it.
        EXPECT_EQ(0, log.find("info: camera \"/scene/camera\" (#"));
        // The trailing newline makes the match cover the whole value up to the end of its line.
        // Where the line stands in the log is not checked.
        EXPECT_TRUE(log.find("info:   model                         pinhole_camera\n") != std::string::npos);
        EXPECT_TRUE(log.find("info:   focal length                  0.035000\n") != std::string::npos);
        EXPECT_TRUE(log.find("info:   near z                        -0.001000\n") != std::string::npos);
        EXPECT_TRUE(log.find("info:   shutter close end time        1.000000\n") != std::string::npos);
    }
}
