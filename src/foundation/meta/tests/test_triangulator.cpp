/*
 * Checks the cutting of polygons into triangles, from the static helpers for normal, projection
 * and orientation to the index lists that triangulate returns. The triangulator takes a ring of 3D
 * vertices, works on a 2D projection of it and appends three indices per triangle to the caller's
 * array. The first suite looks at success and counts, the second at exact indices, winding and
 * covered area. Large inputs also check last_run_exceeded_bound, which tells whether a run went
 * past the limit for ear clipping.
 */
#include "foundation/math/textforms.h"
#include "foundation/math/triangulator.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Triangulator)
{
    using TriangulatorType = Triangulator<double>;

    TEST_CASE(ComputePolygonOrientation_GivenLowestLeftmostTriangleIsValid_ReturnsCorrectOrientation)
    {
        // The ring goes up, right and down from the origin, which is clockwise with y pointing up.
        TriangulatorType::Polygon2 polygon;
        polygon.emplace_back(0.0, 0.0);
        polygon.emplace_back(0.0, 1.0);
        polygon.emplace_back(1.0, 1.0);
        polygon.emplace_back(1.0, 0.0);

        const TriangulatorType::Orientation orientation = TriangulatorType::compute_polygon_orientation(polygon);

        EXPECT_EQ(TriangulatorType::CW, orientation);
    }

    TEST_CASE(ComputePolygonOrientation_GivenLowestLeftmostTriangleIsDegenerate_ReturnsCorrectOrientation)
    {
        TriangulatorType::Polygon2 polygon;
        polygon.emplace_back(0.0, 1.0);
        polygon.emplace_back(1.0, 1.0);
        // The lowest leftmost vertex appears twice, so the corner there has an edge of length zero
        // and no turn of its own. The orientation must come from the distinct points (0, 1), (1,
        // 1) and (0, 0), which turn clockwise.
        polygon.emplace_back(0.0, 0.0);
        polygon.emplace_back(0.0, 0.0);

        const TriangulatorType::Orientation orientation = TriangulatorType::compute_polygon_orientation(polygon);

        EXPECT_EQ(TriangulatorType::CW, orientation);
    }

    TEST_CASE(Triangulate_GivenQuadWithCoincidentVertices_KeepDegenerateTrianglesIsFalse_ReturnsOneTriangle)
    {
        TriangulatorType::Polygon3 polygon;
        polygon.emplace_back(0.0, 0.0, 0.0);
        polygon.emplace_back(0.0, 1.0, 0.0);
        polygon.emplace_back(1.0, 1.0, 0.0);
        // The last vertex repeats the first, so the ring of four covers a single triangle. The
        // array holds three indices per triangle, hence 3 below.
        polygon.emplace_back(0.0, 0.0, 0.0);

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        const bool success = triangulator.triangulate(polygon, triangles);

        ASSERT_TRUE(success);
        EXPECT_EQ(3u, triangles.size());
    }

    TEST_CASE(Triangulate_GivenQuadWithCoincidentVertices_KeepDegenerateTrianglesIsTrue_ReturnsTwoTriangles)
    {
        TriangulatorType::Polygon3 polygon;
        polygon.emplace_back(0.0, 0.0, 0.0);
        polygon.emplace_back(0.0, 1.0, 0.0);
        polygon.emplace_back(1.0, 1.0, 0.0);
        polygon.emplace_back(0.0, 0.0, 0.0);

        // With this flag the zero-area triangle stays in the output, giving the 4 - 2 = 2
        // triangles expected of a quad.
        TriangulatorType triangulator(TriangulatorType::KeepDegenerateTriangles);
        TriangulatorType::IndexArray triangles;
        const bool success = triangulator.triangulate(polygon, triangles);

        ASSERT_TRUE(success);
        EXPECT_EQ(6u, triangles.size());
    }

    TEST_CASE(Triangulate_GivenSelfCrossingTriangle_ReturnsFalse)
    {
        TriangulatorType::Polygon3 polygon;
        // The four vertices do not lie in one plane, and triangulate has to refuse the ring. The
        // output left behind by the same points is checked in
        // Triangulate_GivenSelfCrossingPolygon_KeepsTheEarsCutBeforeFailing.
        polygon.emplace_back(0.0, 0.0, 1.0);
        polygon.emplace_back(3.0, 2.0, 2.0);
        polygon.emplace_back(3.0, 3.0, 3.0);
        polygon.emplace_back(1.0, 0.0, 0.0);

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        const bool success = triangulator.triangulate(polygon, triangles);

        EXPECT_FALSE(success);
    }

    // Only success is checked for this outline, whose left edges differ by as little as 0.000001
    // in x. The second suite lists the exact triangles for a similar outline rounded to three
    // decimals.
    TEST_CASE(Triangulate_GivenComplexConcavePolygon_ReturnsTrue)
    {
        TriangulatorType::Polygon3 polygon;
        polygon.emplace_back(0.137498, -1.09128, 0.0);
        polygon.emplace_back(0.124257, -1.10419, 0.0);
        polygon.emplace_back(0.124257, -1.31878, 0.0);
        polygon.emplace_back(0.240957, -1.30956, 0.0);
        polygon.emplace_back(0.240957, 1.3116, 0.0);
        polygon.emplace_back(0.124256, 1.30447, 0.0);
        polygon.emplace_back(0.124256, 1.08131, 0.0);
        polygon.emplace_back(0.137498, 1.0684, 0.0);
        polygon.emplace_back(0.160558, 1.02428, 0.0);
        polygon.emplace_back(0.168503, 0.975371, 0.0);
        polygon.emplace_back(0.168503, -0.998254, 0.0);
        polygon.emplace_back(0.160558, -1.04716, 0.0);

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        const bool success = triangulator.triangulate(polygon, triangles);

        EXPECT_TRUE(success);
    }
}

// The exact triangles, normals and projections the ear clipping produces.
TEST_SUITE(Foundation_Math_Triangulator_Output)
{
    using TriangulatorType = Triangulator<double>;

    // The area that the triangles of a polygon in the z = 0 plane cover; same_side tells
    // whether they all turn the way of the sign of z.
    double covered_area(
        const TriangulatorType::Polygon3&   polygon,
        const TriangulatorType::IndexArray& triangles,
        const double                        sign,
        bool&                               same_side)
    {
        double area = 0.0;
        same_side = true;
        // Reads three indices at a time, so the size must be a multiple of 3. The callers assert
        // the exact size first.
        for (std::size_t i = 0; i < triangles.size(); i += 3)
        {
            const Vector3d& a = polygon[triangles[i]];
            const Vector3d& b = polygon[triangles[i + 1]];
            const Vector3d& c = polygon[triangles[i + 2]];
            // For a triangle in the z = 0 plane this is twice its signed area, positive when it
            // turns counterclockwise seen from +z.
            const double z = cross(b - a, c - a).z;
            // The strict comparison also rejects triangles without area, whose z is 0.
            same_side = same_side && z * sign > 0.0;
            // Adding absolute values keeps a flipped triangle from cancelling another one, so
            // overlaps show up as too large a total.
            area += 0.5 * std::abs(z);
        }
        return area;
    }

    // The array parameter does not carry its length, so count must not exceed the number of rows
    // behind it.
    TriangulatorType::Polygon3 make_polygon(const std::size_t count, const double coordinates[][3])
    {
        TriangulatorType::Polygon3 polygon;
        for (std::size_t i = 0; i < count; ++i)
            polygon.emplace_back(coordinates[i]);
        return polygon;
    }

    TEST_CASE(Triangulate_GivenUnitSquare_ReturnsTwoTrianglesWindingAgainstTheInput)
    {
        const double Square[][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
        const TriangulatorType::Polygon3 polygon = make_polygon(4, Square);

        // The normal is not of unit length: its length is twice the polygon's area, here 2 * 1.
        EXPECT_EQ(Vector3d(0.0, 0.0, 2.0), TriangulatorType::compute_polygon_normal(polygon));

        TriangulatorType::Polygon2 projected;
        ASSERT_TRUE(TriangulatorType::project_polygon(polygon, projected));
        // The projection swaps the two axes, (1, 0, 0) becoming (0, 1). A ring that is
        // counterclockwise seen from +z is therefore clockwise once projected.
        const Vector2d ExpectedProjection[] = { Vector2d(0.0, 0.0), Vector2d(0.0, 1.0), Vector2d(1.0, 1.0), Vector2d(1.0, 0.0) };
        EXPECT_SEQUENCE_FEQ(4, ExpectedProjection, projected);
        EXPECT_EQ(TriangulatorType::CW, TriangulatorType::compute_polygon_orientation(projected));

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        ASSERT_TRUE(triangulator.triangulate(polygon, triangles));

        // The ear at vertex 0 is cut first, as previous, current and next in reverse: 1, 0, 3. Its
        // corners (1, 0), (0, 0), (0, 1) turn clockwise seen from +z, against the input. The other
        // three vertices form the last triangle.
        const std::size_t Expected[] = { 1, 0, 3, 3, 2, 1 };
        ASSERT_EQ(6u, triangles.size());
        EXPECT_ARRAY_EQ(Expected, triangles);
    }

    TEST_CASE(Triangulate_GivenCoincidentVertices_ReturnsTheExpectedIndices)
    {
        const double Quad[][3] = { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 0, 0, 0 } };
        const TriangulatorType::Polygon3 polygon = make_polygon(4, Quad);

        TriangulatorType dropping;
        TriangulatorType::IndexArray one;
        ASSERT_TRUE(dropping.triangulate(polygon, one));
        // Vertices 0 and 3 coincide, so the triangle 1, 0, 3 has no area and is left out. Vertex 0
        // is still removed from the ring, which leaves 3, 2, 1.
        const std::size_t ExpectedOne[] = { 3, 2, 1 };
        ASSERT_EQ(3u, one.size());
        EXPECT_ARRAY_EQ(ExpectedOne, one);

        TriangulatorType keeping(TriangulatorType::KeepDegenerateTriangles);
        TriangulatorType::IndexArray two;
        ASSERT_TRUE(keeping.triangulate(polygon, two));
        const std::size_t ExpectedTwo[] = { 1, 0, 3, 3, 2, 1 };
        ASSERT_EQ(6u, two.size());
        EXPECT_ARRAY_EQ(ExpectedTwo, two);
    }

    TEST_CASE(Triangulate_GivenSelfCrossingPolygon_KeepsTheEarsCutBeforeFailing)
    {
        const double Crossing[][3] = { { 0, 0, 1 }, { 3, 2, 2 }, { 3, 3, 3 }, { 1, 0, 0 } };

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        EXPECT_FALSE(triangulator.triangulate(make_polygon(4, Crossing), triangles));

        // Failure does not roll back the output: the first ear stays in the array even though the
        // second triangle could not be cut. A caller that collects several polygons in one array
        // must remember the earlier size to drop such leftovers.
        const std::size_t Expected[] = { 1, 0, 3 };
        ASSERT_EQ(3u, triangles.size());
        EXPECT_ARRAY_EQ(Expected, triangles);
    }

    TEST_CASE(Triangulate_GivenConcavePolygon_ReturnsTheExpectedTriangles)
    {
        const double Outline[][3] =
        {
            { 0.137, -1.091, 0 }, { 0.124, -1.104, 0 }, { 0.124, -1.319, 0 }, { 0.241, -1.31, 0 },
            { 0.241, 1.312, 0 }, { 0.124, 1.304, 0 }, { 0.124, 1.081, 0 }, { 0.137, 1.068, 0 },
            { 0.161, 1.024, 0 }, { 0.169, 0.975, 0 }, { 0.169, -0.998, 0 }, { 0.161, -1.047, 0 }
        };

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        ASSERT_TRUE(triangulator.triangulate(make_polygon(12, Outline), triangles));

        // Twelve vertices give 12 - 2 = 10 triangles, so 30 indices. The list fixes the order in
        // which ears are cut as well as the result: a change in how the next ear is chosen fails
        // here even if its triangles still cover the polygon.
        const std::size_t Expected[] =
        {
            7, 6, 5, 3, 2, 1, 8, 7, 5, 3, 1, 0, 9, 8, 5,
            3, 0, 11, 9, 5, 4, 3, 11, 10, 10, 9, 4, 4, 3, 10
        };
        ASSERT_EQ(30u, triangles.size());
        EXPECT_ARRAY_EQ(Expected, triangles);
    }

    TEST_CASE(Triangulate_GivenTriangle_ReturnsItInReversedRingOrder)
    {
        const double Triangle[][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };

        TriangulatorType triangulator;
        // The array starts with one element, 42, to show that triangulate appends and does not
        // clear. The value must still be in front of the new indices 1, 0, 2.
        TriangulatorType::IndexArray triangles(1, 42);
        ASSERT_TRUE(triangulator.triangulate(make_polygon(3, Triangle), triangles));

        const std::size_t Expected[] = { 42, 1, 0, 2 };
        ASSERT_EQ(4u, triangles.size());
        EXPECT_ARRAY_EQ(Expected, triangles);
    }

    TEST_CASE(Triangulate_GivenPolygonWithoutArea_ReturnsFalse)
    {
        const double TwoVertices[][3] = { { 0, 0, 0 }, { 1, 2, 3 } };
        // Points on one line give a normal of zero, as the two-vertex ring does, so there is no
        // plane to project onto.
        const double Collinear[][3] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 } };

        TriangulatorType triangulator;
        TriangulatorType::IndexArray triangles;
        EXPECT_FALSE(triangulator.triangulate(make_polygon(2, TwoVertices), triangles));
        EXPECT_FALSE(triangulator.triangulate(make_polygon(3, Collinear), triangles));
        EXPECT_EQ(TriangulatorType::Degenerate, TriangulatorType::compute_polygon_orientation(TriangulatorType::Polygon2()));
        // The orientation converts to text as its number, so renumbering the enumerators fails
        // here.
        EXPECT_EQ("2", to_string(TriangulatorType::CW));
    }

    // Polygons above the ear clipping bound: a convex one becomes a fan covering its
    // area, one that winds twice or has reflex corners is refused.
    TEST_CASE(Triangulate_GivenPolygonAboveEarClippingBound_CutsItIntoAFanOnlyWhenConvex)
    {
        // This count is past the ear clipping bound, while the 10000 vertices of the next case are
        // still within it.
        const std::size_t N = 100000;
        const double Pi = 3.14159265358979323846;

        struct Row
        {
            // The sign gives the direction, positive being counterclockwise seen from +z, and the
            // magnitude gives the number of times the ring goes round.
            double  m_turns;
            double  m_inner_radius;     // every other vertex
            bool    m_triangulated;
        };

        // The rows are a circle in each direction, a circle traced twice, and a shallow star. The
        // doubled circle turns the same way at every corner, so checking corners alone would take
        // it for convex; the total turning has to be considered too.
        const Row rows[] =
        {
            { 1.0, 1.0, true },
            { -1.0, 1.0, true },
            { 2.0, 1.0, false },
            { 1.0, 0.9, false }
        };

        for (const Row& row : rows)
        {
            TriangulatorType::Polygon3 polygon;
            for (std::size_t i = 0; i < N; ++i)
            {
                // The fraction i / N stops short of 1, so the first vertex is not repeated at the
                // end of the ring.
                const double angle = 2.0 * Pi * row.m_turns * static_cast<double>(i) / N;
                const double radius = i % 2 == 1 ? row.m_inner_radius : 1.0;
                polygon.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
            }

            TriangulatorType triangulator;
            TriangulatorType::IndexArray triangles;
            EXPECT_EQ(row.m_triangulated, triangulator.triangulate(polygon, triangles));
            // The flag is expected for the refused polygons as well as for the fans, so it does
            // not by itself mean failure.
            EXPECT_TRUE(triangulator.last_run_exceeded_bound());

            if (!row.m_triangulated)
            {
                // A refusal on this path leaves the array untouched, unlike a failure in the
                // middle of ear clipping, which keeps the ears already cut.
                EXPECT_TRUE(triangles.empty());
                continue;
            }

            ASSERT_EQ(3 * (N - 2), triangles.size());

            // The fan's triangles all turn one way and cover the polygon.
            bool same_side;
            // Triangles wind against the input, so a counterclockwise ring must give negative z
            // values and a clockwise one positive values.
            const double area = covered_area(polygon, triangles, row.m_turns > 0.0 ? -1.0 : 1.0, same_side);
            EXPECT_TRUE(same_side);
            // The regular polygon consists of N triangles around the centre, each with two sides
            // of length 1 and an area of 0.5 * sin(2 * Pi / N).
            EXPECT_FEQ_EPS(0.5 * N * std::sin(2.0 * Pi / N), area, 1.0e-9);
        }
    }

    // Concave outlines well above a thousand vertices, as real meshes have, are clipped
    // into ears: n - 2 triangles, all turning the polygon's way, covering its area.
    TEST_CASE(Triangulate_GivenLargeConcaveOutline_ClipsItIntoEars)
    {
        const double Pi = 3.14159265358979323846;

        // Both counts are even, so the last vertex is an inner one beside the outer vertex 0 and
        // the alternation holds around the whole ring.
        for (const std::size_t n : { 1500, 10000 })
        {
            // A star: every other vertex on an inner circle, each a reflex corner.
            TriangulatorType::Polygon3 polygon;
            double area = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const double angle = 2.0 * Pi * static_cast<double>(i) / n;
                const double radius = i % 2 == 1 ? 0.5 : 1.0;
                polygon.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
                // Adds the triangle between the centre and two neighbouring vertices. One factor
                // 0.5 belongs to the area formula, the other is the product of the radii 1 and
                // 0.5.
                area += 0.5 * 0.5 * std::sin(2.0 * Pi / n);
            }

            TriangulatorType triangulator;
            TriangulatorType::IndexArray triangles;
            ASSERT_TRUE(triangulator.triangulate(polygon, triangles));
            EXPECT_FALSE(triangulator.last_run_exceeded_bound());
            // The size must be settled before covered_area reads the indices in threes.
            ASSERT_EQ(3 * (n - 2), triangles.size());

            bool same_side;
            EXPECT_FEQ_EPS(area, covered_area(polygon, triangles, -1.0, same_side), 1.0e-9);
            // The flag is an output of covered_area, so it has a meaning only after the call
            // above. The sign passed there is -1 because the star runs counterclockwise.
            EXPECT_TRUE(same_side);
        }
    }
}
