/*
 * Checks that the phase functions behave as probability densities over directions: evaluate must
 * integrate to one, and sample must return unit directions together with the density evaluate
 * gives for them. The sample points come from a Halton sequence, so the runs are deterministic and
 * the tolerances can be tight.
 */
#include "foundation/math/phasefunction.h"
#include "foundation/math/qmc.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_PhaseFunction)
{
    const std::size_t Bases[] = { 2, 3 };

    // Gives the i-th two-dimensional Halton point in bases 2 and 3; index 1 is (1/2, 1/3). The
    // loops start at index 0, which is the corner (0, 0), so sampling is also tried at the edge of
    // its domain.
    Vector2f sample_point(const std::size_t i)
    {
        return halton_sequence<float, 2>(Bases, i);
    }

    TEST_CASE(HenyeyPhaseFunction_GivenZeroAsymmetry_IsIsotropic)
    {
        const HenyeyPhaseFunction phase(0.0f);
        const Vector3f wo(0.0f, 1.0f, 0.0f);

        // With g = 0 the density no longer depends on the angle, so a perpendicular and an
        // opposite direction must both give 1 / (4 pi), about 0.0796.
        EXPECT_FEQ(RcpFourPi<float>(), phase.evaluate(wo, Vector3f(1.0f, 0.0f, 0.0f)));
        EXPECT_FEQ(RcpFourPi<float>(), phase.evaluate(wo, Vector3f(0.0f, -1.0f, 0.0f)));
    }

    TEST_CASE(HenyeyPhaseFunction_Sample_ReturnsDensityOfSampledDirection)
    {
        // The two directions along z are where building a frame around a vector tends to
        // degenerate; the third is a general direction.
        const Vector3f Outgoing[] =
        {
            Vector3f(0.0f, 0.0f, -1.0f),
            Vector3f(0.0f, 0.0f, 1.0f),
            normalize(Vector3f(1.0f, 2.0f, -3.0f))
        };

        for (const float g : { -0.7f, 0.3f, 0.9f })
        {
            const HenyeyPhaseFunction phase(g);

            for (const Vector3f& wo : Outgoing)
            {
                bool consistent = true;

                for (std::size_t i = 0; i < 64; ++i)
                {
                    Vector3f wi;
                    const float pdf = phase.sample(wo, sample_point(i), wi);
                    consistent = consistent && feq(norm(wi), 1.0f, 1.0e-4f) && feq(pdf, phase.evaluate(wo, wi), 1.0e-3f);
                }

                EXPECT_TRUE(consistent);
            }
        }
    }

    TEST_CASE(HenyeyPhaseFunction_IntegratesToOneOverTheSphere)
    {
        const HenyeyPhaseFunction phase(0.6f);
        const Vector3f wo = normalize(Vector3f(0.3f, -0.5f, 0.8f));
        const std::size_t SampleCount = 65536;

        double sum = 0.0;
        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            const Vector3f wi = sample_sphere_uniform(sample_point(i));
            sum += phase.evaluate(wo, wi);
        }

        // Uniform directions have density 1 / (4 pi), so the integral is estimated by the average
        // value times 4 pi.
        EXPECT_FEQ_EPS(1.0, sum * 4.0 * Pi<double>() / SampleCount, 1.0e-2);
    }

    TEST_CASE(HenyeyPhaseFunction_GivenPositiveAsymmetry_FavoursDirectionsNearOutgoing)
    {
        const HenyeyPhaseFunction phase(0.8f);
        const Vector3f wo(0.0f, 1.0f, 0.0f);

        float mean_cosine = 0.0f;
        for (std::size_t i = 0; i < 1024; ++i)
        {
            Vector3f wi;
            phase.sample(wo, sample_point(i), wi);
            // The directions are already distributed according to the phase function, so a plain
            // average needs no weights. A flipped direction convention would give about -0.8.
            mean_cosine += dot(wo, wi);
        }

        // The mean cosine of Henyey-Greenstein is g.
        EXPECT_FEQ_EPS(0.8f, mean_cosine / 1024.0f, 1.0e-2f);
    }

    TEST_CASE(IsotropicPhaseFunction_Sample_ReturnsUnitDirectionsAndConstantDensity)
    {
        const IsotropicPhaseFunction phase;
        const Vector3f wo(1.0f, 0.0f, 0.0f);

        bool valid = true;
        for (std::size_t i = 0; i < 64; ++i)
        {
            Vector3f wi;
            const float pdf = phase.sample(wo, sample_point(i), wi);
            valid = valid && feq(norm(wi), 1.0f, 1.0e-5f) && pdf == RcpFourPi<float>() && phase.evaluate(wo, wi) == pdf;
        }

        EXPECT_TRUE(valid);
    }
}
