/*
 * Checks the error function, its inverse, the log-gamma function and quotients of gamma values
 * against known values, symmetry and round trips.
 */
#include "foundation/math/scalar.h"
#include "foundation/math/specialfunctions.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_SpecialFunctions)
{
    TEST_CASE(Erf_GivenZero_ReturnsZero)
    {
        EXPECT_EQ(0.0f, std::abs(foundation::erf(0.0f)));
    }

    TEST_CASE(Erf_IsOdd)
    {
        // Compared exactly, without a tolerance: changing the sign of x may change nothing but the
        // sign of the result.
        for (const float x : { 0.1f, 0.5f, 1.0f, 2.5f })
            EXPECT_EQ(-foundation::erf(x), foundation::erf(-x));
    }

    TEST_CASE(Erf_MatchesReferenceValues)
    {
        EXPECT_FEQ_EPS(0.0f, foundation::erf(0.5f) - 0.52049988f, 2.0e-7f);
        EXPECT_FEQ_EPS(0.0f, foundation::erf(1.0f) - 0.84270079f, 2.0e-7f);
    }

    TEST_CASE(ErfInv_GivenPlusOrMinusOne_ReturnsFiniteClampedValues)
    {
        // The true inverse is infinite at 1, so the input has to be clamped to 0.99999 first; both
        // calls then give the same finite value.
        EXPECT_EQ(foundation::erf_inv(0.99999f), foundation::erf_inv(1.0f));
        EXPECT_EQ(foundation::erf_inv(-0.99999f), foundation::erf_inv(-1.0f));
        EXPECT_TRUE(std::isfinite(foundation::erf_inv(1.0f)));
    }

    TEST_CASE(ErfInv_InvertsErf)
    {
        for (const float y : { -0.999f, -0.9f, -0.5f, -0.1f, 0.0f, 0.3f, 0.7f, 0.95f, 0.9999f })
            EXPECT_FEQ_EPS(0.0f, foundation::erf(foundation::erf_inv(y)) - y, 1.0e-5f);
    }

    TEST_CASE(Gamma_ReturnsLogarithmOfGamma)
    {
        EXPECT_FEQ_EPS(0.0f, foundation::gamma(1.0f), 1.0e-5f);
        // Gamma(5) = 4! = 24, and the function returns the logarithm of that; likewise
        // log(Gamma(1)) = log(1) = 0.
        EXPECT_FEQ_EPS(std::log(24.0f), foundation::gamma(5.0f), 1.0e-5f);
    }

    TEST_CASE(GammaFraction_MatchesQuotientsOfGamma)
    {
        EXPECT_FEQ_EPS(1.0f, gamma_fraction(1.0f, 2.0f), 1.0e-5f);
        // Gamma(1.5) = sqrt(pi) / 2 = 0.886227 and Gamma(2) = 1.
        EXPECT_FEQ_EPS(0.88622693f, gamma_fraction(1.5f, 2.0f), 1.0e-5f);
        EXPECT_FEQ_EPS(static_cast<float>(std::tgamma(7.5) / std::tgamma(8.0)), gamma_fraction(7.5f, 8.0f), 1.0e-5f);
    }
}
