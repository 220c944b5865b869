/*
 * Checks the frames that Basis3d builds from a normal alone or from a normal and a tangent. The
 * tests read the three axes back and compare them, then send vectors through the local and parent
 * transforms. They fix the handedness and the axis order that callers depend on.
 */
#include "foundation/math/basis.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>

using namespace foundation;

TEST_SUITE(Foundation_Math_Basis)
{
    TEST_CASE(Constructor_GivenNormal_BuildsRightHandedOrthonormalFrame)
    {
        const Vector3d Normals[] =
        {
            Vector3d(0.0, 0.0, 1.0),
            Vector3d(0.0, 0.0, -1.0),
            Vector3d(1.0, 0.0, 0.0),
            Vector3d(0.0, -1.0, 0.0),
            normalize(Vector3d(1.0, 2.0, -3.0)),
            normalize(Vector3d(-0.2, 0.1, 0.9))
        };

        for (const Vector3d& n : Normals)
        {
            const Basis3d basis(n);
            const Vector3d& u = basis.get_tangent_u();
            const Vector3d& v = basis.get_tangent_v();

            EXPECT_EQ(n, basis.get_normal());
            EXPECT_FEQ_EPS(1.0, norm(u), 1.0e-12);
            EXPECT_FEQ_EPS(1.0, norm(v), 1.0e-12);
            EXPECT_TRUE(std::abs(dot(u, n)) < 1.0e-12 && std::abs(dot(v, n)) < 1.0e-12 && std::abs(dot(u, v)) < 1.0e-12);
            // Fixes the handedness, which the checks above would accept either way. For n = (0, 0,
            // 1) and u = (0, 1, 0), cross(u, n) is (1, 0, 0), the v expected in the next test.
            EXPECT_FEQ_EPS(v, cross(u, n), 1.0e-12);
        }
    }

    TEST_CASE(Constructor_GivenZAxis_ReturnsTheDocumentedTangents)
    {
        const Basis3d basis(Vector3d(0.0, 0.0, 1.0));

        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), basis.get_tangent_u());
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), basis.get_tangent_v());
    }

    TEST_CASE(Constructor_GivenNormalAndTangent_KeepsTheTangentDirection)
    {
        const Vector3d n(0.0, 1.0, 0.0);
        // The tangent is neither unit length nor perpendicular to n. Dropping its part along n
        // leaves (2, 0, 0), which normalizes to (1, 0, 0).
        const Basis3d basis(n, Vector3d(2.0, 0.5, 0.0));

        EXPECT_EQ(n, basis.get_normal());
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), basis.get_tangent_u());
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), basis.get_tangent_v());
    }

    TEST_CASE(Transforms_RoundTripAndPutTheNormalOnTheSecondAxis)
    {
        const Basis3d basis(normalize(Vector3d(0.3, -0.4, 0.5)));
        const Vector3d d(1.5, -2.0, 0.25);

        EXPECT_FEQ_EPS(d, basis.transform_to_parent(basis.transform_to_local(d)), 1.0e-12);
        // In local space the normal is the y axis, not z.
        EXPECT_FEQ_EPS(Vector3d(0.0, 1.0, 0.0), basis.transform_to_local(basis.get_normal()), 1.0e-12);
    }
}
