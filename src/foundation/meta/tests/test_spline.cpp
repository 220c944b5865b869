/*
 * Computes tangents at the knots of a curve for a given tension, then evaluates the cubic Hermite
 * spline through those knots. The first suite plots one three-knot curve at three tensions next to
 * gnuplot's own smoothing, for comparison by eye. The second suite checks the same two calls by
 * number on the same knots. The order is fixed: cubic_hermite_spline takes the tangents that
 * compute_spline_tangents has filled in, or ones written by hand.
 */
#include "foundation/math/spline.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Spline)
{
    // Pairs two parallel arrays into points for the plot file; both must hold at least count
    // values.
    std::vector<Vector2d> zip(const double x[], const double y[], const std::size_t count)
    {
        std::vector<Vector2d> points;
        points.reserve(count);

        for (std::size_t i = 0; i < count; ++i)
            points.emplace_back(x[i], y[i]);

        return points;
    }

    TEST_CASE(GeneratePlotFiles)
    {
        std::vector<double> knot_x, knot_y;
        knot_x.push_back(0.0);   knot_y.push_back(0.0);
        knot_x.push_back(50.0);  knot_y.push_back(1.0);
        knot_x.push_back(100.0); knot_y.push_back(0.0);

        const std::size_t PointCount = 1000;
        std::vector<double> point_x(PointCount);
        for (std::size_t k = 0; k < PointCount; ++k)
        {
            // Dividing by PointCount - 1 makes t reach exactly 1 at k = 999, so the last abscissa
            // is the last knot, 100, and the plot covers the whole range.
            const double t = static_cast<double>(k) / (PointCount - 1);
            point_x[k] = (1.0 - t) * knot_x.front() + t * knot_x.back();
        }

        GnuplotFile plotfile;

        plotfile
            .new_plot()
            .set_points(zip(&knot_x[0], &knot_y[0], 3))
            .set_title("Knots")
            .set_color("gray");

        // The same three knots again, but here gnuplot draws the curve itself with its cubic
        // spline smoothing.
        plotfile
            .new_plot()
            .set_points(zip(&knot_x[0], &knot_y[0], 3))
            .set_title("Reference")
            .set_color("black")
            .set_smoothing("csplines");

        const double Tensions[] = { 0.0, 0.5, 1.0 };
        const char* Titles[] = { "Tension=0.0", "Tension=0.5", "Tension=1.0" };
        const char* Colors[] = { "red", "green", "blue" };

        for (std::size_t i = 0; i < 3; ++i)
        {
            // Only the tangents depend on the tension; knots and abscissas are the same for the
            // three curves.
            std::vector<double> knot_tangents(3);
            compute_spline_tangents(3, &knot_x[0], &knot_y[0], Tensions[i], &knot_tangents[0]);

            std::vector<double> point_y(PointCount);
            cubic_hermite_spline(3, &knot_x[0], &knot_y[0], &knot_tangents[0], PointCount, &point_x[0], &point_y[0]);

            plotfile
                .new_plot()
                .set_points(zip(&point_x[0], &point_y[0], PointCount))
                .set_title(Titles[i])
                .set_color(Colors[i]);
        }

        plotfile.write("unit tests/outputs/test_spline.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Spline_Evaluation)
{
    const double KnotX[] = { 0.0, 50.0, 100.0 };
    const double KnotY[] = { 0.0, 1.0, 0.0 };

    TEST_CASE(ComputeSplineTangents_GivenTensions_ScalesFiniteDifferences)
    {
        double tangents[3];

        compute_spline_tangents(3, KnotX, KnotY, 0.0, tangents);
        // The end tangents are one-sided slopes, (1 - 0) / (50 - 0) = 0.02 and its negative; at
        // the middle knot the rise and the fall cancel out. The tension scales them by 1 -
        // tension, so 0.5 halves them to 0.01.
        const double Expected0[] = { 0.02, 0.0, -0.02 };
        EXPECT_ARRAY_FEQ(Expected0, tangents);

        compute_spline_tangents(3, KnotX, KnotY, 0.5, tangents);
        const double Expected05[] = { 0.01, 0.0, -0.01 };
        EXPECT_ARRAY_FEQ(Expected05, tangents);
    }

    TEST_CASE(ComputeSplineTangents_GivenOneKnot_ReturnsZeroTangent)
    {
        // Starts at a nonzero value so that an output left unwritten fails the test. A single knot
        // has no neighbour to take a slope from.
        double tangent = 1.0;
        compute_spline_tangents(1, KnotX, KnotY, 0.0, &tangent);

        EXPECT_EQ(0.0, tangent);
    }

    TEST_CASE(CubicHermiteSpline_PassesThroughKnotsAndClampsOutside)
    {
        double tangents[3];
        compute_spline_tangents(3, KnotX, KnotY, 0.0, tangents);

        // -10 and 150 lie outside the knots and must take the value of the nearest end knot, here
        // 0, instead of following the end tangents.
        const double PointX[] = { -10.0, 0.0, 50.0, 100.0, 150.0 };
        const double Expected[] = { 0.0, 0.0, 1.0, 0.0, 0.0 };
        double point_y[5];
        cubic_hermite_spline(3, KnotX, KnotY, tangents, 5, PointX, point_y);

        EXPECT_ARRAY_FEQ(Expected, point_y);
    }

    TEST_CASE(CubicHermiteSpline_GivenZeroTangents_BlendsWithSmoothstep)
    {
        // Without tangents only the blend between the two knot values is left, and since y goes
        // from 0 to 1 the result is the blend weight itself. The first interval is 50 long, so
        // 12.5 is t = 1/4: 3/16 - 2/64 = 0.15625.
        const double Tangents[] = { 0.0, 0.0, 0.0 };
        const double PointX[] = { 12.5, 25.0 };
        double point_y[2];
        cubic_hermite_spline(3, KnotX, KnotY, Tangents, 2, PointX, point_y);

        // 3t^2 - 2t^3 at t = 1/4 and t = 1/2.
        EXPECT_FEQ(0.15625, point_y[0]);
        EXPECT_FEQ(0.5, point_y[1]);
    }
}
