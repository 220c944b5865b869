/*
 * Simulates pointer drags on a CameraController<double> and checks the transform and target it
 * then reports. The helpers of the second suite place a camera five units from its target, run one
 * gesture through begin_drag, update_drag and end_drag, and reduce the result to a position or an
 * angle. The cases cover orbiting and its limits near the poles, panning, moving along the view
 * axis and aiming. No controller is shared between cases.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/ui/cameracontroller.h"
#include "foundation/utility/test.h"

#include <cmath>

using namespace foundation;

TEST_SUITE(Foundation_Utility_UI_CameraController)
{
    // Camera and target coincide, so the offset to orbit has zero length and no direction.
    // Normalizing it unguarded would put NaN into the matrix, which would fail the equality
    // checks.
    TEST_CASE(Tumble_GivenCameraAndTargetAtSamePosition_DoesNotChangeCameraPosition)
    {
        CameraController<double> controller(Matrix4d::make_identity());
        controller.set_target(Vector3d(0.0, 0.0, 0.0));

        controller.begin_drag(CameraController<double>::Tumble, Vector2d(0.0, 0.0));
        controller.update_drag(Vector2d(1.0, 0.0));
        controller.end_drag();

        const Matrix4d m = controller.get_transform();

        // Elements 3, 7 and 11 are the translation, the same entries as m(0, 3), m(1, 3) and m(2,
        // 3), because rows are stored one after another.
        EXPECT_EQ(0.0, m[3]);
        EXPECT_EQ(0.0, m[7]);
        EXPECT_EQ(0.0, m[11]);
    }
}

TEST_SUITE(Foundation_UI_CameraController_Drags)
{
    typedef CameraController<double> Controller;

    // A camera at (0, 0, 5) looking at the origin.
    Controller make_controller()
    {
        Controller controller(Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0)));
        // Without this call the target would lie one unit ahead, at (0, 0, 4), and a tumble would
        // orbit at radius 1 instead of 5.
        controller.set_target(Vector3d(0.0));
        return controller;
    }

    Vector3d position(const Controller& controller)
    {
        const Matrix4d m = controller.get_transform();
        return Vector3d(m(0, 3), m(1, 3), m(2, 3));
    }

    // Degrees between the camera's offset from its target and world up.
    double angle_to_up(const Controller& controller)
    {
        // The y component of a unit vector is the cosine of its angle to world up: an offset of
        // (0, 0, 5) gives 0, hence 90 degrees. The offset must not be zero.
        const Vector3d v = normalize(position(controller) - controller.get_target());
        return std::acos(v.y) * 180.0 / 3.141592653589793;
    }

    void drag(Controller& controller, const Controller::Movement movement, const Vector2d& from, const Vector2d& to)
    {
        controller.begin_drag(movement, from);
        controller.update_drag(to);
        controller.end_drag();
    }

    TEST_CASE(SetTransform_GivenOrthonormalAxes_GetTransformReturnsSameMatrix)
    {
        const Matrix4d m =
            Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)) *
            Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 0.5)), 0.7);

        const Controller controller(m);

        EXPECT_FEQ(m, controller.get_transform());
        // The third column is the camera's local Z axis. The camera looks along its negative, and
        // the default target sits one unit ahead.
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0) - Vector3d(m(0, 2), m(1, 2), m(2, 2)), controller.get_target());
    }

    TEST_CASE(Tumble_GivenVerticalDragsPastThePoles_StopsFiveDegreesFromThem)
    {
        // Dragging down carries the camera over the target, dragging up under it.
        Controller over = make_controller();
        drag(over, Controller::Tumble, Vector2d(0.5, 0.5), Vector2d(0.5, 0.0));
        // The second gesture pushes on from where the first ended, so the limit has to hold across
        // gestures.
        drag(over, Controller::Tumble, Vector2d(0.5, 0.5), Vector2d(0.5, 0.0));
        EXPECT_FEQ_EPS(5.0, angle_to_up(over), 1.0e-9);

        Controller under = make_controller();
        drag(under, Controller::Tumble, Vector2d(0.5, 0.0), Vector2d(0.5, 1.0));
        EXPECT_FEQ_EPS(175.0, angle_to_up(under), 1.0e-9);

        EXPECT_FEQ(5.0, norm(position(over)));
        EXPECT_FEQ(5.0, norm(position(under)));
    }

    TEST_CASE(Tumble_GivenSamePointTwice_KeepsPositionAndRemovesRoll)
    {
        // A rotation about Z, here the view axis, rolls the camera without changing where it
        // looks.
        Controller controller(
            Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0)) *
            Matrix4d::make_rotation_z(0.3));
        controller.set_target(Vector3d(0.0));

        controller.begin_drag(Controller::Tumble, Vector2d(0.2, 0.2));
        controller.update_drag(Vector2d(0.2, 0.2));

        const Matrix4d m = controller.get_transform();
        EXPECT_FEQ(Vector3d(0.0, 0.0, 5.0), position(controller));
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), Vector3d(m(0, 0), m(1, 0), m(2, 0)));
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), Vector3d(m(0, 1), m(1, 1), m(2, 1)));
    }

    TEST_CASE(TrackAndDolly_GivenSamePointTwice_SecondUpdateMovesNothing)
    {
        for (const Controller::Movement movement : { Controller::Track, Controller::Dolly })
        {
            Controller controller = make_controller();
            controller.begin_drag(movement, Vector2d(0.2, 0.2));
            controller.update_drag(Vector2d(0.4, 0.3));

            // The baseline is taken after the first update. Applying the whole offset from the
            // start of the drag again to the moved camera would show up as a difference.
            const Matrix4d before = controller.get_transform();
            const Vector3d target = controller.get_target();
            controller.update_drag(Vector2d(0.4, 0.3));

            EXPECT_EQ(before, controller.get_transform());
            EXPECT_EQ(target, controller.get_target());
        }
    }

    TEST_CASE(Track_GivenDrag_MovesCameraAndTargetTogether)
    {
        Controller controller = make_controller();
        drag(controller, Controller::Track, Vector2d(0.5, 0.5), Vector2d(0.7, 0.4));

        const Vector3d offset = position(controller) - controller.get_target();
        EXPECT_FEQ(Vector3d(0.0, 0.0, 5.0), offset);
        // The bound comes first in these macros: EXPECT_LT(0.0, x) asks for x below 0. Dragging
        // right by 0.2 moves the target towards negative x, and lowering y from 0.5 to 0.4 moves
        // it towards positive y.
        EXPECT_LT(0.0, controller.get_target().x);
        EXPECT_GT(0.0, controller.get_target().y);
    }

    TEST_CASE(Dolly_GivenDrags_MovesCameraAlongViewAndLeavesTarget)
    {
        const struct { Vector2d m_to; bool m_closer; } Rows[] =
        {
            { Vector2d(0.5, 0.8), true },       // up
            { Vector2d(0.5, 0.2), false },      // down
            { Vector2d(0.2, 0.5), true },       // left along a horizontal line
            { Vector2d(0.8, 0.5), false }       // right along a horizontal line
        };

        for (const auto& row : Rows)
        {
            Controller controller = make_controller();
            drag(controller, Controller::Dolly, Vector2d(0.5, 0.5), row.m_to);

            const Vector3d p = position(controller);
            EXPECT_EQ(Vector3d(0.0), controller.get_target());
            EXPECT_EQ(0.0, p.x);
            EXPECT_EQ(0.0, p.y);
            EXPECT_EQ(row.m_closer, p.z < 5.0);
        }
    }

    TEST_CASE(LookAtTarget_AimsCameraWithoutMovingIt)
    {
        Controller controller = make_controller();
        controller.set_target(Vector3d(5.0, 0.0, 5.0));
        controller.look_at_target();

        const Matrix4d m = controller.get_transform();
        EXPECT_FEQ(Vector3d(0.0, 0.0, 5.0), position(controller));
        EXPECT_FEQ(Vector3d(-1.0, 0.0, 0.0), Vector3d(m(0, 2), m(1, 2), m(2, 2)));

        // Looking straight down keeps a valid frame.
        controller.set_target(Vector3d(0.0, -3.0, 5.0));
        // The view direction is now parallel to world up, so their cross product is zero and
        // cannot supply a sideways axis. The checks leave the heading open and ask only for unit
        // axes.
        controller.look_at_target();

        const Matrix4d down = controller.get_transform();
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), Vector3d(down(0, 2), down(1, 2), down(2, 2)));
        EXPECT_FEQ(1.0, norm(Vector3d(down(0, 0), down(1, 0), down(2, 0))));
        EXPECT_FEQ(1.0, norm(Vector3d(down(0, 1), down(1, 1), down(2, 1))));
    }
}
