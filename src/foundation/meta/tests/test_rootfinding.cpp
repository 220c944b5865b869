/*
 * Checks Newton root finding on functions whose roots are known: several roots in one interval,
 * none at all, a root with zero slope, and a step that leaves the interval.
 */
#include "foundation/math/rootfinding.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_RootFinding)
{
    // Collects the reported roots in the order in which they arrive.
    struct Roots
    {
        std::vector<double> m_roots;

        void operator()(const double root)
        {
            m_roots.push_back(root);
        }
    };

    TEST_CASE(FindMultipleRootsNewton_GivenCosineOverSeveralPeriods_FindsEveryRootOnce)
    {
        const auto f = [](const double x) { return std::cos(x); };
        const auto df = [](const double x) { return -std::sin(x); };

        Roots roots;
        // The π/4 passed here is shorter than the π between neighbouring roots. Over [0, 6π] the
        // roots are π/2, 3π/2 and so on up to 11π/2, six in all.
        find_multiple_roots_newton(f, df, 0.0, 3.0 * TwoPi<double>(), HalfPi<double>() / 2.0, roots);

        // Stops the case on a wrong count, before the loop indexes the vector.
        ASSERT_EQ(6, roots.m_roots.size());
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_FEQ_EPS(HalfPi<double>() + i * Pi<double>(), roots.m_roots[i], 1.0e-9);
    }

    TEST_CASE(FindRootNewton_GivenNoSignChange_FindsNothing)
    {
        const auto f = [](const double x) { return x * x + 1.0; };
        const auto df = [](const double x) { return 2.0 * x; };

        // Serves as a marker: a failed search must leave it untouched.
        double root = -1.0;
        EXPECT_FALSE(find_root_newton(f, df, -1.0, 2.0, root));
        EXPECT_EQ(-1.0, root);
    }

    TEST_CASE(FindRootNewton_GivenFunctionVanishingAtFlatSpot_ReportsIt)
    {
        // f'(0) = 0: a Newton step from there would divide by zero.
        const auto f = [](const double x) { return x * x * x; };
        const auto df = [](const double x) { return 3.0 * x * x; };

        // The middle of [-1, 1] is exactly 0, where function and slope both vanish. The value must
        // therefore be tested before dividing by the slope.
        double root = -1.0;
        EXPECT_TRUE(find_root_newton(f, df, -1.0, 1.0, root));
        EXPECT_EQ(0.0, root);
    }

    TEST_CASE(FindRootNewton_WhenIterateLeavesInterval_ClampsIt)
    {
        // From the middle, the first step overshoots far below the interval.
        const auto f = [](const double x) { return std::atan(x); };
        const auto df = [](const double x) { return 1.0 / (1.0 + x * x); };

        // The middle is 2, where atan is 1.107 and the slope 0.2. The step of 5.54 leads to -3.54,
        // below the lower bound of -1.
        double root = -1.0;
        EXPECT_TRUE(find_root_newton(f, df, -1.0, 5.0, root));
        EXPECT_TRUE(std::abs(root) < 1.0e-6);
    }
}
