/*
 * Checks the clipping of a segment against a plane, which keeps the part in the negative half
 * space, the side the normal points away from. The return value tells whether a part remains, and
 * the end points are modified in place. The cases cover segments kept whole, rejected whole and
 * cut, with the end points in both orders, since the result must not depend on the direction of
 * the segment. Ends that should stay put are compared exactly, and computed ones with a tolerance.
 */
#include "foundation/math/intersection/planesegment.h"
#include "foundation/math/plane.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_PlaneSegment)
{
    // The first argument is the normal and the second a point on the plane, so these are the
    // planes x = 0 and x = 1.
    const Planed PlaneAtOrigin(Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 0.0, 0.0));
    const Planed PlaneWithNonZeroOrigin(Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0));

    TEST_CASE(Clip_GivenSegmentParallelToPlaneInsideNegativeHalfSpace_ReturnsTrueAndLeavesSegmentUnchanged)
    {
        // The direction is perpendicular to the normal, so there is no crossing point to compute.
        // The side must be decided from the end points, both at signed distance -1.
        Vector3d a(-1.0, 0.0, 1.0), b(-1.0, 0.0, -1.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 1.0), a);
        EXPECT_EQ(Vector3d(-1.0, 0.0, -1.0), b);
    }

    TEST_CASE(Clip_GivenSegmentParallelToPlaneInsidePositiveHalfSpace_ReturnsFalseAndLeavesSegmentUnchanged)
    {
        // Mirror of the previous case at signed distance 1: nothing is kept, yet the end points
        // must come back as they were.
        Vector3d a(1.0, 0.0, 1.0), b(1.0, 0.0, -1.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_FALSE(inside);
        EXPECT_EQ(Vector3d(1.0, 0.0, 1.0), a);
        EXPECT_EQ(Vector3d(1.0, 0.0, -1.0), b);
    }

    TEST_CASE(Clip_GivenSegmentFullyInsideNegativeHalfSpaceTowardPlane_ReturnsTrueAndLeavesSegmentUnchanged)
    {
        Vector3d a(-2.0, 0.0, 0.0), b(-1.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-2.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentFullyInsideNegativeHalfSpaceAwayFromPlane_ReturnsTrueAndLeavesSegmentUnchanged)
    {
        Vector3d a(-1.0, 0.0, 0.0), b(-2.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(-2.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentFullyInsidePositiveHalfSpaceTowardPlane_ReturnsFalseAndLeavesSegmentUnchanged)
    {
        // Heading for the plane is not enough: the segment stops at x = 1, before reaching x = 0,
        // and is rejected.
        Vector3d a(2.0, 0.0, 0.0), b(1.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_FALSE(inside);
        EXPECT_EQ(Vector3d(2.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentFullyInsidePositiveHalfSpaceAwayFromPlane_ReturnsFalseAndLeavesSegmentUnchanged)
    {
        Vector3d a(1.0, 0.0, 0.0), b(2.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_FALSE(inside);
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(2.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenPlaneWithNonZeroOriginAndSegmentFullyInsideNegativeHalfSpace_ReturnsTrueAndLeavesSegmentUnchanged)
    {
        // The end b lies exactly on the plane x = 1. A signed distance of zero on the kept side
        // needs no cut, so b must stay exact.
        Vector3d a(-2.0, 0.0, 0.0), b(1.0, 0.0, 0.0);
        const bool inside = clip(PlaneWithNonZeroOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-2.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentStraddlingPlane1_ReturnsTrueAndClipsSegmentAgainstPlane)
    {
        // The end b is on the positive side and moves to the crossing at x = 0, while a must not
        // be recomputed.
        Vector3d a(-1.0, 0.0, 0.0), b(1.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), a);
        EXPECT_FEQ(Vector3d(0.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentStraddlingPlane2_ReturnsTrueAndClipsSegmentAgainstPlane)
    {
        // Same segment with its ends swapped: now a is the end that moves.
        Vector3d a(1.0, 0.0, 0.0), b(-1.0, 0.0, 0.0);
        const bool inside = clip(PlaneAtOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_FEQ(Vector3d(0.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentStraddlingPlaneWithNonZeroOrigin1_ReturnsTrueAndClipsSegmentAgainstPlane)
    {
        // Signed distances are -2 and 1, so the crossing is at 2/3 of the segment: -1 + 3 * 2/3 =
        // 1.
        Vector3d a(-1.0, 0.0, 0.0), b(2.0, 0.0, 0.0);
        const bool inside = clip(PlaneWithNonZeroOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), a);
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), b);
    }

    TEST_CASE(Clip_GivenSegmentStraddlingPlaneWithNonZeroOrigin2_ReturnsTrueAndClipsSegmentAgainstPlane)
    {
        // From a, the crossing is at 1/3 of the segment: 2 - 3 * 1/3 = 1.
        Vector3d a(2.0, 0.0, 0.0), b(-1.0, 0.0, 0.0);
        const bool inside = clip(PlaneWithNonZeroOrigin, a, b);

        EXPECT_TRUE(inside);
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), a);
        EXPECT_EQ(Vector3d(-1.0, 0.0, 0.0), b);
    }
}
