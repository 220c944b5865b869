/*
 * Checks the clipping of triangles and boxes to a slab, the space between two planes perpendicular
 * to one axis. Fixed cases with results worked out by hand come first. A random test then compares
 * clip_triangle_to_slab with a slower reference that clips the triangle as a polygon, one plane
 * after the other, and takes the bounding box of what is left. Both this reference and the last
 * case use segment_plane_intersection.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_SlabClipping)
{
    // The triangle spans 0 to 4 in x, 0 to 2 in y and 0 to 3 in z; the expected boxes below follow
    // from these corners.
    const Vector3d V0(0.0, 0.0, 0.0), V1(4.0, 0.0, 1.0), V2(0.0, 2.0, 3.0);

    AABB3d box(const double x0, const double y0, const double z0, const double x1, const double y1, const double z1)
    {
        return AABB3d(Vector3d(x0, y0, z0), Vector3d(x1, y1, z1));
    }

    TEST_CASE(ClipTriangleToSlab_GivenSlabs_ReturnsTheBoxOfThePartWithinTheSlab)
    {
        // For the slab from 2 to 3 in x, edge V0-V1 is cut at (2, 0, 0.5) and (3, 0, 0.75), and
        // edge V1-V2 at (3, 0.5, 1.5) and (2, 1, 2). Their box runs from (2, 0, 0.5) to (3, 1, 2).
        // A slab may also have no thickness, as in the fourth row.
        const struct
        {
            std::size_t m_dimension;
            double      m_slab_min, m_slab_max;
            AABB3d      m_expected;
        } Cases[] =
        {
            // Slabs containing the triangle, at a vertex, across it.
            { 0, -1.0, 5.0, box(0.0, 0.0, 0.0, 4.0, 2.0, 3.0) },
            { 0, 4.0, 5.0, box(4.0, 0.0, 1.0, 4.0, 0.0, 1.0) },
            { 0, 2.0, 3.0, box(2.0, 0.0, 0.5, 3.0, 1.0, 2.0) },
            { 1, 1.0, 1.0, box(0.0, 1.0, 1.5, 2.0, 1.0, 2.0) },
            { 2, 1.0, 2.0, box(0.0, 0.0, 1.0, 4.0, 4.0 / 3.0, 2.0) },
        };

        for (const auto& c : Cases)
        {
            const AABB3d clipped = clip_triangle_to_slab(V0, V1, V2, c.m_dimension, c.m_slab_min, c.m_slab_max);
            EXPECT_FEQ(c.m_expected, clipped);
        }
    }

    TEST_CASE(ClipTriangleToSlab_GivenSlabMissingTheTriangle_ReturnsInvalidBox)
    {
        // The triangle ends at x = 4, short of 4.5; in the next check it starts at z = 0, above
        // -1.
        EXPECT_FALSE(clip_triangle_to_slab(V0, V1, V2, 0, 4.5, 5.0).is_valid());
        EXPECT_FALSE(clip_triangle_to_slab(V0, V1, V2, 2, -2.0, -1.0).is_valid());
    }

    TEST_CASE(ClipAABBToSlab_CutsTheBoxOnTheSlabAxisOnly)
    {
        const AABB3d Box = box(0.0, 1.0, 2.0, 4.0, 5.0, 6.0);

        EXPECT_EQ(box(0.0, 2.0, 2.0, 4.0, 3.0, 6.0), clip_aabb_to_slab(Box, 1, 2.0, 3.0));
        EXPECT_EQ(Box, clip_aabb_to_slab(Box, 2, -10.0, 10.0));

        const AABB3d missed = clip_aabb_to_slab(Box, 0, 5.0, 6.0);
        EXPECT_FALSE(missed.is_valid());
        // Only the x interval is spoilt by the miss; the y minimum is still the box's own 1.
        EXPECT_EQ(box(0.0, 1.0, 2.0, 4.0, 5.0, 6.0).min.y, missed.min.y);
    }

    // The part of a polygon on one side of an axis-aligned plane.
    std::vector<Vector3d> clip_polygon(
        const std::vector<Vector3d>&    polygon,
        const std::size_t               d,
        const double                    abscissa,
        const bool                      keep_above)
    {
        // Walks the edges in order, keeping each start point on the wanted side and adding a point
        // where an edge changes sides. Points on the plane count as inside for both directions, so
        // a slab of no thickness still keeps its section. An empty polygon gives an empty result.
        std::vector<Vector3d> result;

        for (std::size_t i = 0; i < polygon.size(); ++i)
        {
            const Vector3d& p = polygon[i];
            const Vector3d& q = polygon[(i + 1) % polygon.size()];
            const bool p_in = keep_above ? p[d] >= abscissa : p[d] <= abscissa;
            const bool q_in = keep_above ? q[d] >= abscissa : q[d] <= abscissa;

            if (p_in)
                result.push_back(p);
            // The ends lie on different sides, so their coordinates on axis d differ and the edge
            // cannot be parallel to the plane.
            if (p_in != q_in)
                result.push_back(segment_plane_intersection(p, q, d, abscissa));
        }

        return result;
    }

    TEST_CASE(ClipTriangleToSlab_GivenRandomTrianglesAndSlabs_MatchesThePolygonClippedToTheSlab)
    {
        Xoroshiro128plus rng;
        std::size_t mismatches = 0, outside = 0;

        for (std::size_t i = 0; i < 10000; ++i)
        {
            Vector3d v[3];
            for (Vector3d& vertex : v)
                vertex = Vector3d(rand_double1(rng), rand_double1(rng), rand_double1(rng));

            const std::size_t d = i % 3;
            double lo = rand_double1(rng), hi = rand_double1(rng);
            if (lo > hi)
                std::swap(lo, hi);

            const AABB3d clipped = clip_triangle_to_slab(v[0], v[1], v[2], d, lo, hi);

            // No tolerance here: the clipped box may not exceed the slab even by a rounding error.
            if (clipped.is_valid() && (clipped.min[d] < lo || clipped.max[d] > hi))
                ++outside;

            std::vector<Vector3d> polygon(v, v + 3);
            polygon = clip_polygon(clip_polygon(polygon, d, lo, true), d, hi, false);

            // Starting from an invalid box, a polygon clipped away entirely leaves it invalid,
            // which is the result expected for a miss.
            AABB3d expected = AABB3d::invalid();
            for (const Vector3d& p : polygon)
                expected.insert(p);

            // Both must first agree on whether anything is left; the boxes are compared only when
            // valid. The small tolerance allows for rounding along different computations.
            if (expected.is_valid() != clipped.is_valid() ||
                (expected.is_valid() && !feq(expected, clipped, 1.0e-12)))
                ++mismatches;
        }

        EXPECT_EQ(0u, mismatches);
        EXPECT_EQ(0u, outside);
    }

    TEST_CASE(SegmentPlaneIntersection_ReturnsThePointOnThePlane)
    {
        const Vector3d P(1.0, 2.0, 3.0), Q(3.0, 6.0, 4.0);

        // The plane x = 2 lies halfway from 1 to 3, giving y = 4 and z = 3.5. For y = 3 the
        // fraction is (3 - 2) / (6 - 2) = 0.25, giving x = 1.5 and z = 3.25.
        EXPECT_EQ(Vector3d(2.0, 4.0, 3.5), segment_plane_intersection(P, Q, 0, 2.0));
        EXPECT_EQ(Vector3d(1.5, 3.0, 3.25), segment_plane_intersection(P, Q, 1, 3.0));

        // The coordinate on the plane's axis is the abscissa itself, not an interpolation.
        const Vector3d A(0.1, 0.0, 0.0), B(0.7, 1.0, 0.0);
        EXPECT_EQ(0.3, segment_plane_intersection(A, B, 0, 0.3).x);

        // Parallel to the plane.
        EXPECT_EQ(P, segment_plane_intersection(P, Vector3d(1.0, 5.0, 5.0), 0, 7.0));
    }
}
