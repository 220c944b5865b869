/*
 * Checks microfacet distributions numerically on fixed point sets, so the sample points are the
 * same in each run. The first suite evaluates D and G1: their sign, the value of D at the horizon,
 * the integral of D, and a weak white furnace test that combines the two. Its shared templates
 * take a distribution object, and an adapter supplies the extra parameter that one distribution
 * needs. The second suite draws normals with sample() and compares their moments with those
 * obtained by integrating the matching density. Directions use a local frame with +Y as the pole,
 * so y is the cosine of the polar angle.
 */
#include "foundation/math/fp.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmc.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

using namespace foundation;

TEST_SUITE(Foundation_Math_Microfacet)
{
    const std::size_t PositivityTestSampleCount = 256;

    // Direction i of the n Hammersley directions of the upper hemisphere.
    Vector3f hemisphere_direction(const std::size_t i, const std::size_t n)
    {
        // One base is enough for two dimensions, because the first Hammersley coordinate is i / n.
        // The set therefore depends on n: direction 5 of 128 is not direction 5 of 256.
        static const std::size_t Bases[] = { 2 };
        const Vector2f s = hammersley_sequence<float, 2>(Bases, n, i);
        return sample_hemisphere_uniform(s);
    }

    template <typename MDF>
    bool is_positive(const MDF& mdf, const float alpha_x, const float alpha_y, const std::size_t sample_count)
    {
        // Zero is accepted, since a distribution may vanish toward the horizon. Only a value below
        // zero ends the loop early.
        for (std::size_t i = 0; i < sample_count; ++i)
        {
            if (mdf.D(hemisphere_direction(i, sample_count), alpha_x, alpha_y) < 0.0f)
                return false;
        }

        return true;
    }

    // The integral of D(h) cos(theta) over the hemisphere, for an isotropic D.
    template <typename MDF>
    float integrate(const MDF& mdf, const float alpha)
    {
        // This count is also baked into the first factor of the return statement, so the two must
        // change together.
        const std::size_t SampleCount = 8192;

        float sum = 0.0f;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            // The radical inverse spreads theta evenly over [0, pi/2) in a scattered order: i = 1
            // gives 0.5 and theta = pi/4, i = 2 gives 0.25 and theta = pi/8.
            const float theta = radical_inverse_base2<float>(i) * HalfPi<float>();
            // An isotropic D does not depend on phi, so the normal can stay in the plane phi = 0
            // and the integral over phi becomes a plain factor.
            const Vector3f h(std::sin(theta), std::cos(theta), 0.0f);
            sum += mdf.D(h, alpha, alpha) * std::cos(theta) * std::sin(theta);
        }

        // The first factor is the theta step, (pi / 2) / 8192 = 0.0001917476. The second is 2 pi,
        // for the full turn in phi.
        return sum * 0.0001917476f * 6.2831855f;
    }

    // Extremes over all outgoing directions of one run. If the smallest and the largest integral
    // are both close to 1, the integral for each direction in between is too.
    struct WeakWhiteFurnaceTestResult
    {
        float m_min_G1;
        float m_max_G1;
        float m_min_result;
        float m_max_result;
    };

    // Integrate D(h) G1(wo) / (4 |cos(theta_o)|) over the sphere of incoming directions,
    // for run_count outgoing directions.
    template <typename MDF>
    void weak_white_furnace_test(
        const MDF&                      mdf,
        const std::size_t               run_count,
        const float                     alpha_x,
        const float                     alpha_y,
        const float                     angle_step,
        WeakWhiteFurnaceTestResult&     result)
    {
        // The minima start at the largest finite float and the maxima at its negative, so the
        // first direction replaces them all. With run_count = 0 these starting values would be
        // returned.
        result.m_min_G1 = 3.4028235e38f;
        result.m_max_G1 = -3.4028235e38f;
        result.m_min_result = 3.4028235e38f;
        result.m_max_result = -3.4028235e38f;

        for (std::size_t i = 0; i < run_count; ++i)
        {
            const Vector3f wo = hemisphere_direction(i, run_count);
            // The microfacet normal passed to G1 is the pole, whatever the half vector is. G1 can
            // thus be evaluated once per outgoing direction and used as a constant factor in the
            // sum below.
            const Vector3f m(0.0f, 1.0f, 0.0f);

            const float g = mdf.G1(wo, m, alpha_x, alpha_y);
            result.m_min_G1 = std::min(result.m_min_G1, g);
            result.m_max_G1 = std::max(result.m_max_G1, g);

            // The projected area of a microfacet brings a factor |wo.h|, and the change of
            // variable from h to wi brings 1 / (4 |wo.h|). The two cancel, which leaves only 4
            // |cos(theta_o)| in the denominator.
            const float denom = std::abs(4.0f * wo.y);

            float sum = 0.0f;

            // Theta runs to pi and not pi/2, because a visible microfacet can reflect light below
            // the horizon and that part belongs to the integral. A step of 0.0125 makes about 250
            // by 500 evaluations of D for each outgoing direction, so halving the step makes a
            // test four times slower.
            for (float theta = 0.0f; theta < Pi<float>(); theta += angle_step)
            {
                const float cos_theta = std::cos(theta);
                const float sin_theta = std::sin(theta);

                for (float phi = 0.0f; phi < TwoPi<float>(); phi += angle_step)
                {
                    const Vector3f wi(std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta);
                    const Vector3f h = normalize(wo + wi);

                    // D describes normals of the upper hemisphere only, so half vectors on or
                    // below the horizon add nothing. The factor sin_theta turns the theta and phi
                    // steps into solid angle.
                    if (h.y > 0.0f)
                        sum += mdf.D(h, alpha_x, alpha_y) * sin_theta * g / denom;
                }
            }

            // The two step factors are constant and are applied once, after the summation.
            const float value = sum * angle_step * angle_step;
            result.m_min_result = std::min(result.m_min_result, value);
            result.m_max_result = std::max(result.m_max_result, value);
        }
    }

    // StdMDF through the interface of the other distributions.
    struct StdMDFAdapter
    {
        // Bound at construction because the templates above pass only the two alphas, while D and
        // G1 of StdMDF take gamma as a further argument.
        const float m_gamma;

        explicit StdMDFAdapter(const float gamma) : m_gamma(gamma) {}

        float D(const Vector3f& h, const float alpha_x, const float alpha_y) const
        {
            return StdMDF::D(h, alpha_x, alpha_y, m_gamma);
        }

        float G1(const Vector3f& wo, const Vector3f& m, const float alpha_x, const float alpha_y) const
        {
            return StdMDF::G1(wo, m, alpha_x, alpha_y, m_gamma);
        }
    };

// The inequality requires G1 to vary over the run, so a G1 stuck at one value fails even if the
// integrals come out right. The macro expands to three statements and must not be the body of an
// unbraced if.
#define EXPECT_WEAK_WHITE_FURNACE(result)                       \
    EXPECT_NEQ(result.m_min_G1, result.m_max_G1);               \
    EXPECT_FEQ_EPS(1.0f, result.m_min_result, 0.05f);           \
    EXPECT_FEQ_EPS(1.0f, result.m_max_result, 0.05f)

    TEST_CASE(BlinnMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const BlinnMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 10.0f, 10.0f, PositivityTestSampleCount));
    }

    TEST_CASE(BlinnMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const BlinnMDF mdf;
        // The argument is the zero vector, not a unit vector on the horizon, so it has no azimuth.
        // What is checked is the value D returns when the cosine is exactly zero.
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 10.0f, 10.0f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(BlinnMDF_Integral_EqualsOne)
    {
        const BlinnMDF mdf;
        const float integral = integrate(mdf, 10.0f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(BeckmannMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const BeckmannMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(BeckmannMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const BeckmannMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(BeckmannMDF_Integral_EqualsOne)
    {
        const BeckmannMDF mdf;
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(BeckmannMDF_Isotropic_WeakWhiteFurnace)
    {
        const BeckmannMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.6f, 0.6f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(BeckmannMDF_Anisotropic_WeakWhiteFurnace)
    {
        const BeckmannMDF mdf;
        WeakWhiteFurnaceTestResult result;
        // With unequal alphas both D and G1 depend on the azimuth, which the spread of outgoing
        // directions covers.
        weak_white_furnace_test(mdf, 128, 0.25f, 0.5f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(GGXMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const GGXMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(GGXMDF_Evaluate_GivenCosThetaIsZero_ReturnsLimitValue)
    {
        const GGXMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        // GGX does not vanish at the horizon. Its isotropic form tends to alpha^2 / pi, here 0.25
        // / pi = 0.07957747.
        EXPECT_FEQ(0.07957747f, limit);
    }

    TEST_CASE(GGXMDF_Integral_EqualsOne)
    {
        const GGXMDF mdf;
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(GGXMDF_Isotropic_WeakWhiteFurnace)
    {
        const GGXMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.35f, 0.35f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(GGXMDF_Anisotropic_WeakWhiteFurnace)
    {
        const GGXMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.25f, 0.5f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(WardMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const WardMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(WardMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const WardMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(GTR1MDF_Evaluate_ReturnsNonNegativeValues)
    {
        const GTR1MDF mdf;
        EXPECT_TRUE(is_positive(mdf, 10.0f, 10.0f, PositivityTestSampleCount));
    }

    TEST_CASE(GTR1MDF_Integral_EqualsOne)
    {
        const GTR1MDF mdf;
        const float integral = integrate(mdf, 10.0f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(GTR1MDF_Isotropic_WeakWhiteFurnace)
    {
        const GTR1MDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.21f, 0.21f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(StdMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const StdMDFAdapter mdf(2.0f);
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(StdMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const float limit = StdMDF::D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f, 2.0f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(StdMDF_Integral_EqualsOne)
    {
        const StdMDFAdapter mdf(2.0f);
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(D_GivenNarrowDistributionsNearThePole_MatchesTheDensityOfTheNormalsDirection)
    {
        // The densities of normals a fraction of a milliradian to a few milliradians off
        // the pole, where the narrow distributions peak and where m.y is within a few
        // float spacings of 1. The reference is the model's formula in double precision
        // at the direction of the float normal.
        const double ax = 0.001, ay = 0.002;
        // Within this test the local constant hides the Pi<T>() template used elsewhere in the
        // suite.
        const double Pi = 3.141592653589793;

        // The first argument of m_formula already contains the alphas of the slope term, so a
        // formula needs them only for its normalization. m_isotropic selects ax for both axes of
        // that term and must agree with the alphas that m_d passes.
        struct Row
        {
            const char*                                 m_model;
            std::function<float (const Vector3f&)>      m_d;
            std::function<double (double, double)>      m_formula;     // of tan^2 theta (cos^2 phi / ax^2 + sin^2 phi / ay^2) and cos^2 theta
            bool                                        m_isotropic;
        };

        // The lambdas hold references to ax, ay and Pi, so the rows must not outlive this
        // function. The formulas divide by cos^4 theta, except Ward's, which divides by cos^3. The
        // Student-t row is (1 + s / (shape - 1))^-shape with shape 3, hence s / 2 and the power 3.
        const Row rows[] =
        {
            {
                "GGX", [&](const Vector3f& m) { return GGXMDF::D(m, float(ax), float(ay)); },
                [&](const double s, const double c2) { return 1.0 / (Pi * ax * ay * c2 * c2 * square(1.0 + s)); }, false
            },
            {
                "GGX, isotropic form", [&](const Vector3f& m) { return GGXMDF::D(m, float(ax)); },
                [&](const double s, const double c2) { return 1.0 / (Pi * ax * ax * c2 * c2 * square(1.0 + s)); }, true
            },
            {
                "Beckmann", [&](const Vector3f& m) { return BeckmannMDF::D(m, float(ax), float(ay)); },
                [&](const double s, const double c2) { return std::exp(-s) / (Pi * ax * ay * c2 * c2); }, false
            },
            {
                "Ward", [&](const Vector3f& m) { return WardMDF::D(m, float(ax), float(ax)); },
                [&](const double s, const double c2) { return std::exp(-s) / (Pi * ax * ax * c2 * std::sqrt(c2)); }, true
            },
            {
                "Student-t of shape 3", [&](const Vector3f& m) { return StdMDF::D(m, float(ax), float(ay), 3.0f); },
                [&](const double s, const double c2) { return 1.0 / (Pi * ax * ay * c2 * c2 * std::pow(1.0 + s / 2.0, 3.0)); }, false
            }
        };

        for (const Row& row : rows)
        {
            // At theta = 2.0e-4 the cosine is 1 - 2.0e-8, which rounds to 1 in float, so m.y alone
            // no longer holds the angle. The angle still matters: with both alphas at 0.001 the
            // slope term is 0.2^2 = 0.04, and GGX falls to 1 / 1.04^2 = 0.925 of its peak. A
            // density computed from 1 - m.y^2 would miss that 7.5 percent, far more than the
            // tolerance.
            for (const double theta : { 2.0e-4, 1.0e-3, 3.0e-3 })
            {
                const double phi = 0.7;
                const Vector3f m(
                    static_cast<float>(std::sin(theta) * std::cos(phi)),
                    static_cast<float>(std::cos(theta)),
                    static_cast<float>(std::sin(theta) * std::sin(phi)));

                // The direction of m as it is in floats.
                const double x = m.x, y = m.y, z = m.z;
                // These are ratios of squared components, so the rounding error in the length of m
                // cancels and only its direction counts.
                const double tan2 = (x * x + z * z) / (y * y);
                const double cos2 = y * y / (x * x + y * y + z * z);
                const double cos2_phi = x * x / (x * x + z * z);
                const double ry = row.m_isotropic ? ax : ay;
                const double scaled_tan2 = tan2 * (cos2_phi / (ax * ax) + (1.0 - cos2_phi) / (ry * ry));

                const double expected = row.m_formula(scaled_tan2, cos2);
                // The densities here can exceed 100000, so the ratio is compared with 1, which
                // makes the tolerance a relative one.
                EXPECT_FEQ_EPS(1.0, row.m_d(m) / expected, 1.0e-4);
            }
        }
    }

    TEST_CASE(StdMDF_2_GGXMDF_G1_comparison)
    {
        // At gamma = 2 the Student-t form (1 + s / (gamma - 1))^-gamma becomes (1 + s)^-2, which
        // is GGX. The masking terms must then agree as well, here within 0.01.
        const Vector3f m(0.0f, 1.0f, 0.0f);

        for (std::size_t i = 0; i < 128; ++i)
        {
            const Vector3f wo = hemisphere_direction(i, 128);
            const float std_G1 = StdMDF::G1(wo, m, 0.5f, 0.5f, 2.0f);
            const float ggx_G1 = GGXMDF::G1(wo, m, 0.5f, 0.5f);
            EXPECT_FEQ_EPS(std_G1, ggx_G1, 1.0e-2f);
        }
    }

    TEST_CASE(StdMDF_lambda_overflow)
    {
        const Vector3f m(0.0f, 1.0f, 0.0f);

        // Twenty even shapes from 2 to 40, each with 128 directions. Powers grow quickly with
        // gamma, so the upper end is where a float is most likely to overflow.
        for (std::size_t g = 2; g <= 40; g += 2)
        {
            const float gamma = static_cast<float>(g);

            for (std::size_t i = 0; i < 128; ++i)
            {
                const Vector3f wo = hemisphere_direction(i, 128);
                const float std_G1 = StdMDF::G1(wo, m, 0.5f, 0.5f, gamma);
                // is_finite rejects NaN as well as infinity, so an overflow that later turns into
                // inf / inf or inf - inf is caught too.
                EXPECT_TRUE(FP<float>::is_finite(std_G1));
            }
        }
    }

    TEST_CASE(StdMDF_D_overflow)
    {
        for (std::size_t g = 2; g <= 40; g += 2)
        {
            const float gamma = static_cast<float>(g);

            for (std::size_t i = 0; i < 128; ++i)
            {
                const Vector3f wo = hemisphere_direction(i, 128);
                // The hemisphere direction serves as the microfacet normal here, not as an
                // outgoing direction.
                const float std_D = StdMDF::D(wo, 0.5f, 0.5f, gamma);
                EXPECT_TRUE(FP<float>::is_finite(std_D));
            }
        }
    }

    TEST_CASE(StdMDF_Isotropic_WeakWhiteFurnace)
    {
        const StdMDFAdapter mdf(2.0f);
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.6f, 0.6f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

#undef EXPECT_WEAK_WHITE_FURNACE
}

TEST_SUITE(Foundation_Math_Microfacet_Sampling)
{
    // A distribution with its parameters, the density of its sample() and the
    // region of normals that sample() can return.
    template <typename MDF>
    struct Sampled
    {
        // The wrappers are aggregates. SampledVisible<GGXMDF>{ 0.25f, 0.6f } reaches these two
        // base fields by brace elision, so their order matters, and adding a constructor or a
        // virtual method would take this form of initialization away.
        float m_alpha_x;
        float m_alpha_y;

        Vector3f sample(const Vector3f& v, const Vector2f& s) const { return MDF::sample(v, s, m_alpha_x, m_alpha_y); }
        float density(const Vector3f& v, const Vector3f& m) const { return MDF::pdf(v, m, m_alpha_x, m_alpha_y); }
        static bool in_support(const Vector3f& v, const Vector3f& m) { return true; }
    };

    // The visible normals: pdf() has the density's form, and only normals facing v are drawn.
    template <typename MDF>
    struct SampledVisible : Sampled<MDF>
    {
        // This hides the base version and does not override it. It takes effect because
        // compute_moments() is a template on the concrete type; a call through a Sampled<MDF>
        // reference would get the base version.
        static bool in_support(const Vector3f& v, const Vector3f& m) { return dot(v, m) > 0.0f; }
    };

    // pdf() is not the density of sample(), which draws D(m) cos(theta).
    struct SampledBlinn : Sampled<BlinnMDF>
    {
        // D is normalized over projected solid angle, so D times the cosine m.y is a density over
        // solid angle that integrates to one, as compute_moments() requires. It hides the base's
        // density() in the same way.
        float density(const Vector3f& v, const Vector3f& m) const { return BlinnMDF::D(m, m_alpha_x, m_alpha_y) * m.y; }
    };

    struct SampledStd
    {
        float m_alpha_x;
        float m_alpha_y;
        float m_gamma;

        Vector3f sample(const Vector3f& v, const Vector2f& s) const { return StdMDF::sample(v, s, m_alpha_x, m_alpha_y, m_gamma); }
        float density(const Vector3f& v, const Vector3f& m) const { return StdMDF::pdf(v, m, m_alpha_x, m_alpha_y, m_gamma); }
        static bool in_support(const Vector3f& v, const Vector3f& m) { return true; }
    };

    // The mean of (m.x, m.y, m.z, m.x^2) over the normals drawn for v, and the
    // same moments of the density by a midpoint rule over the hemisphere, with
    // the density's integral in the last component.
    struct Moments
    {
        Vector4d    m_drawn;
        Vector4d    m_expected;
        double      m_integral;
        // True only if each drawn normal has y >= 0 and a length within 1.0e-5 of 1. A NaN
        // component makes a comparison false and so clears the flag.
        bool        m_unit_upper;
    };

    template <typename Distribution>
    Moments compute_moments(const Distribution& distribution, const Vector3f& v)
    {
        const std::size_t SampleCount = 16384;
        const std::size_t ThetaCount = 512;
        const std::size_t PhiCount = 1024;
        static const std::size_t Bases[] = { 2, 3 };

        Moments moments;
        moments.m_drawn = Vector4d(0.0);
        moments.m_expected = Vector4d(0.0);
        moments.m_integral = 0.0;
        moments.m_unit_upper = true;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            // The Halton sequence starts at index 0 with the point (0, 0), so the corner of the
            // sample square is part of the test.
            const Vector3f m = distribution.sample(v, halton_sequence<float, 2>(Bases, i));
            moments.m_unit_upper = moments.m_unit_upper && m.y >= 0.0f && std::abs(norm(m) - 1.0f) < 1.0e-5f;
            // The second moment of x is there because the means alone can miss a lobe that points
            // the right way but has the wrong width.
            moments.m_drawn += Vector4d(m.x, m.y, m.z, m.x * m.x);
        }

        moments.m_drawn /= static_cast<double>(SampleCount);

        const double d_theta = HalfPi<double>() / ThetaCount;
        const double d_phi = TwoPi<double>() / PhiCount;

        for (std::size_t i = 0; i < ThetaCount; ++i)
        {
            // Cell centers keep theta away from both ends: the first is about 0.0015, not 0, and
            // the last stays as far below pi/2.
            const double theta = (static_cast<double>(i) + 0.5) * d_theta;

            for (std::size_t j = 0; j < PhiCount; ++j)
            {
                const double phi = (static_cast<double>(j) + 0.5) * d_phi;
                const Vector3f m(
                    static_cast<float>(std::cos(phi) * std::sin(theta)),
                    static_cast<float>(std::cos(theta)),
                    static_cast<float>(std::sin(phi) * std::sin(theta)));

                // Normals that sample() cannot return must not contribute, or the expected moments
                // would include mass that is never drawn.
                if (!distribution.in_support(v, m))
                    continue;

                // The density is per unit solid angle, and sin(theta) d_theta d_phi is the solid
                // angle of the cell.
                const double weight = distribution.density(v, m) * std::sin(theta) * d_theta * d_phi;
                // The moments are not divided by the integral afterwards, so they are comparable
                // with the drawn means only if the density integrates to one. The macro below
                // checks that separately.
                moments.m_expected += weight * Vector4d(m.x, m.y, m.z, m.x * m.x);
                moments.m_integral += weight;
            }
        }

        return moments;
    }

    double max_abs_difference(const Vector4d& lhs, const Vector4d& rhs)
    {
        double result = 0.0;
        for (std::size_t i = 0; i < 4; ++i)
            result = std::max(result, std::abs(lhs[i] - rhs[i]));
        return result;
    }

    // The view direction is about 32 degrees off the pole, with x and z of different size and
    // opposite sign, so that swapped axes or a lost sign would move the moments.
    const Vector3f V = normalize(Vector3f(0.4f, 0.8f, -0.3f));

// The braces give each use its own scope, so one test can use the macro twice. The distribution
// must be passed in parentheses, because the preprocessor would split the argument at the comma of
// a braced initializer.
#define EXPECT_SAMPLES_FOLLOW_DENSITY(distribution, v)                          \
    {                                                                           \
        const Moments moments = compute_moments(distribution, v);               \
        EXPECT_TRUE(moments.m_unit_upper);                                      \
        EXPECT_FEQ_EPS(1.0, moments.m_integral, 1.0e-2);                        \
        EXPECT_LT(2.0e-3, max_abs_difference(moments.m_expected, moments.m_drawn)); \
    }

    TEST_CASE(BlinnMDF_Sample_FollowsProjectedDistribution)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledBlinn{ 20.0f, 20.0f }), V);
    }

    TEST_CASE(BeckmannMDF_Sample_FollowsPdf)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledVisible<BeckmannMDF>{ 0.5f, 0.5f }), V);
        // Unequal alphas tie the lobe to the axes, so exchanging alpha_x and alpha_y would change
        // the moment of x^2.
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledVisible<BeckmannMDF>{ 0.25f, 0.6f }), V);
    }

    TEST_CASE(GGXMDF_Sample_FollowsPdf)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledVisible<GGXMDF>{ 0.5f, 0.5f }), V);
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledVisible<GGXMDF>{ 0.25f, 0.6f }), V);
    }

    TEST_CASE(WardMDF_Sample_FollowsPdf)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((Sampled<WardMDF>{ 0.3f, 0.3f }), V);
    }

    TEST_CASE(GTR1MDF_Sample_FollowsPdf)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((Sampled<GTR1MDF>{ 0.4f, 0.4f }), V);
    }

    TEST_CASE(StdMDF_Sample_FollowsPdf)
    {
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledStd{ 0.5f, 0.5f, 3.0f }), V);
        // A shape that is not an integer, together with unequal alphas, exercises the general form
        // of the distribution.
        EXPECT_SAMPLES_FOLLOW_DENSITY((SampledStd{ 0.3f, 0.6f, 2.5f }), V);
    }

#undef EXPECT_SAMPLES_FOLLOW_DENSITY
}
