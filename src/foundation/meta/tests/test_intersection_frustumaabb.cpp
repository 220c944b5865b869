/*
 * Checks the frustum against box test with one box beyond each side plane and one box inside. All
 * cases share the column built by make_frustum(), whose planes have outward normals, so that a
 * point is inside where dot(n, p) + d <= 0.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/frustum.h"
#include "foundation/math/intersection/frustumaabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_FrustumAABB)
{
    // The column |x| <= 1, |y| <= 1 along z.
    Frustum<double, 4> make_frustum()
    {
        // The four planes bound x and y alone, so the column has no limit along z.
        Frustum<double, 4> frustum;
        // For this plane the inside is y - 1 <= 0, that is y <= 1. The next three give y >= -1, x
        // >= -1 and x <= 1.
        frustum.set_plane(0, Vector4d(0.0, 1.0, 0.0, -1.0));
        frustum.set_plane(1, Vector4d(0.0, -1.0, 0.0, -1.0));
        frustum.set_plane(2, Vector4d(-1.0, 0.0, 0.0, -1.0));
        frustum.set_plane(3, Vector4d(1.0, 0.0, 0.0, -1.0));
        return frustum;
    }

    TEST_CASE(Intersect_GivenAABBFullyAboveFrustum_ReturnsFalse)
    {
        const Frustum<double, 4> frustum = make_frustum();
        // The lowest y of the box is 1.5, and 1.5 - 1 = 0.5 is positive, so even its nearest
        // corner is outside plane 0.
        const AABB3d aabb(Vector3d(-0.5, 1.5, -0.5), Vector3d(0.5, 2.5, 0.5));

        EXPECT_FALSE(intersect(frustum, aabb));
    }

    TEST_CASE(Intersect_GivenAABBFullyBelowFrustum_ReturnsFalse)
    {
        const Frustum<double, 4> frustum = make_frustum();
        const AABB3d aabb(Vector3d(-0.5, -2.5, -0.5), Vector3d(0.5, -1.5, 0.5));

        EXPECT_FALSE(intersect(frustum, aabb));
    }

    TEST_CASE(Intersect_GivenAABBFullyLeftOfFrustum_ReturnsFalse)
    {
        const Frustum<double, 4> frustum = make_frustum();
        // Plane 2 rejects this box: its largest x is -1.5, giving 1.5 - 1 = 0.5.
        const AABB3d aabb(Vector3d(-2.5, -0.5, -0.5), Vector3d(-1.5, 0.5, 0.5));

        EXPECT_FALSE(intersect(frustum, aabb));
    }

    TEST_CASE(Intersect_GivenAABBFullyRightOfFrustum_ReturnsFalse)
    {
        const Frustum<double, 4> frustum = make_frustum();
        const AABB3d aabb(Vector3d(1.5, -0.5, -0.5), Vector3d(2.5, 0.5, 0.5));

        EXPECT_FALSE(intersect(frustum, aabb));
    }

    TEST_CASE(Intersect_GivenAABBFullyInsideFrustum_ReturnsTrue)
    {
        const Frustum<double, 4> frustum = make_frustum();
        const AABB3d aabb(Vector3d(-0.5, -0.5, -0.5), Vector3d(0.5, 0.5, 0.5));

        EXPECT_TRUE(intersect(frustum, aabb));
    }
}
