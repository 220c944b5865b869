/*
 * Checks the ray against box tests in their forms: a plain hit test, one that returns the
 * distance, one that clips the interval of the ray, and one that also returns the entry normal.
 * Each case builds a ray, derives a RayInfo3d from it and passes both, so the two must describe
 * the same ray. A hit means that the ray interval overlaps the stretch of the ray inside the box,
 * where touching the exit with the start of the interval counts and touching the entry with its
 * end does not. On a miss, the outputs and the ray must stay as they were.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/intersection/rayaabb.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_RayAABB)
{
    // Largest finite double, which leaves the far end of the ray practically unlimited while still
    // allowing an exact comparison after a failed clip.
    const double Max = std::numeric_limits<double>::max();

    // Rays starting 2 units from the center along an axis enter this box at distance 1 and leave
    // it at distance 3. The interval cases below rest on these two numbers.
    const AABB3d Box(Vector3d(-1.0), Vector3d(1.0));

    // The rays of the "Embedded" cases lie along an edge of this box.
    const AABB3d UnitBox(Vector3d(0.0), Vector3d(1.0));

    TEST_CASE(Intersect_GivenRayNotPiercingTheAABB_ReturnsFalse)
    {
        // The ray runs parallel to z at x = 2, outside the x range of the box over its whole
        // length. With a zero x direction there is no crossing with the x planes, so the origin
        // alone has to rule out the hit.
        const Ray3d ray(Vector3d(2.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_FALSE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingPosXFaceInTheMiddle_ReturnsTrue)
    {
        // The direction is negative along x, so the ray enters through the maximum plane, x = 1,
        // and leaves through the minimum one. The y and z directions are zero with the origin
        // between the planes, so these axes must not restrict the interval.
        const Ray3d ray(Vector3d(2.0, 0.0, 0.0), Vector3d(-1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingNegXFaceInTheMiddle_ReturnsTrue)
    {
        // With a positive direction the roles of the two x planes are swapped: the entry is at x =
        // -1. The y and z cases below repeat the pair, so that each axis is tried with both signs.
        const Ray3d ray(Vector3d(-2.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingPosYFaceInTheMiddle_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(0.0, 2.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingNegYFaceInTheMiddle_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(0.0, -2.0, 0.0), Vector3d(0.0, 1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingPosZFaceInTheMiddle_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayPiercingNegZFaceInTheMiddle_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(0.0, 0.0, -2.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosXFace_ReturnsTrue)
    {
        // The ray follows the edge x = 1, y = 0 of the box. Both of those direction components are
        // zero and the origin lies on a bounding plane in both axes, where a slab test that
        // multiplies by the reciprocal direction gets 0 * infinity, which is NaN. The boundary
        // must still count as inside.
        const Ray3d ray(Vector3d(1.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegXFace_ReturnsTrue)
    {
        // Follows the edge x = 0, y = 0, which puts the origin on the minimum plane of both axes
        // instead of one maximum and one minimum.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosYFace_ReturnsTrue)
    {
        // Now the ray runs along x, on the edge y = 1, z = 0, so the degenerate axes are y and z.
        const Ray3d ray(Vector3d(2.0, 1.0, 0.0), Vector3d(-1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegYFace_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(2.0, 0.0, 0.0), Vector3d(-1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosZFace_ReturnsTrue)
    {
        // Runs along y on the edge z = 1, x = 0, which completes the three choices of the axis
        // that is not degenerate.
        const Ray3d ray(Vector3d(0.0, 2.0, 1.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegZFace_ReturnsTrue)
    {
        const Ray3d ray(Vector3d(0.0, 2.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, UnitBox);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayWithTMinEqualToHitDistance_ReturnsTrue)
    {
        // The hit distance meant here is that of the exit, 3. The interval [3, 10] shares just the
        // point z = -1 with the box, and this counts as a hit.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.0, 10.0);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_TRUE(hit);
    }

    TEST_CASE(Intersect_GivenRayWithTMaxEqualToHitDistance_ReturnsFalse)
    {
        // Here the hit distance is that of the entry, 1. The end of the interval is exclusive, so
        // a ray that stops exactly on the face z = 1 misses, unlike one that starts exactly on the
        // exit face.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_FALSE(hit);
    }

    TEST_CASE(Intersect_GivenRayWithTMinLargerThanHitDistance_ReturnsFalse)
    {
        // Starts at distance 3.1, past the exit at 3, so the box is entirely behind the start of
        // the interval.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.1, 10.0);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_FALSE(hit);
    }

    TEST_CASE(Intersect_GivenRayWithTMaxSmallerThanHitDistance_ReturnsFalse)
    {
        // Stops at distance 0.9, short of the entry at 1.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 0.9);
        const RayInfo3d ray_info(ray);

        const bool hit = intersect(ray, ray_info, Box);

        EXPECT_FALSE(hit);
    }

    TEST_CASE(Intersect_GivenRayNotPiercingTheAABB_ReturnsFalseAndLeavesDistanceUnchanged)
    {
        const Ray3d ray(Vector3d(2.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        // A marker that differs from the distances these rays can give. Comparing it exactly
        // afterwards shows that a miss writes nothing, not even an intermediate value.
        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, Box, distance);

        EXPECT_FALSE(hit);
        EXPECT_EQ(42.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosXFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(1.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        // The marker differs from the expected distance, so the check below passes only if a hit
        // writes the result. The ray goes from z = 2 to the face z = 1.
        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegXFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosYFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(2.0, 1.0, 0.0), Vector3d(-1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        // The same degenerate edge as in the plain form, where a NaN could reach the distance even
        // if the hit were reported correctly. From x = 2 to x = 1 the distance is 1.
        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegYFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(2.0, 0.0, 0.0), Vector3d(-1.0, 0.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInPosZFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(0.0, 2.0, 1.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayEmbeddedInNegZFace_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(0.0, 2.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, UnitBox, distance);

        EXPECT_TRUE(hit);
        EXPECT_FEQ(1.0, distance);
    }

    TEST_CASE(Intersect_GivenRayWithTMinEqualToHitDistance_ReturnsTrueAndDistanceToHit)
    {
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.0, 10.0);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, Box, distance);

        EXPECT_TRUE(hit);
        // The distance is the start of the overlap, not the geometric entry: the larger of the
        // entry, 1, and m_tmin, 3.
        EXPECT_FEQ(3.0, distance);
    }

    TEST_CASE(Intersect_GivenRayWithTMaxEqualToHitDistance_ReturnsFalseAndLeavesDistanceUnchanged)
    {
        // Although the entry distance, 1, is well defined, it must not be stored, because the
        // exclusive end of the interval makes this a miss.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, Box, distance);

        EXPECT_FALSE(hit);
        EXPECT_EQ(42.0, distance);
    }

    TEST_CASE(Intersect_GivenRayWithTMinLargerThanHitDistance_ReturnsFalseAndLeavesDistanceUnchanged)
    {
        // The overlap would start at 3.1 and end at 3, which is empty, so the marker must survive.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.1, 10.0);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, Box, distance);

        EXPECT_FALSE(hit);
        EXPECT_EQ(42.0, distance);
    }

    TEST_CASE(Intersect_GivenRayWithTMaxSmallerThanHitDistance_ReturnsFalseAndLeavesDistanceUnchanged)
    {
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 0.9);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        const bool hit = intersect(ray, ray_info, Box, distance);

        EXPECT_FALSE(hit);
        EXPECT_EQ(42.0, distance);
    }

    TEST_CASE(Clip_GivenRayNotPiercingTheAABB_ReturnsFalseAndLeavesTMinAndTMaxUnchanged)
    {
        // Unlike in the intersect() cases the ray is not const, since clip() writes its result
        // into m_tmin and m_tmax.
        Ray3d ray(Vector3d(2.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_FALSE(hit);
        EXPECT_EQ(0.0, ray.m_tmin);
        EXPECT_EQ(Max, ray.m_tmax);
    }

    TEST_CASE(Clip_GivenRayPiercingPosZFaceInTheMiddle_ReturnsTrueAndUpdatesTMinAndTMax)
    {
        Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, Max);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_TRUE(hit);
        // The interval [0, Max] shrinks to the stretch inside the box: entry at z = 1, distance 1,
        // and exit at z = -1, distance 3.
        EXPECT_FEQ(1.0, ray.m_tmin);
        EXPECT_FEQ(3.0, ray.m_tmax);
    }

    TEST_CASE(Clip_GivenRayWithTMinEqualToHitDistance_ReturnsTrueAndUpdatesTMinAndTMax)
    {
        Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.0, 10.0);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_TRUE(hit);
        // The interval [3, 10] collapses to the single distance 3: the start is already past the
        // entry and stays, and the end is pulled back to the exit. An empty length is still a
        // success.
        EXPECT_EQ(3.0, ray.m_tmin);
        EXPECT_EQ(3.0, ray.m_tmax);
    }

    TEST_CASE(Clip_GivenRayWithTMaxEqualToHitDistance_ReturnsFalseAndLeavesTMinAndTMaxUnchanged)
    {
        Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_FALSE(hit);
        // Both bounds are checked because a clip that fails must not leave one of them updated:
        // here the entry distance, 1, could replace 0 before the miss is known.
        EXPECT_EQ(0.0, ray.m_tmin);
        EXPECT_EQ(1.0, ray.m_tmax);
    }

    TEST_CASE(Clip_GivenRayWithTMinLargerThanHitDistance_ReturnsFalseAndLeavesTMinAndTMaxUnchanged)
    {
        Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 3.1, 10.0);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_FALSE(hit);
        // The exit distance, 3, is below m_tmin. Storing it in m_tmax before rejecting the ray
        // would leave an inverted interval.
        EXPECT_EQ(3.1, ray.m_tmin);
        EXPECT_EQ(10.0, ray.m_tmax);
    }

    TEST_CASE(Clip_GivenRayWithTMaxSmallerThanHitDistance_ReturnsFalseAndLeavesTMinAndTMaxUnchanged)
    {
        Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 0.9);
        const RayInfo3d ray_info(ray);

        const bool hit = clip(ray, ray_info, Box);

        EXPECT_FALSE(hit);
        EXPECT_EQ(0.0, ray.m_tmin);
        // The entry distance, 1, is beyond m_tmax, so neither bound may move.
        EXPECT_EQ(0.9, ray.m_tmax);
    }
}

// The form that also gives the entry normal.
TEST_SUITE(Foundation_Math_Intersection_RayAABB_Normal)
{
    const AABB3d Box(Vector3d(-1.0), Vector3d(1.0));

    TEST_CASE(Intersect_GivenRayEnteringEachFace_ReturnsOutwardNormalOfThatFace)
    {
        // One origin in front of each face. The small unequal offsets on the other two axes keep
        // the rays oblique and away from edges and corners, so a single face is the entry.
        const Vector3d Origins[] =
        {
            Vector3d(2.0, 0.1, 0.2), Vector3d(-2.0, 0.1, 0.2),
            Vector3d(0.1, 2.0, 0.2), Vector3d(0.1, -2.0, 0.2),
            Vector3d(0.1, 0.2, 2.0), Vector3d(0.1, 0.2, -2.0)
        };

        for (const Vector3d& origin : Origins)
        {
            // The rays aim at the center of the box with a direction that is not normalized, so
            // distances are in multiples of the length of the direction.
            const Ray3d ray(origin, -origin);
            const RayInfo3d ray_info(ray);

            double distance = 0.0;
            Vector3d normal(0.0);
            ASSERT_TRUE(intersect(ray, ray_info, Box, distance, normal));

            Vector3d expected(0.0);
            // The component of magnitude 2 identifies the face in front of the origin, and its
            // sign gives the outward side. For (-2.0, 0.1, 0.2) the axis is 0 and the expected
            // normal is (-1, 0, 0).
            const std::size_t axis = max_abs_index(origin);
            expected[axis] = origin[axis] > 0.0 ? 1.0 : -1.0;

            EXPECT_EQ(expected, normal);
            // Going from 2 to 1 along the main axis covers half of the vector to the center, hence
            // 0.5 for all six rays.
            EXPECT_FEQ(0.5, distance);
        }
    }

    TEST_CASE(Intersect_GivenMiss_LeavesDistanceAndNormalUnchanged)
    {
        // The ray ends exactly on the face z = 1, which the exclusive end of the interval turns
        // into a miss even though a face and a normal could be determined.
        const Ray3d ray(Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0);
        const RayInfo3d ray_info(ray);

        double distance = 42.0;
        // Not a unit vector, so it cannot be mistaken for a face normal written by the call.
        Vector3d normal(7.0);

        EXPECT_FALSE(intersect(ray, ray_info, Box, distance, normal));
        EXPECT_EQ(42.0, distance);
        EXPECT_EQ(Vector3d(7.0), normal);
    }
}
