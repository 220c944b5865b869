/*
 * Tests how CameraController turns mouse drags on a widget into camera moves, and how it repairs a
 * stored target. Each test starts from a newly loaded Cornell box and a plain 100 by 100 widget,
 * then builds its own controller on the two. Drags are sent as synthetic events, signal spies
 * count what the controller reports, and the results are read back from the controller or from the
 * camera's own transform sequence and parameters.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/mainwindow/rendering/cameracontroller.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"

#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>
#include <string>

using namespace lanterrow::studio;
using foundation::Matrix4d;
using foundation::Transformd;
using foundation::Vector3d;

class TestCameraController
  : public QObject
{
    Q_OBJECT

  private:
    // The controllers are given this project by reference and are local to the tests, so the
    // project and the widget outlive them.
    foundation::auto_release_ptr<renderer::Project> m_project;
    std::unique_ptr<QWidget>                        m_widget;

    renderer::Camera& camera() const
    {
        return *m_project->get_uncached_active_camera();
    }

    // Press, move and release are delivered synchronously, so their effects can be checked on
    // return. The move is built by hand to carry the held left button and the modifiers, as a real
    // drag does.
    void drag(const Qt::KeyboardModifiers modifiers, const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(m_widget.get(), Qt::LeftButton, modifiers, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(m_widget.get(), &move);
        QTest::mouseRelease(m_widget.get(), Qt::LeftButton, modifiers, to);
    }

    // Compares the 16 elements with an absolute tolerance of 1e-9, which absorbs the rounding of
    // matrix products and inverses.
    static bool feq(const Matrix4d& lhs, const Matrix4d& rhs)
    {
        for (std::size_t i = 0; i < 16; ++i)
        {
            if (std::abs(lhs[i] - rhs[i]) > 1.0e-9)
                return false;
        }
        return true;
    }

  private slots:
    void init()
    {
        // Loading anew keeps one test's changes to the camera's keys and parameters from reaching
        // the next.
        renderer::ProjectFileReader reader;
        m_project = reader.load_builtin("cornell_box");
        m_widget.reset(new QWidget());
        m_widget->resize(100, 100);
    }

    void a_drag_without_control_is_not_consumed_and_a_disabled_controller_ignores_drags()
    {
        CameraController controller(m_widget.get(), *m_project);
        QSignalSpy changed(&controller, &CameraController::signal_camera_changed);
        const Matrix4d before = controller.get_transform().get_local_to_parent();

        // Two different reasons to ignore a drag are tried in turn: first an enabled controller
        // without Control, then a disabled one with it. The single count of 0 below covers both.
        drag(Qt::NoModifier, QPoint(50, 50), QPoint(80, 50));
        controller.set_enabled(false);
        drag(Qt::ControlModifier, QPoint(50, 50), QPoint(80, 50));

        QCOMPARE(changed.count(), 0);
        QVERIFY(feq(controller.get_transform().get_local_to_parent(), before));
    }

    // The move is applied to every key, so the camera's own motion is kept.
    void moving_the_camera_moves_every_key_of_its_transform_sequence()
    {
        // This is a reference to the camera's live sequence, so the reads after the update see the
        // new keys.
        renderer::TransformSequence& sequence = camera().get_transform_sequence();
        const Transformd first = sequence.get_earliest_transform();
        const Matrix4d shift = Matrix4d::make_translation(Vector3d(0.0, 0.0, 0.5));
        // Multiplying on the left shifts the camera by 0.5 along the parent's z axis. The two keys
        // therefore differ, and a move applied to just one of them would show.
        const Matrix4d second_matrix = shift * first.get_local_to_parent();
        sequence.clear();
        sequence.set_transform(0.0f, first);
        sequence.set_transform(1.0f, Transformd(second_matrix, foundation::inverse(second_matrix)));

        CameraController controller(m_widget.get(), *m_project);
        QSignalSpy begin(&controller, &CameraController::signal_camera_change_begin);
        QSignalSpy changed(&controller, &CameraController::signal_camera_changed);
        QSignalSpy end(&controller, &CameraController::signal_camera_change_end);

        // The pointer goes 30 pixels right and 10 up in one move event, hence exactly one change
        // between one begin and one end.
        drag(Qt::ControlModifier, QPoint(50, 50), QPoint(80, 40));
        QCOMPARE(begin.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(end.count(), 1);

        // The keys are read only after this call, which must have brought the controller's
        // transform to the camera.
        controller.update_camera_transform();

        QCOMPARE(sequence.size(), std::size_t(2));
        float t0, t1;
        Transformd k0, k1;
        sequence.get_transform(0, t0, k0);
        sequence.get_transform(1, t1, k1);
        QCOMPARE(t0, 0.0f);
        QCOMPARE(t1, 1.0f);

        // Without this check, a drag that moved nothing would pass the comparison of motions
        // below.
        QVERIFY(!feq(k0.get_local_to_parent(), first.get_local_to_parent()));
        QVERIFY(feq(k0.get_local_to_parent(), controller.get_transform().get_local_to_parent()));

        // The motion between the keys, seen from the first key, is unchanged.
        const Matrix4d motion_before = first.get_parent_to_local() * second_matrix;
        // If one move D is applied to both keys, it cancels out: inverse(D * k0) * (D * k1) equals
        // inverse(k0) * k1. Moving the first key alone, or resetting the second, would change the
        // product.
        const Matrix4d motion_after = k0.get_parent_to_local() * k1.get_local_to_parent();
        QVERIFY(feq(motion_after, motion_before));
    }

    void a_stored_target_behind_the_camera_moves_one_unit_ahead()
    {
        const Matrix4d m = camera().get_transform_sequence().get_earliest_transform().get_local_to_parent();
        // The fourth column of the local-to-parent matrix is the camera's position and the third
        // its z axis. The camera looks along minus z, so adding 2 * z puts the target two units
        // behind it.
        const Vector3d position(m(0, 3), m(1, 3), m(2, 3));
        const Vector3d z = foundation::normalize(Vector3d(m(0, 2), m(1, 2), m(2, 2)));
        const Vector3d behind = position + 2.0 * z;
        camera().get_parameters().insert(
            "controller_target",
            std::to_string(behind.x) + " " + std::to_string(behind.y) + " " + std::to_string(behind.z));

        // The constructor alone must correct the target; no drag or update follows before the
        // parameter is read.
        CameraController controller(m_widget.get(), *m_project);

        const std::string stored = camera().get_parameters().get<std::string>("controller_target");
        double x, y, zz;
        // A result of 3 means that all three coordinates were parsed.
        QCOMPARE(std::sscanf(stored.c_str(), "%lf %lf %lf", &x, &y, &zz), 3);
        // With the camera at z = 3 and its z axis at (0, 0, 1), the target stored at z = 5 must
        // come back at z = 2. The tolerance of 1e-4 allows for coordinates that pass through
        // decimal text.
        const Vector3d ahead = position - z;
        QVERIFY(std::abs(x - ahead.x) < 1.0e-4 && std::abs(y - ahead.y) < 1.0e-4 && std::abs(zz - ahead.z) < 1.0e-4);
    }
};

// The macro's run function constructs an object of the class, so it must come after the complete
// definition.
STUDIO_TEST_CLASS(TestCameraController)

#include "test_cameracontroller.moc"
