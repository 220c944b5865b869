#include "renderer/kernel/intersection/intersector.h"

#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/casts.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_IntersectorOffsets)
{
    // The plane z = 0 through the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0).
    TriangleMTSupportPlaned plane_z0(const double z = 0.0)
    {
        return TriangleMTSupportPlaned(
            TriangleMTd(Vector3d(0.0, 0.0, z), Vector3d(1.0, 0.0, z), Vector3d(0.0, 1.0, z)));
    }

    // x moved by that many units in the last place, away from zero for a positive count.
    double ulps_away(const double x, const std::int64_t count)
    {
        return binary_cast<double>(binary_cast<std::int64_t>(x) + count);
    }

    bool is_finite(const Vector3d& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    TEST_CASE(Refine_MovesPointAlongDirectionOntoThePlane)
    {
        const Vector3d on_plane(0.25, 0.5, 0.0);
        EXPECT_EQ(on_plane, Intersector::refine(plane_z0(), on_plane, Vector3d(0.3, 0.1, -1.0)));

        const Vector3d refined = Intersector::refine(plane_z0(), Vector3d(0.25, 0.5, 0.125), Vector3d(1.0, 0.0, -0.5));
        EXPECT_EQ(0.0, refined.z);
        EXPECT_FEQ(0.5, refined.x);
        EXPECT_EQ(0.5, refined.y);
    }

    TEST_CASE(FixedOffset_AtOrigin_MovesByTinyAmountAlongUnitNormal)
    {
        Vector3d front, back;
        Intersector::fixed_offset(Vector3d(0.0), Vector3d(0.0, 0.0, 2.0), front, back);

        EXPECT_EQ(Vector3d(0.0, 0.0, 1.0e-25), front);
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0e-25), back);
    }

    TEST_CASE(FixedOffset_MovesEachCoordinateEightUnitsInTheLastPlaceTowardsTheNormal)
    {
        const Vector3d p(1.0, -2.0, 3.0);

        Vector3d front, back;
        Intersector::fixed_offset(p, Vector3d(1.0, 1.0, -1.0), front, back);

        EXPECT_EQ(Vector3d(ulps_away(1.0, 8), ulps_away(-2.0, -8), ulps_away(3.0, -8)), front);
        EXPECT_EQ(Vector3d(ulps_away(1.0, -8), ulps_away(-2.0, 8), ulps_away(3.0, 8)), back);
    }

    TEST_CASE(AdaptiveOffset_StopsAsSoonAsThePointLeavesThePlane)
    {
        // A point of the plane z = 1: one move of 8 units leaves it. Every coordinate
        // moves, a zero component of the normal counting as positive (-0 as negative).
        Vector3d front, back;
        Intersector::adaptive_offset(plane_z0(1.0), Vector3d(0.25, 0.25, 1.0), Vector3d(0.0, 0.0, 5.0), front, back);

        EXPECT_EQ(Vector3d(ulps_away(0.25, 8), ulps_away(0.25, 8), ulps_away(1.0, 8)), front);
        EXPECT_EQ(Vector3d(ulps_away(0.25, -8), ulps_away(0.25, -8), ulps_away(1.0, -8)), back);
    }

    TEST_CASE(AdaptiveOffset_LeavesThePlaneOfFarTriangleWhereOneStepIsNotEnough)
    {
        // A plane tilted far from the origin: rounding of its evaluation needs more
        // than one push.
        const TriangleMTSupportPlaned plane(
            TriangleMTd(Vector3d(1.0e6, 0.0, 1.0e6), Vector3d(1.0e6 + 1.0, 0.0, 1.0e6 + 1.0e-3), Vector3d(1.0e6, 1.0, 1.0e6)));

        const Vector3d n = normalize(cross(plane.m_e0, plane.m_e1));
        const Vector3d p = plane.m_p0 + 0.3 * plane.m_e0 + 0.3 * plane.m_e1;

        Vector3d front, back;
        Intersector::adaptive_offset(plane, p, n, front, back);

        EXPECT_GT(0.0, dot(front - plane.m_p0, n));
        EXPECT_LT(0.0, dot(back - plane.m_p0, n));
    }

    TEST_CASE(AdaptiveOffset_GivenDegeneratePlane_StaysFinite)
    {
        // Nothing ever leaves a plane without area: every push is made, and none may
        // overflow, whatever the magnitude of the point.
        const TriangleMTSupportPlaned degenerate(TriangleMTd(Vector3d(1.0), Vector3d(1.0), Vector3d(1.0)));
        const double huge = 0.5 * std::numeric_limits<double>::max();
        const Vector3d points[] = { Vector3d(1.0, -1.0, 0.0), Vector3d(huge, -huge, 1.0e-300) };

        for (const Vector3d& p : points)
        {
            Vector3d front, back;
            Intersector::adaptive_offset(degenerate, p, Vector3d(1.0, 1.0, 1.0), front, back);

            EXPECT_TRUE(is_finite(front));
            EXPECT_TRUE(is_finite(back));
            EXPECT_GT(p.x, front.x);
            EXPECT_GT(p.y, front.y);
            EXPECT_LT(p.x, back.x);
            EXPECT_LT(p.y, back.y);
        }
    }
}
