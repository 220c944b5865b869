/*
 * Checks quaternion conversion to and from Imath, extraction of axis and angle, rotation of
 * vectors, composition and spherical interpolation. A quaternion is built from a scalar followed
 * by a vector, and a rotation keeps the cosine of half its angle in the scalar, which is why some
 * cases double an arc cosine. Most expected values are worked out by hand, while fast_slerp is
 * measured against slerp. The plotting case writes a Gnuplot file and asserts nothing.
 */
#include "foundation/math/quaternion.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <Imath/ImathQuat.h>

#include <cmath>
#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Quaternion)
{
    TEST_CASE(ConstructFromImathQuat)
    {
        // Imath takes the scalar first as well. Four different values would expose any swapped
        // component.
        const Imath::Quatd source(1.0, 2.0, 3.0, 4.0);
        const Quaterniond copy(source);

        EXPECT_EQ(Quaterniond(1.0, Vector3d(2.0, 3.0, 4.0)), copy);
    }

    TEST_CASE(ConvertToImathQuat)
    {
        const Imath::Quatd copy = Quaterniond(1.0, Vector3d(2.0, 3.0, 4.0));

        EXPECT_TRUE(copy == Imath::Quatd(1.0, 2.0, 3.0, 4.0));
    }

    TEST_CASE(ExtractAxisAngle)
    {
        // The unit vector along (-1, 1, 1), each component being 1/sqrt(3) in size, with an angle
        // of π/4 below. Negating both axis and angle describes the same rotation, so the expected
        // signs also settle which of the two forms comes back.
        const Vector3d Axis(-0.5773502691896258, 0.5773502691896258, 0.5773502691896258);
        const Quaterniond q = Quaterniond::make_rotation(Axis, 0.7853981633974483);

        Vector3d axis;
        double angle;
        extract_axis_angle(q, axis, angle);

        EXPECT_FEQ(Axis, axis);
        EXPECT_FEQ(0.7853981633974483, angle);
    }

    TEST_CASE(ExtractAxisAngle_GivenAxisIsZero_ReturnsXAxis)
    {
        // A zero vector part has no direction to normalise, hence the fixed X axis. The angle
        // still comes from the scalar: 2 acos(0.5) is about 2.094.
        const Quaterniond q(0.5, Vector3d(0.0));

        Vector3d axis;
        double angle;
        extract_axis_angle(q, axis, angle);

        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), axis);
        EXPECT_FEQ(2.0 * std::acos(0.5), angle);
    }

    TEST_CASE(ExtractAxisAngle_GivenAngleIsZero_ReturnsXAxis)
    {
        // The sine of half a zero angle wipes out the Z axis given here, so it can't be recovered.
        const Quaterniond q = Quaterniond::make_rotation(Vector3d(0.0, 0.0, 1.0), 0.0);

        Vector3d axis;
        double angle;
        extract_axis_angle(q, axis, angle);

        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), axis);
        EXPECT_FEQ(0.0, angle);
    }

    TEST_CASE(ExtractAxisAngle_HandlesNotQuiteNormalizedQuaternion)
    {
        // A tiny rotation about z whose scalar part rounding has pushed just above 1,
        // where the arc cosine alone would give NaN.
        const Quaterniond q(1.0 + 1.0e-12, Vector3d(0.0, 0.0, 1.0e-7));

        Vector3d axis;
        double angle;
        extract_axis_angle(q, axis, angle);

        // Short as it is, the vector part still supplies the axis; the X axis is for a vector part
        // of zero.
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), axis);
        EXPECT_FEQ(0.0, angle);
    }

    TEST_CASE(Rotate_FromTo)
    {
        const Vector3d from(1.0, 0.0, 0.0);
        const Vector3d to = normalize(Vector3d(1.0, 0.0, 1.0));
        const Vector3d result = rotate(Quaterniond::make_rotation(from, to), from);

        EXPECT_FEQ(Vector3d(0.7071067811865475, 0.0, 0.7071067811865475), result);
    }

    TEST_CASE(Rotate_AxisAngle)
    {
        // A positive angle about Y turns X towards -Z, giving (cos 45°, 0, -sin 45°). The sign of
        // z pins down the handedness.
        const Quaterniond q = Quaterniond::make_rotation(Vector3d(0.0, 1.0, 0.0), deg_to_rad(45.0));
        const Vector3d result = rotate(q, Vector3d(1.0, 0.0, 0.0));

        EXPECT_FEQ(Vector3d(0.7071067811865475, 0.0, -0.7071067811865475), result);
    }

    TEST_CASE(PlotFastSlerpError)
    {
        GnuplotFile file;
        file.set_title("Fast Spherical Linear Interpolation of Quaternions");
        file.set_xlabel("t");
        file.set_ylabel("Absolute Angular Error");

        const Quaterniond q1 = Quaterniond::make_identity();
        // A half turn about Z: the scalar is cos(π/2), so the two quaternions lie 90° apart.
        const Quaterniond q2(std::cos(HalfPi<double>()), Vector3d(0.0, 0.0, 1.0));

        const std::size_t PointCount = 1000;
        std::vector<Vector2d> points;
        points.reserve(PointCount);

        for (std::size_t i = 0; i < PointCount; ++i)
        {
            // Dividing by 999 rather than 1000 makes the last t exactly 1, so both ends are
            // plotted.
            const double t = static_cast<double>(i) / (PointCount - 1);
            const double exact = slerp(q1, q2, t).s;
            const double fast = fast_slerp(q1, q2, t).s;
            // Both results turn about Z, so the scalars alone give the two angles, in radians. At
            // t = 0.5 the exact scalar is cos(π/4) and the angle π/2.
            const double error = std::abs(2.0 * std::acos(exact) - 2.0 * std::acos(fast));
            points.emplace_back(t, error);
        }

        file.new_plot().set_points(points).set_color("red");
        file.write("unit tests/outputs/test_quaternion_slerp.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Quaternion_Interpolation)
{
    TEST_CASE(FastSlerp_AtTheEnds_ReturnsTheEndRotations)
    {
        // The dot product of the two quaternions is about 0.90. As it is positive, the far end
        // must be q2 itself and not -q2, which is the same rotation with other components.
        const Quaterniond q1 = Quaterniond::make_rotation(normalize(Vector3d(1.0, 2.0, 3.0)), 0.3);
        const Quaterniond q2 = Quaterniond::make_rotation(normalize(Vector3d(-1.0, 0.5, 2.0)), 1.1);

        EXPECT_FEQ(q1, fast_slerp(q1, q2, 0.0));
        EXPECT_FEQ(q2, fast_slerp(q1, q2, 1.0));
    }

    TEST_CASE(FastSlerp_FollowsSlerpClosely)
    {
        const Quaterniond q1 = Quaterniond::make_identity();
        const Quaterniond q2 = Quaterniond::make_rotation(Vector3d(0.0, 0.0, 1.0), 2.0);

        for (int i = 1; i < 10; ++i)
        {
            const double t = i / 10.0;
            const Quaterniond exact = slerp(q1, q2, t);
            const Quaterniond fast = fast_slerp(q1, q2, t);
            EXPECT_FEQ_EPS(exact, fast, 1.0e-3);
        }
    }

    TEST_CASE(HamiltonProduct_ComposesRotations)
    {
        // Rotations about Z and X don't commute, so the comparison also fixes the order: a * b
        // applies b first, then a.
        const Quaterniond a = Quaterniond::make_rotation(Vector3d(0.0, 0.0, 1.0), 0.4);
        const Quaterniond b = Quaterniond::make_rotation(Vector3d(1.0, 0.0, 0.0), 0.9);
        const Vector3d v(0.3, -1.2, 2.0);

        EXPECT_FEQ_EPS(rotate(a, rotate(b, v)), rotate(a * b, v), 1.0e-12);
        EXPECT_FEQ_EPS(Quaterniond::make_identity(), a * inverse(a), 1.0e-15);
    }
}
