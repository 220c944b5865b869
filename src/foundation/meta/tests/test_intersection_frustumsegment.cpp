/*
 * Checks that clipping a segment against a frustum shortens it at both ends when both lie outside.
 */
#include "foundation/math/frustum.h"
#include "foundation/math/intersection/frustumsegment.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_FrustumSegment)
{
    TEST_CASE(Clip_GivenIntersectingFrustumAndSegment_ReturnsTrueAndClipsSegmentAgainstFrustum)
    {
        // The pyramid |x| <= -z, |y| <= -z.
        const double s = 0.7071067811865475;
        // The normals point outward and s, 1 / sqrt(2), makes them unit length. Plane 0 keeps s *
        // (y + z) <= 0, that is y <= -z.
        Frustum<double, 4> frustum;
        frustum.set_plane(0, Vector4d(0.0, s, s, 0.0));
        frustum.set_plane(1, Vector4d(0.0, -s, s, 0.0));
        frustum.set_plane(2, Vector4d(-s, 0.0, s, 0.0));
        frustum.set_plane(3, Vector4d(s, 0.0, s, 0.0));

        // At z = -1 the pyramid spans x from -1 to 1, so planes 2 and 3 each cut one end.
        Vector3d a(-3.0, 0.0, -1.0);
        Vector3d b(3.0, 0.0, -1.0);
        const bool inside = clip(frustum, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-1.0, 0.0, -1.0), a);
        EXPECT_FEQ(Vector3d(1.0, 0.0, -1.0), b);
    }
}
