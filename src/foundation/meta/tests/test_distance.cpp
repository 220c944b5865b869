/*
 * Checks that square_distance yields zero for a point in or on an axis-aligned box, and otherwise
 * adds up the squared gap along each axis.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/distance.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Distance)
{
    const AABB3d Box(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));

    TEST_CASE(SquareDistance_PointIsInsideTheBoundingBox_ReturnsZero)
    {
        EXPECT_EQ(0.0, square_distance(Vector3d(2.0, 3.0, 4.0), Box));
        // This corner touches three faces at once, so the boundary counts as inside.
        EXPECT_EQ(0.0, square_distance(Vector3d(4.0, 2.0, 6.0), Box));
    }

    TEST_CASE(SquareDistance_PointIsToTheLeftOfTheBoundingBox_ReturnsSquareDistance)
    {
        EXPECT_FEQ(4.0, square_distance(Vector3d(-1.0, 3.0, 4.0), Box));
        EXPECT_FEQ(4.0 + 1.0, square_distance(Vector3d(-1.0, 1.0, 4.0), Box));
    }

    TEST_CASE(SquareDistance_PointIsToTheRightOfTheBoundingBox_ReturnsSquareDistance)
    {
        EXPECT_FEQ(9.0, square_distance(Vector3d(2.0, 3.0, 9.0), Box));
        // The gaps are 0.5 in x and 3 in z.
        EXPECT_FEQ(9.0 + 0.25, square_distance(Vector3d(4.5, 3.0, 9.0), Box));
    }
}
