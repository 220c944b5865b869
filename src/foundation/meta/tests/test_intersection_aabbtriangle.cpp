#include "foundation/math/aabb.h"
#include "foundation/math/intersection/aabbtriangle.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_AABBTriangle)
{
    const AABB3d UnitBox(Vector3d(0.0), Vector3d(1.0));

    struct TriangleCase
    {
        Vector3d    m_v0, m_v1, m_v2;
        bool        m_expected;
    };

    // The triangle in both precisions, and with its vertices in every order.
    std::size_t count_mismatches(const AABB3d& bbox, const TriangleCase& c)
    {
        const Vector3d* v[3] = { &c.m_v0, &c.m_v1, &c.m_v2 };
        const std::size_t Orders[6][3] = { { 0, 1, 2 }, { 0, 2, 1 }, { 1, 0, 2 }, { 1, 2, 0 }, { 2, 0, 1 }, { 2, 1, 0 } };
        std::size_t mismatches = 0;

        for (const auto& o : Orders)
        {
            if (intersect(bbox, *v[o[0]], *v[o[1]], *v[o[2]]) != c.m_expected)
                ++mismatches;

            if (intersect(AABB3f(bbox), Vector3f(*v[o[0]]), Vector3f(*v[o[1]]), Vector3f(*v[o[2]])) != c.m_expected)
                ++mismatches;
        }

        return mismatches;
    }

    TEST_CASE(Intersect_GivenTrianglesReachingTheBox_ReturnsTrue)
    {
        const TriangleCase Cases[] =
        {
            // A vertex inside.
            { Vector3d(0.5, 0.5, 0.5), Vector3d(3.0, 0.5, 0.5), Vector3d(3.0, 2.0, 0.5), true },
            // A vertex on a face, on an edge, at a corner.
            { Vector3d(1.0, 0.5, 0.5), Vector3d(3.0, 0.5, 0.5), Vector3d(3.0, 2.0, 0.5), true },
            { Vector3d(1.0, 1.0, 0.5), Vector3d(3.0, 1.5, 0.5), Vector3d(3.0, 3.0, 0.5), true },
            { Vector3d(1.0, 1.0, 1.0), Vector3d(3.0, 1.5, 2.0), Vector3d(3.0, 3.0, 4.0), true },
            // An edge crossing the box, one lying in a face plane, one grazing a box edge.
            { Vector3d(-1.0, 0.5, 0.5), Vector3d(2.0, 0.5, 0.5), Vector3d(0.5, 5.0, 0.5), true },
            { Vector3d(1.0, -1.0, 0.5), Vector3d(1.0, 2.0, 0.5), Vector3d(3.0, 0.5, 0.5), true },
            { Vector3d(2.0, 0.0, 0.5), Vector3d(0.0, 2.0, 0.5), Vector3d(3.0, 3.0, 0.5), true },
            // A large tilted triangle whose interior alone cuts the box.
            { Vector3d(-20.0, 0.0, 21.5), Vector3d(0.0, -20.0, 21.5), Vector3d(20.0, 20.0, -38.5), true },
            // A triangle lying in a face of the box.
            { Vector3d(-5.0, -5.0, 1.0), Vector3d(5.0, -5.0, 1.0), Vector3d(0.0, 5.0, 1.0), true },
        };

        for (const TriangleCase& c : Cases)
            EXPECT_EQ(0u, count_mismatches(UnitBox, c));
    }

    TEST_CASE(Intersect_GivenTrianglesMissingTheBox_ReturnsFalse)
    {
        const TriangleCase Cases[] =
        {
            // Beyond one face plane.
            { Vector3d(1.5, -5.0, -5.0), Vector3d(1.5, 5.0, 5.0), Vector3d(9.0, 0.0, 0.0), false },
            // Vertices around the box, edges and interior passing by its corner.
            { Vector3d(-1.0, 3.5, 0.5), Vector3d(3.5, -1.0, 0.5), Vector3d(3.0, 3.0, 0.5), false },
            // A large triangle whose plane cuts the box away from the triangle.
            { Vector3d(-20.0, 30.0, -8.5), Vector3d(0.0, 10.0, -8.5), Vector3d(20.0, 50.0, -68.5), false },
            // Just beyond a corner.
            { Vector3d(1.5, 1.0, 1.0), Vector3d(1.0, 1.5, 1.0), Vector3d(1.0, 1.0, 1.5), false },
            // Degenerate triangles: a point and a segment outside.
            { Vector3d(2.0, 2.0, 2.0), Vector3d(2.0, 2.0, 2.0), Vector3d(2.0, 2.0, 2.0), false },
            { Vector3d(-1.0, 2.0, 0.5), Vector3d(2.0, 2.0, 0.5), Vector3d(0.5, 2.0, 0.5), false },
        };

        for (const TriangleCase& c : Cases)
            EXPECT_EQ(0u, count_mismatches(UnitBox, c));
    }

    // The separating axis test: the box faces, the triangle normal, and the nine cross
    // products of box axes and triangle edges.
    bool sat_intersect(const AABB3d& bbox, const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        const Vector3d center = bbox.center();
        const Vector3d h = 0.5 * bbox.extent();
        const Vector3d v[3] = { a - center, b - center, c - center };
        const Vector3d e[3] = { v[1] - v[0], v[2] - v[1], v[0] - v[2] };

        Vector3d axes[13];
        std::size_t axis_count = 0;
        for (std::size_t i = 0; i < 3; ++i)
        {
            Vector3d u(0.0);
            u[i] = 1.0;
            axes[axis_count++] = u;
            for (std::size_t j = 0; j < 3; ++j)
                axes[axis_count++] = cross(u, e[j]);
        }
        axes[axis_count++] = cross(e[0], e[1]);

        for (const Vector3d& axis : axes)
        {
            const double p0 = dot(axis, v[0]), p1 = dot(axis, v[1]), p2 = dot(axis, v[2]);
            const double r = h.x * std::abs(axis.x) + h.y * std::abs(axis.y) + h.z * std::abs(axis.z);
            if (std::min(p0, std::min(p1, p2)) > r || std::max(p0, std::max(p1, p2)) < -r)
                return false;
        }

        return true;
    }

    TEST_CASE(Intersect_GivenRandomTriangles_AgreesWithTheSeparatingAxisTest)
    {
        Xoroshiro128plus rng;
        std::size_t hits = 0, mismatches = 0;

        for (std::size_t i = 0; i < 20000; ++i)
        {
            // Triangles of every size around the unit box.
            const double scale = i % 2 == 0 ? 1.0 : 10.0;
            Vector3d v[3];
            for (Vector3d& vertex : v)
            {
                vertex = Vector3d(0.5) + scale * Vector3d(
                    rand_double1(rng, -1.0, 1.0),
                    rand_double1(rng, -1.0, 1.0),
                    rand_double1(rng, -1.0, 1.0));
            }

            const bool expected = sat_intersect(UnitBox, v[0], v[1], v[2]);
            if (expected)
                ++hits;
            if (intersect(UnitBox, v[0], v[1], v[2]) != expected)
                ++mismatches;
        }

        EXPECT_EQ(0u, mismatches);

        // Both outcomes are well represented.
        EXPECT_GT(2000u, hits);
        EXPECT_LT(18000u, hits);
    }

    TEST_CASE(CheckSegmentTriangle_GivenSegments_MeetsTheTriangleBoundsIncluded)
    {
        const Vector3d V0(0.0, 0.0, 0.0), V1(2.0, 0.0, 0.0), V2(0.0, 2.0, 0.0);

        const struct
        {
            Vector3d    m_p, m_q;
            bool        m_expected;
        } Cases[] =
        {
            { Vector3d(0.5, 0.5, -1.0), Vector3d(0.5, 0.5, 1.0), true },
            // Through each edge, through a vertex, ending on the triangle.
            { Vector3d(1.0, 0.0, -1.0), Vector3d(1.0, 0.0, 1.0), true },
            { Vector3d(0.0, 1.0, -1.0), Vector3d(0.0, 1.0, 1.0), true },
            { Vector3d(1.0, 1.0, -1.0), Vector3d(1.0, 1.0, 1.0), true },
            { Vector3d(0.0, 0.0, -1.0), Vector3d(0.0, 0.0, 1.0), true },
            { Vector3d(2.0, 0.0, -1.0), Vector3d(2.0, 0.0, 1.0), true },
            { Vector3d(0.5, 0.5, 0.0), Vector3d(0.5, 0.5, 1.0), true },
            { Vector3d(0.5, 0.5, 0.0), Vector3d(0.5, 0.5, -1.0), true },
            // Stopping short, passing beside, lying in the triangle's plane.
            { Vector3d(0.5, 0.5, 1.0), Vector3d(0.5, 0.5, 0.25), false },
            { Vector3d(1.5, 1.5, -1.0), Vector3d(1.5, 1.5, 1.0), false },
            { Vector3d(-1.0, 0.5, 0.0), Vector3d(3.0, 0.5, 0.0), false },
        };

        for (const auto& c : Cases)
        {
            // Both orientations of the segment give both signs of the determinant.
            EXPECT_EQ(c.m_expected, aabbtriangle_impl::check_segment_triangle(c.m_p, c.m_q, V0, V1 - V0, V2 - V0));
            EXPECT_EQ(c.m_expected, aabbtriangle_impl::check_segment_triangle(c.m_q, c.m_p, V0, V1 - V0, V2 - V0));
            EXPECT_EQ(c.m_expected, aabbtriangle_impl::check_segment_triangle(
                Vector3f(c.m_p), Vector3f(c.m_q), Vector3f(V0), Vector3f(V1 - V0), Vector3f(V2 - V0)));
        }
    }
}
