#include "foundation/math/aabb.h"
#include "foundation/math/frustum.h"
#include "foundation/math/intersection/frustumaabb.h"
#include "foundation/math/intersection/frustumsegment.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Math_Frustum)
{
    // The cube |x|, |y|, |z| <= 1, with normals of other lengths than one.
    Frustum<double, 6> make_cube()
    {
        Frustum<double, 6> frustum;
        frustum.set_plane(0, Vector4d(2.0, 0.0, 0.0, -2.0));
        frustum.set_plane(1, Vector4d(-1.0, 0.0, 0.0, -1.0));
        frustum.set_plane(2, Vector4d(0.0, 0.5, 0.0, -0.5));
        frustum.set_plane(3, Vector4d(0.0, -1.0, 0.0, -1.0));
        frustum.set_plane(4, Vector4d(0.0, 0.0, 3.0, -3.0));
        frustum.set_plane(5, Vector4d(0.0, 0.0, -1.0, -1.0));
        return frustum;
    }

    TEST_CASE(Intersect_GivenBoxes_RejectsOnlyBoxesOutsideOnePlane)
    {
        const double NaN = std::numeric_limits<double>::quiet_NaN();

        const struct { Vector3d m_min; Vector3d m_max; bool m_expected; } Rows[] =
        {
            { Vector3d(-0.5), Vector3d(0.5), true },                                // inside
            { Vector3d(0.5, -0.5, -0.5), Vector3d(1.5, 0.5, 0.5), true },           // straddles x = 1
            { Vector3d(1.0, -0.5, -0.5), Vector3d(2.0, 0.5, 0.5), true },           // touches x = 1
            { Vector3d(1.5, -0.5, -0.5), Vector3d(2.5, 0.5, 0.5), false },          // beyond x = 1
            { Vector3d(-0.5, -0.5, -4.0), Vector3d(0.5, 0.5, -1.5), false },        // beyond z = -1
            { Vector3d(1.5, 1.5, -0.5), Vector3d(2.5, 2.5, 0.5), false },           // beyond x = 1 and y = 1
            { Vector3d(-3.0), Vector3d(3.0), true },                                // encloses the cube
            { Vector3d(1.5, -0.5, NaN), Vector3d(2.5, 0.5, 0.5), true }             // NaN corners are never outside
        };

        const Frustum<double, 6> cube = make_cube();

        for (const auto& row : Rows)
            EXPECT_EQ(row.m_expected, intersect(cube, AABB3d(row.m_min, row.m_max)));
    }

    TEST_CASE(Clip_GivenSegments_KeepsTheirPartInside)
    {
        const struct
        {
            Vector3d    m_a, m_b;
            bool        m_expected;
            Vector3d    m_clipped_a, m_clipped_b;
        } Rows[] =
        {
            // Inside: unchanged.
            { Vector3d(-0.5, 0.0, 0.0), Vector3d(0.5, 0.2, 0.0), true, Vector3d(-0.5, 0.0, 0.0), Vector3d(0.5, 0.2, 0.0) },
            // Crossing x = 1 only: b moves onto it.
            { Vector3d(0.0, 0.0, 0.0), Vector3d(3.0, 0.0, 0.0), true, Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0) },
            // Crossing both x planes: each end moves onto the plane it crossed.
            { Vector3d(3.0, 0.5, 0.0), Vector3d(-3.0, 0.5, 0.0), true, Vector3d(1.0, 0.5, 0.0), Vector3d(-1.0, 0.5, 0.0) },
            // One end on a plane, the other inside: unchanged.
            { Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 0.0, 0.0), true, Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 0.0, 0.0) },
            // Touching x = 1 from outside: shrinks to the touching end.
            { Vector3d(1.0, 0.0, 0.0), Vector3d(2.0, 0.0, 0.0), true, Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0) },
            // Beyond y = 1: rejected, unchanged by the planes before.
            { Vector3d(0.0, 2.0, 0.0), Vector3d(0.5, 3.0, 0.0), false, Vector3d(0.0, 2.0, 0.0), Vector3d(0.5, 3.0, 0.0) }
        };

        const Frustum<double, 6> cube = make_cube();

        for (const auto& row : Rows)
        {
            Vector3d a = row.m_a, b = row.m_b;

            EXPECT_EQ(row.m_expected, clip(cube, a, b));
            EXPECT_FEQ(row.m_clipped_a, a);
            EXPECT_FEQ(row.m_clipped_b, b);
        }
    }
}
