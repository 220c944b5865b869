/*
 * Checks 1D and 2D reconstruction filters for their radii, for zero values on the domain border
 * and for known values at chosen points, and writes plots of their profiles. SeparableFilter2
 * gives 1D filters the two-axis interface that the border check and the plotting helpers need, so
 * both kinds share the same helpers. The Plot cases contain no expectations; they produce Gnuplot
 * files to be looked at. The last suite pins down numeric results, some of them to the exact
 * floating-point value, and compares fast variants with accurate ones.
 */
#include "foundation/math/filter.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

namespace foundation_math_filter_test
{
    // A separable 2D filter made of two 1D filters.
    template <typename Filter1>
    class SeparableFilter2
      : public Filter2<double>
    {
      public:
        // The radii go to the base class, one from each 1D filter, and it is through the base
        // getters that the helpers later find the domain border.
        SeparableFilter2(const Filter1& filter_x, const Filter1& filter_y)
          : Filter2<double>(filter_x.get_radius(), filter_y.get_radius())
          , m_filter_x(filter_x)
          , m_filter_y(filter_y)
        {
        }

        double evaluate(const double x, const double y) const override
        {
            // The product vanishes as soon as one factor does. At (0, -ry) the x factor is at its
            // centre value, so the y factor alone must bring the result to zero.
            return m_filter_x.evaluate(x) * m_filter_y.evaluate(y);
        }

      private:
        // Held by value because the tests pass temporaries, which would be gone by the time
        // evaluate() runs if these were references.
        const Filter1 m_filter_x;
        const Filter1 m_filter_y;
    };

    // Samples the four corners and the four edge midpoints of the domain and stops at the first
    // value that is not close to zero. The midpoints are the stricter test for a separable filter,
    // since only one of its factors is at the border there.
    template <typename Filter>
    bool is_zero_on_domain_border(const Filter& filter)
    {
        const double rx = filter.get_xradius();
        const double ry = filter.get_yradius();

        // With radii 2 and 3, the points run from (-2, -3) through (0, -3), (2, -3) and (2, 0)
        // around to (-2, 0).
        const double Points[8][2] =
        {
            { -rx, -ry }, { 0.0, -ry }, { rx, -ry }, { rx, 0.0 },
            { rx, ry }, { 0.0, ry }, { -rx, ry }, { -rx, 0.0 }
        };

        for (std::size_t i = 0; i < 8; ++i)
        {
            const double value = filter.evaluate(Points[i][0], Points[i][1]);

            // Written as a negated comparison so that NaN fails too: comparisons with NaN are
            // false, and testing for >= would let it pass.
            if (!(std::abs(value) < 1.0e-6))
                return false;
        }

        return true;
    }

    // The profile of the filter along x, from -(radius + 1) to radius + 1.
    template <typename Filter, typename T>
    std::vector<Vector2d> profile(const Filter& filter)
    {
        // T appears in no parameter, so callers must name it. It sets the precision of the
        // sampling and is float for the float filter.
        const T r = filter.get_xradius();

        std::vector<Vector2d> points;
        points.reserve(256);

        for (std::size_t i = 0; i < 256; ++i)
        {
            // Dividing by 255 rather than 256 makes t reach exactly 1 at the last sample, so both
            // ends of the range are included.
            const T t = static_cast<T>(i) / T(255.0);
            // Blends linearly between the two ends. For a radius of 2, i = 0 gives x = -3 and i =
            // 255 gives x = 3.
            const T x = (T(1.0) - t) * (-r - T(1.0)) + t * (r + T(1.0));
            // Points outside the radius are drawn as zero without calling evaluate(), because a
            // filter need not clamp there. The triangle filter with radius 2, for example, would
            // give -0.5 at x = 3.
            const T y = x < -r || x > r ? T(0.0) : filter.evaluate(x, T(0.0));
            points.emplace_back(static_cast<double>(x), static_cast<double>(y));
        }

        return points;
    }

    // Samples in double precision and draws a single curve. The title states only the x radius
    // because the profile is taken along y = 0. Tests that draw two variants build their own
    // GnuplotFile.
    template <typename Filter>
    void plot(const Filter& filter, const std::string& title, const std::string& filepath)
    {
        GnuplotFile plotfile;
        plotfile.set_title(title + ", radius=" + pretty_scalar(filter.get_xradius(), 1));
        plotfile.new_plot().set_points(profile<Filter, double>(filter));
        plotfile.write(filepath);
    }
}

TEST_SUITE(Foundation_Math_Filter_BoxFilter1)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(TestPropertyGetters)
    {
        const BoxFilter1<double> filter(2.0);

        EXPECT_EQ(2.0, filter.get_radius());
    }

    TEST_CASE(Plot)
    {
        const SeparableFilter2<BoxFilter1<double>> filter(BoxFilter1<double>(2.0), BoxFilter1<double>(3.0));
        plot(filter, "Separable Box Reconstruction Filter", "unit tests/outputs/test_math_filter_boxfilter1.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_TriangleFilter1)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        // Unequal radii expose a mix-up of the axes: evaluating the radius 2 triangle at distance
        // 3 would give -0.5 instead of zero.
        const SeparableFilter2<TriangleFilter1<double>> filter(TriangleFilter1<double>(2.0), TriangleFilter1<double>(3.0));

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const SeparableFilter2<TriangleFilter1<double>> filter(TriangleFilter1<double>(2.0), TriangleFilter1<double>(3.0));
        plot(filter, "Separable Triangle Reconstruction Filter", "unit tests/outputs/test_math_filter_trianglefilter1.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_GaussianFilter1)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        const SeparableFilter2<GaussianFilter1<double>> filter(GaussianFilter1<double>(2.0, 4.0), GaussianFilter1<double>(3.0, 4.0));

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const SeparableFilter2<GaussianFilter1<double>> filter(GaussianFilter1<double>(2.0, 4.0), GaussianFilter1<double>(3.0, 4.0));
        plot(filter, "Separable Gaussian Reconstruction Filter", "unit tests/outputs/test_math_filter_gaussianfilter1.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_BlackmanHarrisFilter1)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        const SeparableFilter2<BlackmanHarrisFilter1<double>> filter(BlackmanHarrisFilter1<double>(2.0), BlackmanHarrisFilter1<double>(3.0));

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const SeparableFilter2<BlackmanHarrisFilter1<double>> filter(BlackmanHarrisFilter1<double>(2.0), BlackmanHarrisFilter1<double>(3.0));
        plot(filter, "Separable Blackman-Harris Reconstruction Filter", "unit tests/outputs/test_math_filter_blackmanfilter1.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_BoxFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(TestPropertyGetters)
    {
        const BoxFilter2<double> filter(2.0, 3.0);

        EXPECT_EQ(2.0, filter.get_xradius());
        EXPECT_EQ(3.0, filter.get_yradius());
    }

    TEST_CASE(Plot)
    {
        const BoxFilter2<double> filter(2.0, 3.0);
        plot(filter, "Box Reconstruction Filter", "unit tests/outputs/test_math_filter_boxfilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_TriangleFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        const TriangleFilter2<double> filter(2.0, 3.0);

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const TriangleFilter2<double> filter(2.0, 3.0);
        plot(filter, "Triangle Reconstruction Filter", "unit tests/outputs/test_math_filter_trianglefilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_GaussianFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        // With alpha = 4, exp(-4) is about 0.018, far above the tolerance of 1e-6. The check
        // passes only because the filter subtracts its value at the radius.
        const GaussianFilter2<double> filter(2.0, 3.0, 4.0);

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const GaussianFilter2<double> filter(2.0, 3.0, 4.0);
        // Same radii and alpha as the accurate filter, so that a difference between the two curves
        // comes from the approximation alone.
        const FastGaussianFilter2<double> fast_filter(2.0, 3.0, 4.0);

        GnuplotFile plotfile;
        plotfile.set_title(
            "Gaussian Reconstruction Filter, alpha=" + pretty_scalar(4.0, 1) +
            ", radius=" + pretty_scalar(filter.get_xradius(), 1));
        plotfile.new_plot().set_points(profile<GaussianFilter2<double>, double>(filter)).set_title("Accurate Variant");
        plotfile.new_plot().set_points(profile<FastGaussianFilter2<double>, double>(fast_filter)).set_title("Fast Variant");
        plotfile.write("unit tests/outputs/test_math_filter_gaussianfilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_MitchellFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        const double B = 1.0 / 3;
        // Keeps B + 2C = 1, the usual condition for Mitchell filters. B = 1/3 gives C = 1/3.
        const double C = (1.0 - B) / 2.0;
        const MitchellFilter2<double> filter(2.0, 3.0, B, C);

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const double B = 1.0 / 3;
        const double C = (1.0 - B) / 2.0;
        const MitchellFilter2<double> filter(2.0, 3.0, B, C);
        plot(
            filter,
            "Mitchell Reconstruction Filter, B=" + pretty_scalar(B, 1) + ", C=" + pretty_scalar(C, 1),
            "unit tests/outputs/test_math_filter_mitchellfilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_LanczosFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        // The third argument is tau, as the plot title below shows, and is independent of the two
        // radii.
        const LanczosFilter2<double> filter(2.0, 3.0, 3.0);

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const LanczosFilter2<double> filter(2.0, 3.0, 3.0);
        plot(
            filter,
            "Lanczos Reconstruction Filter, tau=" + pretty_scalar(3.0, 1),
            "unit tests/outputs/test_math_filter_lanczosfilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_BlackmanHarrisFilter2)
{
    using namespace foundation_math_filter_test;

    TEST_CASE(Evaluate_PointsOnDomainBorder_ReturnsZero)
    {
        const BlackmanHarrisFilter2<double> filter(2.0, 3.0);

        EXPECT_TRUE(is_zero_on_domain_border(filter));
    }

    TEST_CASE(Plot)
    {
        const BlackmanHarrisFilter2<double> filter(2.0, 3.0);
        // The fast variant is used in single precision, unlike the accurate one, so its profile
        // below is computed with T = float and widened to double only when the points are stored.
        const FastBlackmanHarrisFilter2<float> fast_filter(2.0f, 3.0f);

        GnuplotFile plotfile;
        plotfile.set_title("Blackman-Harris Reconstruction Filter, radius=" + pretty_scalar(filter.get_xradius(), 1));
        plotfile.new_plot().set_points(profile<BlackmanHarrisFilter2<double>, double>(filter)).set_title("Accurate Variant");
        plotfile.new_plot().set_points(profile<FastBlackmanHarrisFilter2<float>, float>(fast_filter)).set_title("Fast Variant");
        plotfile.write("unit tests/outputs/test_math_filter_blackmanharrisfilter2.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Filter_Values)
{
    TEST_CASE(Evaluate_AtCentre_ReturnsPeakValues)
    {
        EXPECT_EQ(1.0f, BoxFilter2<float>(2.0f, 2.0f).evaluate(0.0f, 0.0f));
        EXPECT_EQ(1.0f, TriangleFilter2<float>(2.0f, 2.0f).evaluate(0.0f, 0.0f));
        // The sinc function is 0/0 at the origin, so getting exactly 1 here requires the filter to
        // treat that point separately.
        EXPECT_EQ(1.0, LanczosFilter2<double>(2.0, 3.0, 3.0).evaluate(0.0, 0.0));

        // This is exp(-8) in single precision, matching alpha = 8. Each axis peaks at 1 - exp(-8)
        // rather than 1, and the 2D peak is the square of that.
        const float shift = 0.00033546262f;
        EXPECT_EQ((1.0f - shift) * (1.0f - shift), GaussianFilter2<float>(2.0f, 2.0f, 8.0f).evaluate(0.0f, 0.0f));

        // The Mitchell centre value per axis is 1 - B/3, which is 8/9 for B = 1/3.
        const float a0 = 0.88888896f;
        EXPECT_FEQ(a0 * a0, MitchellFilter2<float>(2.0f, 2.0f, 1.0f / 3.0f, 1.0f / 3.0f).evaluate(0.0f, 0.0f));
        // The peak lies slightly above 1 on each axis, so code that uses this filter must not
        // assume a centre value of exactly 1.
        EXPECT_FEQ_EPS(1.00006 * 1.00006, BlackmanHarrisFilter2<double>(2.0, 3.0).evaluate(0.0, 0.0), 1.0e-9);
    }

    TEST_CASE(Constructor_GivenFastGaussian_ComputesShiftWithFastExp)
    {
        // The shift is fast_exp(-alpha) in single precision, widened.
        const FastGaussianFilter2<double> filter(2.0, 3.0, 4.0);
        // The true exp(-4) is about 0.0183156, some 8e-7 more than this value. The exact
        // comparison that follows would therefore fail if the shift were computed with the
        // standard exponential.
        const double one_minus_shift_double = 1.0 - 0.018314838409423828;
        EXPECT_EQ(one_minus_shift_double * one_minus_shift_double, filter.evaluate(0.0, 0.0));
        // The border value is only held to within 1e-6 here, whereas the accurate float Gaussian
        // must return exactly zero in the next case.
        EXPECT_FEQ_EPS(0.0, filter.evaluate(2.0, 0.0), 1.0e-6);

        // Agrees with the accurate exp(-8) used in the previous case to five significant digits
        // and differs from the sixth on.
        const float one_minus_shift = 1.0f - 0.00033546425f;
        EXPECT_EQ(one_minus_shift * one_minus_shift, FastGaussianFilter2<float>(2.0f, 2.0f, 8.0f).evaluate(0.0f, 0.0f));
    }

    TEST_CASE(Evaluate_GivenGaussianAtRadius_ReturnsExactlyZero)
    {
        // An exact zero needs the exponential at the radius to round to the very same float as the
        // stored shift. Computing the two in different ways or precisions could leave a small
        // residue.
        EXPECT_EQ(0.0f, GaussianFilter2<float>(2.0f, 2.0f, 8.0f).evaluate(2.0f, 0.0f));
    }

    TEST_CASE(Evaluate_GivenMitchellAtHalfRadius_IsContinuous)
    {
        // |w| = 1 takes the outer piece; both pieces give 1/18 there.
        const MitchellFilter2<double> filter(2.0, 2.0, 1.0 / 3.0, 1.0 / 3.0);
        // Dividing by the centre value cancels the y factor and leaves the x factor relative to
        // its peak.
        const double inner = filter.evaluate(0.9999999, 0.0) / filter.evaluate(0.0, 0.0);
        const double outer = filter.evaluate(1.0, 0.0) / filter.evaluate(0.0, 0.0);

        // The expected ratio is (1/18) / (8/9) = 1/16, or 0.0625.
        EXPECT_FEQ_EPS(1.0 / 18.0 / (8.0 / 9.0), outer, 1.0e-12);
        // The tolerance is looser here because the inner sample lies 1e-7 before the joint, where
        // the curve has a slope and the value differs slightly.
        EXPECT_FEQ_EPS(outer, inner, 1.0e-5);
    }

    TEST_CASE(Evaluate_GivenTriangleOutsideDomain_DoesNotClamp)
    {
        // Each axis gives 1 - 3/2 = -0.5, and the two negative factors multiply to +0.25. Callers
        // must therefore keep points inside the domain, as profile() does.
        EXPECT_EQ(0.25f, TriangleFilter2<float>(2.0f, 2.0f).evaluate(3.0f, 3.0f));
    }

    TEST_CASE(Evaluate_GivenFastBlackmanHarris_StaysCloseToExact)
    {
        const BlackmanHarrisFilter2<float> exact(2.0f, 2.0f);
        const FastBlackmanHarrisFilter2<float> fast(2.0f, 2.0f);

        // Keeps the largest gap between the two variants found along y = 0.
        float max_deviation = 0.0f;
        for (std::size_t i = 0; i <= 1000; ++i)
        {
            // Covers -2 to 2 in steps of 0.004. The loop bound is inclusive, so both borders are
            // sampled, and i = 500 hits the centre.
            const float x = -2.0f + 4.0f * static_cast<float>(i) / 1000.0f;
            max_deviation = std::max(max_deviation, std::abs(exact.evaluate(x, 0.0f) - fast.evaluate(x, 0.0f)));
        }

        EXPECT_LT(1.0e-3f, max_deviation);
        // The fast variant is expected to stay near 2.1e-4 at the radius instead of reaching zero,
        // which is more than is_zero_on_domain_border() tolerates.
        EXPECT_FEQ_EPS(2.1e-4f, fast.evaluate(2.0f, 0.0f), 0.1f);
    }
}
