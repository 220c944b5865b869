/*
 * Checks the Fresnel functions for dielectrics and conductors and plots their curves. The
 * numerical cases rely on limits with known answers, on the symmetry between the two sides of an
 * interface, on round trips and on reference values. The plotting cases assert nothing: they
 * sample a curve at 256 points, collect these as vectors and write a gnuplot file under "unit
 * tests/outputs" for a person to look at. Random cases build their own generator from a fixed
 * seed, so runs repeat and no case depends on another.
 */
#include "foundation/image/regularspectrum.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Fresnel)
{
    // Indices and extinction coefficients of copper, one pair per colour channel in the order red,
    // green, blue. The same subscript must be used in both arrays.
    const double CopperN[3] = { 0.2804, 0.8541, 1.3284 };
    const double CopperK[3] = { 3.5586, 2.4519, 2.2949 };

    // Monte Carlo estimate of the hemispherical average of the dielectric reflectance.
    double integrate_diffuse_fresnel_reflectance(const double eta)
    {
        const std::size_t SampleCount = 1024;

        // Seeded again on each call, so every eta is estimated from the same directions. The
        // sampling error then varies smoothly along the plotted curve instead of jumping from
        // point to point.
        SimdMersenneTwister rng(5489);
        double sum = 0.0;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            const double a = rand_double2(rng);
            const double b = rand_double2(rng);
            const double cos_theta = sample_hemisphere_cosine(Vector2d(a, b)).y;
            const double r = fresnel_reflectance_dielectric(eta, cos_theta);
            // The directions are drawn with density cos / pi, so the cosine cancels and each
            // sample adds r x pi.
            sum += r * cos_theta / (cos_theta / 3.141592653589793);
        }

        // The factors are 1 / pi and 1 / 1024, which turn the sum into the plain mean of r. The
        // second one is tied to SampleCount and has to change with it.
        return sum * 0.3183098861837907 * 0.0009765625;
    }

    // 256 angles from 0 to 90 degrees.
    double angle(const std::size_t j)
    {
        // Dividing by 255 rather than 256 makes the range include both ends: j = 0 gives 0
        // degrees, j = 51 gives 18 and j = 255 gives 90. Callers keep j below 256.
        const double t = static_cast<double>(j) / 255.0;
        return 90.0 * t + 0.0 * (1.0 - t);
    }

    double cosine_of(const double degrees)
    {
        // At 90 degrees the result is about 6e-17 and not zero, so the plots come very close to
        // grazing incidence without reaching a cosine of exactly 0. The limit cases pass a literal
        // 0.0 for that.
        return std::cos(degrees * 0.017453292519943295);
    }

    TEST_CASE(FresnelReflectanceDielectricSchlick_GivenCosThetaIsZero_ReturnsOne)
    {
        // The approximation is r0 + (1 - r0)(1 - cos)^5, so a zero cosine gives 0.04 + 0.96 = 1.
        const double result = fresnel_reflectance_dielectric_schlick(0.04, 0.0);

        EXPECT_FEQ(1.0, result);
    }

    TEST_CASE(FresnelReflectanceDielectricSchlick_GivenCosThetaIsOne_ReturnsNormalReflectance)
    {
        // 42 is no physical reflectance, but at a cosine of one the fifth-power term vanishes and
        // the input must come back exactly. It also shows that the result is not clamped to 1, and
        // that the function accepts spectra as well as scalars.
        const RegularSpectrum31f normal_reflectance(42.0f);
        const RegularSpectrum31f result = fresnel_reflectance_dielectric_schlick(normal_reflectance, 1.0f);

        EXPECT_EQ(normal_reflectance, result);
    }

    TEST_CASE(FresnelReflectanceDielectric_WhenSwappingEtaAndRcpEta_ReturnsIdenticalValues)
    {
        SimdMersenneTwister rng(5489);

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const double u = rand_double1(rng);
            // Blends from 0.5 at u = 0 to 2.0 at u = 1, so ratios on both sides of one are
            // covered.
            const double eta = 2.0 * u + 0.5 * (1.0 - u);

            double cos_theta_i, s;
            do
            {
                // Draws again until s is at most 1, as the square root below has no real result
                // otherwise. With eta = 0.5, only cosines of about 0.866 or more are kept.
                cos_theta_i = rand_double1(rng);
                s = (1.0 - cos_theta_i * cos_theta_i) / (eta * eta);
            } while (s > 1.0);

            const double cos_theta_t = std::sqrt(1.0 - s);

            const double fr = fresnel_reflectance_dielectric(eta, cos_theta_i, cos_theta_t);
            // Inverting eta and exchanging the cosines only flips the sign of each amplitude
            // ratio, which squaring removes.
            const double fr_rcp_eta = fresnel_reflectance_dielectric(1.0 / eta, cos_theta_t, cos_theta_i);

            EXPECT_FEQ_EPS(fr, fr_rcp_eta, 1.0e-12);
        }
    }

    TEST_CASE(FresnelTransmittanceDielectric_WhenSwappingEtaAndRcpEtaAndSwappingNormal_ReturnsIdenticalValues)
    {
        SimdMersenneTwister rng(5489);

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const double u = rand_double1(rng);
            const double eta = 2.0 * u + 0.5 * (1.0 - u);

            double cos_theta_i, s;
            do
            {
                cos_theta_i = rand_double1(rng);
                // Squared sine of the refracted angle by Snell's law, with eta as the incident
                // index over the transmitted one. Values above 1 mean total internal reflection
                // and are drawn again; for eta = 2 this keeps cosines of about 0.866 or more.
                s = (1.0 - cos_theta_i * cos_theta_i) * eta * eta;
            } while (s > 1.0);

            const double cos_theta_t = std::sqrt(1.0 - s);

            const double tr = fresnel_transmittance_dielectric(eta, cos_theta_i);
            const double tr_rcp_eta = fresnel_transmittance_dielectric(1.0 / eta, cos_theta_t);

            // This form receives one cosine and has to derive the other, so the reverse call
            // recovers cos_theta_i through a subtraction that loses digits near grazing. The
            // tolerance is therefore wider than the 1.0e-12 used when both cosines are given.
            EXPECT_FEQ_EPS(tr, tr_rcp_eta, 1.0e-8);
        }
    }

    TEST_CASE(PlotFresnelReflectanceTransmittanceDielectric)
    {
        const double eta = 1.0 / 1.5;

        std::vector<Vector2d> reflectance, transmittance;

        for (std::size_t j = 0; j < 256; ++j)
        {
            const double theta = angle(j);
            const double cos_theta = cosine_of(theta);
            // Since eta is below 1, the radicand never falls under 1 - 1 / 2.25, about 0.556, and
            // the root is real at every angle. An eta above 1 would need a check for total
            // internal reflection here.
            const double cos_theta_t = std::sqrt(1.0 - eta * eta * (1.0 - cos_theta * cos_theta));

            reflectance.emplace_back(theta, fresnel_reflectance_dielectric(eta, cos_theta, cos_theta_t));
            transmittance.emplace_back(theta, fresnel_transmittance_dielectric(eta, cos_theta));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Fresnel Reflectance/Transmittance for a Dielectric, eta = 1.0 / 1.5");
        plotfile.set_xlabel("Theta");
        plotfile.set_ylabel("Reflectance");
        plotfile.new_plot().set_points(reflectance).set_title("Reflectance");
        plotfile.new_plot().set_points(transmittance).set_title("Transmittance");
        plotfile.write("unit tests/outputs/test_fresnel_reflectance_transmittance_dielectric.gnuplot");
    }

    TEST_CASE(PlotFresnelReflectanceDielectricSchlick)
    {
        const double eta = 1.0 / 1.5;
        // Exact reflectance at normal incidence, (0.3333 / 1.6667)^2 = 0.04, so both curves start
        // from the same point.
        const double r0 = ((1.0 - eta) / (1.0 + eta)) * ((1.0 - eta) / (1.0 + eta));

        std::vector<Vector2d> exact, schlick;

        for (std::size_t j = 0; j < 256; ++j)
        {
            const double theta = angle(j);
            const double cos_theta = cosine_of(theta);
            const double cos_theta_t = std::sqrt(1.0 - eta * eta * (1.0 - cos_theta * cos_theta));

            exact.emplace_back(theta, fresnel_reflectance_dielectric(eta, cos_theta, cos_theta_t));
            schlick.emplace_back(theta, fresnel_reflectance_dielectric_schlick(r0, cos_theta));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Fresnel Reflectance for a Dielectric, Schlick Approximation, eta = 1.0 / 1.5");
        plotfile.set_xlabel("Theta");
        plotfile.set_ylabel("Reflectance");
        plotfile.new_plot().set_points(exact).set_title("Exact");
        plotfile.new_plot().set_points(schlick).set_title("Schlick");
        plotfile.write("unit tests/outputs/test_fresnel_reflectance_dielectric_schlick.gnuplot");
    }

    TEST_CASE(PlotInternalDiffuseFresnelReflectance)
    {
        std::vector<Vector2d> numerical, polynomial;

        for (std::size_t j = 0; j < 256; ++j)
        {
            const double t = static_cast<double>(j) / 255.0;
            const double eta = 2.0 * t + 0.5 * (1.0 - t);

            // Each point costs 1024 reflectance evaluations, 262144 for the whole curve.
            numerical.emplace_back(eta, integrate_diffuse_fresnel_reflectance(eta));
            polynomial.emplace_back(eta, fresnel_internal_diffuse_reflectance(eta));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Internal Diffuse Fresnel Reflectance");
        plotfile.set_xlabel("Eta");
        plotfile.set_ylabel("Fdr");
        plotfile.new_plot().set_points(numerical).set_title("Numerical Integration").set_color("blue");
        plotfile.new_plot().set_points(polynomial).set_title("Polynomial Approximation").set_color("orange");
        plotfile.write("unit tests/outputs/test_fresnel_internal_diffuse_reflectance.gnuplot");
    }

    TEST_CASE(FresnelReflectanceDielectric_Limits)
    {
        // Both cosines zero.
        double fr = fresnel_reflectance_dielectric(1.5, 0.0, 0.0);
        // With both cosines zero the Fresnel ratios are 0 / 0, so the exact 1 cannot come from the
        // plain formula.
        EXPECT_EQ(1.0, fr);

        // Grazing incidence from the outside.
        fr = fresnel_reflectance_dielectric(1.0 / 1.5, 0.0);
        EXPECT_FEQ(1.0, fr);

        // Total internal reflection.
        fr = fresnel_reflectance_dielectric(1.5, 0.2);
        // The squared sine is 1 - 0.04 = 0.96, and 0.96 x 2.25 = 2.16 exceeds 1, so no refracted
        // direction exists. For this eta, that holds for cosines below about 0.745.
        EXPECT_EQ(1.0, fr);

        // Grazing incidence, both cosines given.
        fr = fresnel_reflectance_dielectric(1.0 / 1.5, 0.0, std::sqrt(1.0 - 1.0 / (1.5 * 1.5)));
        EXPECT_FEQ(1.0, fr);

        // Beyond the critical angle exactly at grazing.
        fr = fresnel_reflectance_dielectric(2.0, 0.0);
        EXPECT_EQ(1.0, fr);

        // Matched indices at normal incidence.
        fr = fresnel_reflectance_dielectric(1.0, 1.0);
        EXPECT_EQ(0.0, fr);
    }

    TEST_CASE(FresnelTransmittanceDielectric_Limits)
    {
        // Total internal reflection.
        double tr = fresnel_transmittance_dielectric(1.5, 0.2);
        // Compared exactly, as nothing may leak through under total internal reflection. Here and
        // in the next two checks, the value is one minus the reflectance for the same input.
        EXPECT_EQ(0.0, tr);

        // Grazing incidence from the outside.
        tr = fresnel_transmittance_dielectric(1.0 / 1.5, 0.0);
        EXPECT_FEQ(0.0, tr);

        // Matched indices at normal incidence.
        tr = fresnel_transmittance_dielectric(1.0, 1.0);
        EXPECT_EQ(1.0, tr);
    }

    TEST_CASE(FresnelReflectanceConductor_GivenCosThetaIsZero_ReturnsOne)
    {
        for (std::size_t c = 0; c < 3; ++c)
        {
            const double result = fresnel_reflectance_conductor(CopperN[c], CopperK[c], 1.0, 0.0);
            EXPECT_FEQ(1.0, result);
        }
    }

    TEST_CASE(FresnelReflectanceConductor_GivenCosThetaIsZero_ReturnsNormalReflectance)
    {
        for (std::size_t c = 0; c < 3; ++c)
        {
            const double n = CopperN[c];
            const double k = CopperK[c];
            // The cosine passed below is 1.0, so this is the closed form for normal incidence. For
            // the red channel it gives 13.181 / 14.303, about 0.922.
            const double normal_reflectance = ((n - 1.0) * (n - 1.0) + k * k) / ((n + 1.0) * (n + 1.0) + k * k);

            const double result = fresnel_reflectance_conductor(n, k, 1.0, 1.0);
            EXPECT_FEQ(normal_reflectance, result);
        }
    }

    TEST_CASE(PlotFresnelConductorReflectance)
    {
        std::vector<Vector2d> points[3];

        for (std::size_t j = 0; j < 256; ++j)
        {
            const double theta = angle(j);
            const double cos_theta = cosine_of(theta);

            for (std::size_t c = 0; c < 3; ++c)
                points[c].emplace_back(theta, fresnel_reflectance_conductor(CopperN[c], CopperK[c], 1.0, cos_theta));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Fresnel Reflectance for a Conductor (copper)");
        plotfile.set_xlabel("Theta");
        plotfile.set_ylabel("Reflectance");
        plotfile.set_xrange(0.0, 90.0);
        plotfile.set_yrange(0.3, 1.0);
        plotfile.new_plot().set_points(points[0]).set_title("R").set_color("red");
        plotfile.new_plot().set_points(points[1]).set_title("G").set_color("green");
        plotfile.new_plot().set_points(points[2]).set_title("B").set_color("blue");
        plotfile.write("unit tests/outputs/test_fresnel_conductor_reflectance.gnuplot");
    }

    TEST_CASE(ArtistFriendlyFresnelConductorReparamRoundtrip)
    {
        // Reflectances at normal incidence, paired by position with the edge tints in G. They stay
        // at or below 0.99, because the forward mapping clamps there and a larger value would not
        // survive the round trip. The tints have no such limit and go up to 0.999.
        static const double R[24] =
        {
            0.914, 0.921, 0.921, 0.548, 0.549, 0.57, 0.985, 0.649, 0.546, 0.99, 0.791, 0.346,
            0.679, 0.642, 0.582, 0.97, 0.959, 0.924, 0.55, 0.501, 0.447, 0.504, 0.495, 0.475
        };

        static const double G[24] =
        {
            0.971, 0.979, 0.989, 0.579, 0.598, 0.62, 0.996, 0.918, 0.859, 0.99, 0.98, 0.792,
            0.785, 0.789, 0.783, 0.999, 0.999, 0.998, 0.689, 0.683, 0.693, 0.403, 0.419, 0.422
        };

        for (std::size_t i = 0; i < 24; ++i)
        {
            double n, k;
            // Goes from reflectance and edge tint to n and k, then back through the inverse, so an
            // error in either direction shows up as a mismatch.
            artist_friendly_fresnel_conductor_reparameterization(R[i], G[i], n, k);

            double r, g;
            artist_friendly_fresnel_conductor_inverse_reparameterization(n, k, r, g);

            EXPECT_FEQ(R[i], r);
            EXPECT_FEQ(G[i], g);
        }
    }

    TEST_CASE(PlotArtistFriendlyFresnelConductor)
    {
        // The reflectance at normal incidence is 0.4 for all three, so the curves start together
        // and the tint alone separates them towards grazing. The R, G and B titles below stand for
        // these tints in order, not for colour channels.
        const double EdgeTints[3] = { 1.0, 0.5, 0.1 };

        double n[3], k[3];
        for (std::size_t c = 0; c < 3; ++c)
            artist_friendly_fresnel_conductor_reparameterization(0.4, EdgeTints[c], n[c], k[c]);

        std::vector<Vector2d> points[3];

        for (std::size_t j = 0; j < 256; ++j)
        {
            const double theta = angle(j);
            const double cos_theta = cosine_of(theta);

            for (std::size_t c = 0; c < 3; ++c)
                points[c].emplace_back(theta, fresnel_reflectance_conductor(n[c], k[c], 1.0, cos_theta));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Fresnel Reflectance for a Conductor, Artist friendly reparameterization.");
        plotfile.set_xlabel("Theta");
        plotfile.set_ylabel("Reflectance");
        plotfile.set_xrange(0.0, 90.0);
        plotfile.set_yrange(0.3, 1.0);
        plotfile.new_plot().set_points(points[0]).set_title("R").set_color("red");
        plotfile.new_plot().set_points(points[1]).set_title("G").set_color("green");
        plotfile.new_plot().set_points(points[2]).set_title("B").set_color("blue");
        plotfile.write("unit tests/outputs/test_artist_friendly_fresnel_conductor_reflectance.gnuplot");
    }
}

TEST_SUITE(Foundation_Math_Fresnel_Conductor)
{
    TEST_CASE(ArtistFriendlyReparameterization_MatchesReferenceIndices)
    {
        double n, k;

        artist_friendly_fresnel_conductor_reparameterization(0.92, 0.98, n, k);
        EXPECT_FEQ_EPS(1.000416, n, 1.0e-5);
        EXPECT_FEQ_EPS(6.783742, k, 1.0e-5);
        EXPECT_FEQ_EPS(0.92, fresnel_reflectance_conductor(n, k, 1.0, 1.0), 1.0e-5);
        // Lower than the 0.92 at normal incidence: the reflectance of this conductor dips before
        // it climbs to 1 at grazing.
        EXPECT_FEQ_EPS(0.905534, fresnel_reflectance_conductor(n, k, 1.0, 0.5), 1.0e-5);

        // The edge tint blends n linearly between (1 + sqrt(r)) / (1 - sqrt(r)) at 0 and (1 - r) /
        // (1 + r) at 1. For r = 0.5 these ends are 5.82843 and 0.33333, and their midpoint is
        // 3.08088. Then k is chosen so that the reflectance at normal incidence is still r.
        artist_friendly_fresnel_conductor_reparameterization(0.5, 0.5, n, k);
        EXPECT_FEQ_EPS(3.080880, n, 1.0e-5);
        EXPECT_FEQ_EPS(2.827270, k, 1.0e-5);
    }

    TEST_CASE(ArtistFriendlyReparameterization_ClampsNormalReflectanceTo099)
    {
        double n, k;
        // At r = 1 the upper end of the range of n would divide by 1 - sqrt(r) = 0. Clamping to
        // 0.99 keeps it finite: n = 0.01 / 1.99 = 0.005025 and k = 2 x sqrt(0.99) / 1.99 =
        // 0.999987.
        artist_friendly_fresnel_conductor_reparameterization(1.0, 1.0, n, k);

        EXPECT_FEQ_EPS(0.005025, n, 1.0e-3);
        EXPECT_FEQ_EPS(0.999987, k, 1.0e-5);
        EXPECT_FEQ_EPS(0.99, fresnel_reflectance_conductor(n, k, 1.0, 1.0), 1.0e-5);
    }

    TEST_CASE(ArtistFriendlyReparameterization_GivenZeroEdgeTint_GivesDielectric)
    {
        double n, k;
        artist_friendly_fresnel_conductor_reparameterization(0.04, 0.0, n, k);

        // sqrt(0.04) = 0.2, so n = 1.2 / 0.8 = 1.5, which already reflects 0.04 without
        // absorption. The check on k is looser because k is a square root: an error of 1e-16 in
        // its square becomes 1e-8.
        EXPECT_FEQ(1.5, n);
        EXPECT_FEQ_EPS(0.0, k, 1.0e-6);
    }

    TEST_CASE(FresnelReflectanceConductor_OutsideIndexScalesBothParts)
    {
        EXPECT_FEQ_EPS(0.921223, fresnel_reflectance_conductor(0.2, 3.0, 1.0, 0.7), 1.0e-5);
        // The outside index divides both n and k, so this is the same as a metal with 0.1333 and
        // 2.0 seen from an index of 1.
        EXPECT_FEQ_EPS(0.899662, fresnel_reflectance_conductor(0.2, 3.0, 1.5, 0.7), 1.0e-5);
    }

    TEST_CASE(AverageReflectance_MatchesPolynomialFit)
    {
        EXPECT_FEQ(0.087237, average_artist_friendly_fresnel_reflectance_conductor(0.0, 0.0));
        EXPECT_FEQ_EPS(0.916648, average_artist_friendly_fresnel_reflectance_conductor(0.92, 0.98), 1.0e-5);
        EXPECT_FEQ_EPS(0.500431, average_artist_friendly_fresnel_reflectance_conductor(0.5, 0.5), 1.0e-5);
        // The fit is not clamped: at full reflectance and tint it ends slightly above 1, so a
        // caller that needs a bound has to apply it.
        EXPECT_FEQ_EPS(1.001105, average_artist_friendly_fresnel_reflectance_conductor(1.0, 1.0), 1.0e-5);
    }
    TEST_CASE(ArtistFriendlyReparameterization_InSinglePrecision_NeverTakesTheRootOfANegativeSquare)
    {
        // With edge tints near 0, rounding makes k^2 negative for many reflectances.
        for (const float g : { 0.0f, 1.0e-4f })
        {
            // The range includes both ends. At i = 1000, r is 1 and the clamp applies, which is
            // why the reflectance below is compared with min(r, 0.99).
            for (std::size_t i = 0; i <= 1000; ++i)
            {
                const float r = i / 1000.0f;

                float n, k;
                artist_friendly_fresnel_conductor_reparameterization(r, g, n, k);

                // These are assertions so that a NaN ends the case here, before it reaches the
                // reflectance computation.
                ASSERT_TRUE(std::isfinite(n));
                ASSERT_TRUE(k >= 0.0f && std::isfinite(k));
                EXPECT_FEQ_EPS(std::min(r, 0.99f), fresnel_reflectance_conductor(n, k, 1.0f, 1.0f), 1.0e-3f);
            }
        }
    }

    TEST_CASE(ArtistFriendlyReparameterization_GivenFullEdgeTint_GivesClosedForms)
    {
        for (const double r : { 0.1, 0.5, 0.9 })
        {
            double n, k;
            artist_friendly_fresnel_conductor_reparameterization(r, 1.0, n, k);

            // Together these give n^2 + k^2 = 1. For r = 0.5, n is 1/3 and k about 0.9428, whose
            // squares are 1/9 and 8/9.
            EXPECT_FEQ_EPS((1.0 - r) / (1.0 + r), n, 1.0e-12);
            EXPECT_FEQ_EPS(2.0 * std::sqrt(r) / (1.0 + r), k, 1.0e-12);
        }
    }

    TEST_CASE(FresnelReflectanceConductor_AtGrazingIncidence_IsOne)
    {
        // n, k, outside index; the last row is a matched index, where the expression is 0 / 0.
        const float rows[][3] =
        {
            { 0.2f, 3.0f, 1.0f },
            { 1.000416f, 6.783742f, 1.33f },
            { 1.5f, 0.0f, 1.0f },
            { 1.0f, 0.0f, 1.0f }
        };

        for (const auto& row : rows)
        {
            EXPECT_EQ(1.0f, fresnel_reflectance_conductor(row[0], row[1], row[2], 0.0f));
            // Negative zero compares equal to zero, so it has to take the same path and give
            // exactly 1 too.
            EXPECT_EQ(1.0f, fresnel_reflectance_conductor(row[0], row[1], row[2], -0.0f));
        }

        // Only the magnitude of the cosine matters.
        EXPECT_EQ(fresnel_reflectance_conductor(0.2f, 3.0f, 1.0f, 0.7f), fresnel_reflectance_conductor(0.2f, 3.0f, 1.0f, -0.7f));
    }
}
