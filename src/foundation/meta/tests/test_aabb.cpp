/*
 * Checks axis-aligned boxes against values worked out by hand, first with floating-point and then
 * with integer coordinates. Both suites rest on the same rules: bounds are inclusive, a box with
 * equal min and max is still valid, and a box whose min exceeds its max is invalid. The tests
 * share a few constant boxes, and a test that changes a box works on its own copy.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/fp.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <limits>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Math_AABB)
{
    // A cube of side 3 with six different bounds, so that a mixed-up axis or a swap of min and max
    // shows in the result.
    const AABB3d Reference(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));
    const AABB3d UnitBox(Vector3d(0.0), Vector3d(1.0));

    TEST_CASE(ConstructWithMinMax)
    {
        const AABB3d bbox(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));

        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), bbox.min);
        EXPECT_EQ(Vector3d(4.0, 5.0, 6.0), bbox.max);
    }

    TEST_CASE(ConstructByTypeConversion)
    {
        const AABB3f bboxf(AABB3d(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0)));

        EXPECT_FEQ(Vector3f(1.0f, 2.0f, 3.0f), bboxf.min);
        EXPECT_FEQ(Vector3f(4.0f, 5.0f, 6.0f), bboxf.max);
    }

    TEST_CASE(ConstructFromImathBox)
    {
        const Imath::Box2d source(Imath::V2d(1.0, 2.0), Imath::V2d(3.0, 4.0));
        const AABB2d copy(source);

        EXPECT_EQ(Vector2d(1.0, 2.0), copy.min);
        EXPECT_EQ(Vector2d(3.0, 4.0), copy.max);
    }

    TEST_CASE(ConvertToImathBox)
    {
        const Imath::Box2d copy = AABB2d(Vector2d(1.0, 2.0), Vector2d(3.0, 4.0));

        EXPECT_EQ(Imath::V2d(1.0, 2.0), copy.min);
        EXPECT_EQ(Imath::V2d(3.0, 4.0), copy.max);
    }

    TEST_CASE(ConstructInvalidAABB)
    {
        const double Max = std::numeric_limits<double>::max();
        // The largest value as min and the lowest as max: min exceeds max along each axis.
        const AABB3d bbox(Vector3d(Max), Vector3d(-Max));

        EXPECT_FALSE(bbox.is_valid());
    }

    TEST_CASE(TestArraySubscripting)
    {
        const AABB3d bbox = Reference;

        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), bbox[0]);
        EXPECT_EQ(Vector3d(4.0, 5.0, 6.0), bbox[1]);
    }

    TEST_CASE(TestInvalidateOnFloatingPointAABB)
    {
        AABB3d bbox = Reference;
        bbox.invalidate();

        EXPECT_FALSE(bbox.is_valid());
    }

    TEST_CASE(VerifyThatRank0AABBOverlapsWithItself)
    {
        // All three extents are zero. The box still overlaps itself, because a shared boundary
        // point is enough.
        const AABB3d bbox(Vector3d(1.0), Vector3d(1.0));

        EXPECT_TRUE(AABB3d::overlap(bbox, bbox));
    }

    TEST_CASE(VerifyThatRank3AABBOverlapsWithItself)
    {
        EXPECT_TRUE(AABB3d::overlap(Reference, Reference));
    }

    TEST_CASE(TestOverlapWithOverlappingRank3AABB)
    {
        const AABB3d other(Vector3d(3.0, 4.0, 5.0), Vector3d(7.0, 8.0, 9.0));

        EXPECT_TRUE(AABB3d::overlap(Reference, other));
        EXPECT_TRUE(AABB3d::overlap(other, Reference));
    }

    TEST_CASE(TestOverlapWithNonOverlappingRank3AABB)
    {
        // The boxes have the same x and y ranges and are apart only in z, where one ends at 6 and
        // the other starts at 6.5. A gap along a single axis rules out an overlap.
        const AABB3d other(Vector3d(1.0, 2.0, 6.5), Vector3d(4.0, 5.0, 9.0));

        EXPECT_FALSE(AABB3d::overlap(Reference, other));
        EXPECT_FALSE(AABB3d::overlap(other, Reference));
    }

    // The ratio is the volume of the intersection divided by that of the smaller box, which makes
    // it symmetric. UnitBox and shifted share 0.5 of a volume of 1. For large, the shared volume
    // is 1 and the smaller box has volume 1, giving 1; dividing by the larger volume of 8 would
    // give 0.125.
    TEST_CASE(TestOverlapRatio)
    {
        const AABB3d shifted(Vector3d(0.5, 0.0, 0.0), Vector3d(1.5, 1.0, 1.0));
        const AABB3d disjoint(Vector3d(2.0), Vector3d(3.0));
        const AABB3d large(Vector3d(0.0), Vector3d(2.0));
        const AABB3d touching(Vector3d(1.0, 0.0, 0.0), Vector3d(2.0, 1.0, 1.0));
        const AABB3d point(Vector3d(0.5), Vector3d(0.5));

        EXPECT_FEQ(1.0, AABB3d::overlap_ratio(UnitBox, UnitBox));
        EXPECT_FEQ(0.5, AABB3d::overlap_ratio(UnitBox, shifted));
        EXPECT_FEQ(0.5, AABB3d::overlap_ratio(shifted, UnitBox));
        EXPECT_EQ(0.0, AABB3d::overlap_ratio(UnitBox, disjoint));
        EXPECT_FEQ(1.0, AABB3d::overlap_ratio(large, UnitBox));
        EXPECT_FEQ(1.0, AABB3d::overlap_ratio(UnitBox, large));
        // Touching boxes do intersect, but in a face without volume, so the ratio is 0.
        EXPECT_EQ(0.0, AABB3d::overlap_ratio(UnitBox, touching));
        // A point has no volume to divide by. Inside the other box it counts as fully covered,
        // giving 1 instead of the undefined 0 / 0.
        EXPECT_FEQ(1.0, AABB3d::overlap_ratio(point, UnitBox));
    }

    // The ratio is the largest extent over the smallest, whichever axes they lie on: extents 1, 4,
    // 2 give 4 / 1 = 4. A flat box has a smallest extent of 0 and yields positive infinity.
    TEST_CASE(TestExtentRatio)
    {
        EXPECT_FEQ(1.0, UnitBox.extent_ratio());
        EXPECT_FEQ(2.0, AABB3d(Vector3d(0.0), Vector3d(2.0, 1.0, 1.0)).extent_ratio());
        EXPECT_FEQ(4.0, AABB3d(Vector3d(0.0), Vector3d(1.0, 4.0, 2.0)).extent_ratio());
        EXPECT_FEQ(2.0, AABB3d(Vector3d(0.0), Vector3d(1.0, 1.0, 0.5)).extent_ratio());
        EXPECT_FEQ(1.0, AABB3d(Vector3d(-1.0), Vector3d(1.0)).extent_ratio());
        EXPECT_FEQ(3.0, AABB3d(Vector3d(0.0), Vector3d(3.0, 1.5, 1.0)).extent_ratio());
        EXPECT_EQ(FP<double>::pos_inf(), AABB3d(Vector3d(0.0), Vector3d(1.0, 1.0, 0.0)).extent_ratio());
    }

    TEST_CASE(TestInsertPointIntoInvalidAABB)
    {
        // An invalid box acts as the empty one: the first point inserted becomes both corners,
        // with no trace of the earlier bounds. Building a box from a set of points relies on this.
        AABB3d bbox = AABB3d::invalid();
        bbox.insert(Vector3d(1.0, 2.0, 3.0));

        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), bbox.min);
        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), bbox.max);
    }

    TEST_CASE(TestInsertPointIntoValidAABB)
    {
        AABB3d bbox = Reference;
        // Each axis is handled alone: x = -1 lowers min and leaves max at 4, while 50 and 60 raise
        // max and leave min at 2 and 3.
        bbox.insert(Vector3d(-1.0, 50.0, 60.0));

        EXPECT_EQ(Vector3d(-1.0, 2.0, 3.0), bbox.min);
        EXPECT_EQ(Vector3d(4.0, 50.0, 60.0), bbox.max);
    }

    TEST_CASE(TestInsertAABBIntoInvalidAABB)
    {
        AABB3d bbox = AABB3d::invalid();
        bbox.insert(Reference);

        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), bbox.min);
        EXPECT_EQ(Vector3d(4.0, 5.0, 6.0), bbox.max);
    }

    TEST_CASE(TestInsertAABBIntoValidAABB)
    {
        AABB3d bbox = Reference;
        // The inserted box lies partly outside on each axis: it raises max in x, lowers min in y
        // and does both in z.
        bbox.insert(AABB3d(Vector3d(5.0, 0.0, 2.0), Vector3d(8.0, 1.0, 9.0)));

        EXPECT_EQ(Vector3d(1.0, 0.0, 2.0), bbox.min);
        EXPECT_EQ(Vector3d(8.0, 5.0, 9.0), bbox.max);
    }

    TEST_CASE(TestGrow)
    {
        AABB3d bbox(Vector3d(0.0, 3.0, 4.5), Vector3d(5.0, 4.0, 4.5));
        // The amount is applied on both sides, so an extent grows by twice as much. The flat z
        // range at 4.5 becomes 4 to 5.
        bbox.grow(Vector3d(1.0, 1.0, 0.5));

        EXPECT_FEQ(Vector3d(-1.0, 2.0, 4.0), bbox.min);
        EXPECT_FEQ(Vector3d(6.0, 5.0, 5.0), bbox.max);
    }

    TEST_CASE(TestRobustGrow)
    {
        AABB3d bbox = Reference;
        bbox.robust_grow(1.0);

        EXPECT_LT(Reference.min[0], bbox.min[0]);
        EXPECT_LT(Reference.min[1], bbox.min[1]);
        EXPECT_LT(Reference.min[2], bbox.min[2]);
        EXPECT_GT(Reference.max[0], bbox.max[0]);
        EXPECT_GT(Reference.max[1], bbox.max[1]);
        EXPECT_GT(Reference.max[2], bbox.max[2]);
    }

    TEST_CASE(TestIsValid)
    {
        EXPECT_TRUE(Reference.is_valid());
        EXPECT_FALSE(AABB3d::invalid().is_valid());
    }

    // The rank is the number of axes with a non-zero extent. Here only y has one, from 1 to 3; in
    // the next test x and z do.
    TEST_CASE(TestRank1)
    {
        EXPECT_EQ(1u, AABB3d(Vector3d(1.0), Vector3d(1.0, 3.0, 1.0)).rank());
    }

    TEST_CASE(TestRank2)
    {
        EXPECT_EQ(2u, AABB3d(Vector3d(1.0), Vector3d(2.0, 1.0, 3.0)).rank());
    }

    TEST_CASE(TestCenter)
    {
        const AABB3d bbox(Vector3d(1.0, 2.0, 3.0), Vector3d(5.0, 6.0, 7.0));

        EXPECT_FEQ(Vector3d(3.0, 4.0, 5.0), bbox.center());
    }

    TEST_CASE(TestExtent)
    {
        const AABB3d bbox(Vector3d(1.0, 2.0, 3.0), Vector3d(6.0, 9.0, 12.0));

        EXPECT_FEQ(Vector3d(5.0, 7.0, 9.0), bbox.extent());
    }

    // Chosen for its whole-number diagonal: sqrt(1 + 4 + 4) = 3. The diameter is that diagonal and
    // the radius half of it, so the squares are 9 and 2.25.
    const AABB3d Box122(Vector3d(0.0), Vector3d(1.0, 2.0, 2.0));

    TEST_CASE(TestDiameter)
    {
        EXPECT_FEQ(3.0, Box122.diameter());
    }

    TEST_CASE(TestSquareDiameter)
    {
        EXPECT_FEQ(9.0, Box122.square_diameter());
    }

    TEST_CASE(TestRadius)
    {
        EXPECT_FEQ(1.5, Box122.radius());
    }

    TEST_CASE(TestSquareRadius)
    {
        EXPECT_FEQ(2.25, Box122.square_radius());
    }

    TEST_CASE(TestVolume)
    {
        EXPECT_FEQ(4.0, Box122.volume());
    }

    TEST_CASE(TestHalfSurfaceArea)
    {
        // One face of each orientation: 1 * 2 + 1 * 2 + 2 * 2 = 8. The full surface area is twice
        // that.
        EXPECT_FEQ(8.0, Box122.half_surface_area());
    }

    TEST_CASE(TestSurfaceArea)
    {
        EXPECT_FEQ(16.0, Box122.surface_area());
    }

    TEST_CASE(TestGetCornerCount)
    {
        EXPECT_EQ(8u, Reference.get_corner_count());
    }

    // Bit 0 of the index selects max over min in x, bit 1 in y and bit 2 in z. Corner 5 is binary
    // 101: max x, min y, max z, hence (4, 2, 6).
    TEST_CASE(TestComputeCorner)
    {
        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), Reference.compute_corner(0));
        EXPECT_EQ(Vector3d(4.0, 2.0, 3.0), Reference.compute_corner(1));
        EXPECT_EQ(Vector3d(1.0, 5.0, 3.0), Reference.compute_corner(2));
        EXPECT_EQ(Vector3d(4.0, 5.0, 3.0), Reference.compute_corner(3));
        EXPECT_EQ(Vector3d(1.0, 2.0, 6.0), Reference.compute_corner(4));
        EXPECT_EQ(Vector3d(4.0, 2.0, 6.0), Reference.compute_corner(5));
        EXPECT_EQ(Vector3d(1.0, 5.0, 6.0), Reference.compute_corner(6));
        EXPECT_EQ(Vector3d(4.0, 5.0, 6.0), Reference.compute_corner(7));
    }

    TEST_CASE(TestContainsOnRank0AABB)
    {
        const AABB3d bbox(Vector3d(1.0, 2.0, 3.0), Vector3d(1.0, 2.0, 3.0));

        EXPECT_TRUE(bbox.contains(Vector3d(1.0, 2.0, 3.0)));
        EXPECT_FALSE(bbox.contains(Vector3d(1.0, 2.0, 3.5)));
    }

    TEST_CASE(TestContainsOnRank3AABB)
    {
        // The point lies on the face x = 4, which belongs to the box.
        EXPECT_TRUE(Reference.contains(Vector3d(4.0, 3.0, 5.0)));
        EXPECT_FALSE(Reference.contains(Vector3d(0.5, 3.0, 5.0)));
    }

    TEST_CASE(TestEquality)
    {
        EXPECT_TRUE(Reference == AABB3d(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0)));
        // The boxes differ in a single component of max, which is enough to make them unequal; the
        // next test does the same with min.
        EXPECT_FALSE(Reference == AABB3d(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 7.0)));
    }

    TEST_CASE(TestInequality)
    {
        EXPECT_FALSE(Reference != AABB3d(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0)));
        EXPECT_TRUE(Reference != AABB3d(Vector3d(0.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0)));
    }
}

// Integer boxes keep the inclusive bounds, yet extent and volume are still computed from max - min
// and do not count the integer points covered.
TEST_SUITE(Foundation_Math_IntegralAABB)
{
    TEST_CASE(TestIntersectOnClearlyDisjointIntegralAABB)
    {
        const AABB2i a(Vector2i(0, 0), Vector2i(5, 5));
        const AABB2i b(Vector2i(10, 10), Vector2i(15, 15));

        // Taking the larger min and the smaller max gives (10, 10) and (5, 5), an inverted box.
        // Callers recognize an empty intersection by is_valid().
        EXPECT_FALSE(AABB2i::intersect(a, b).is_valid());
    }

    TEST_CASE(TestIntersectOnAABBTouchingOnABorder)
    {
        const AABB2i a(Vector2i(0, 0), Vector2i(5, 5));
        const AABB2i b(Vector2i(5, 0), Vector2i(10, 5));

        // The shared border x = 5 comes back as a valid box of zero width, unlike the invalid
        // result for disjoint boxes.
        EXPECT_EQ(AABB2i(Vector2i(5, 0), Vector2i(5, 5)), AABB2i::intersect(a, b));
    }

    TEST_CASE(TestInvalidateOnUnsignedIntegerAABB)
    {
        AABB2u bbox(Vector2u(0, 0), Vector2u(10, 10));
        // An unsigned type has no negative values, so the inverted state has to fit into its
        // non-negative range.
        bbox.invalidate();

        EXPECT_FALSE(bbox.is_valid());
    }

    TEST_CASE(TestOverlapOnIntegralAABB)
    {
        const AABB2i a(Vector2i(0, 0), Vector2i(5, 5));

        // Sharing the single corner (5, 5) is an overlap. Starting at 6, right next to 5, is not.
        EXPECT_TRUE(AABB2i::overlap(a, AABB2i(Vector2i(5, 5), Vector2i(8, 8))));
        EXPECT_FALSE(AABB2i::overlap(a, AABB2i(Vector2i(6, 0), Vector2i(8, 5))));
    }

    TEST_CASE(TestExtentOnIntegralAABB)
    {
        const AABB3i bbox(Vector3i(1, 2, 3), Vector3i(4, 6, 8));

        // 4 - 1 = 3 in x, although the inclusive range 1 to 4 covers four integers.
        EXPECT_EQ(Vector3i(3, 4, 5), bbox.extent());
    }

    TEST_CASE(TestExtentOn1x1x1IntegralAABB)
    {
        const AABB3i bbox(Vector3i(0, 0, 0), Vector3i(1, 1, 1));

        EXPECT_EQ(Vector3i(1, 1, 1), bbox.extent());
        EXPECT_EQ(1, bbox.volume());
    }

    TEST_CASE(TestVolumeOnIntegralAABB)
    {
        const AABB3i bbox(Vector3i(0, 0, 0), Vector3i(2, 3, 4));

        EXPECT_EQ(24, bbox.volume());
    }
}
