/*
 * Tests the building blocks of microfacet reflection: the Fresnel functors, the specular and
 * glossy sampling helpers, the conductor formulas over spectra and the mapping from roughness to
 * alphas. A functor is built from a tint or from n and k, then passed to a helper, which calls on
 * it to weight the lobe. The glossy tests draw with sample() and feed the direction back through
 * evaluate() and pdf(), which must be given the same alphas for the three to agree. Most
 * directions are expressed around a shading normal along y, so their y component is the cosine.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_MicrofacetHelper)
{
    // The second argument turns on flipping, by which an outgoing direction below the surface is
    // handled as its mirror image above it.
    typedef MicrofacetBRDFHelper<GGXMDF, true> GGXHelper;

    const Vector3f Up(0.0f, 1.0f, 0.0f);
    const Basis3f UpBasis(Up);
    // A tint of 1 leaves only the lobe and Fresnel factors in the values.
    const DynamicSpectrum31f White(1.0f);

    TEST_CASE(FresnelDielectricFun_GivesTheDielectricReflectanceTinted)
    {
        // eta, fresnel weight, cosine, expected factor of the tint.
        const float rows[][4] =
        {
            { 1.0f, 1.0f, 1.0f, 0.0f },
            { 1.0f, 1.0f, 0.3f, 0.0f },
            { 1.0f, 1.0f, 0.0f, 1.0f },                  // c = t = 0
            { 1.0f / 1.5f, 1.0f, 1.0f, 0.04f },          // ((1 - eta) / (1 + eta))^2
            { 1.5f, 1.0f, 0.1f, 1.0f },                  // total internal reflection
            { 1.0f / 1.5f, 0.0f, 0.3f, 1.0f },           // no Fresnel effect
            { 1.0f / 1.5f, 0.5f, 1.0f, 0.52f }
        };

        const DynamicSpectrum31f tint(0.5f);

        for (const auto& row : rows)
        {
            // The arguments are tint, multiplier, eta and Fresnel weight. The weight blends
            // between no Fresnel effect and the full one: at weight 0.5 and normal incidence the
            // factor is 0.5 x 1 + 0.5 x 0.04 = 0.52. For eta 1.5 and cosine 0.1, the squared
            // refracted sine would be 2.25 x 0.99, above 1, so all light is reflected.
            const FresnelDielectricFun f(tint, 2.0f, row[0], row[1]);

            DynamicSpectrum31f value;
            f(row[2], value);

            // Tint 0.5 and multiplier 2 cancel, so the value equals the expected factor; leaving
            // out either one would halve or double it.
            EXPECT_FEQ_EPS(row[3] * 0.5f * 2.0f, value[0], 1.0e-5f);
            EXPECT_FEQ_EPS(row[3] * 0.5f * 2.0f, value[2], 1.0e-5f);
        }
    }

    TEST_CASE(SpecularHelper_MirrorsTheOutgoingDirection)
    {
        const Vector3f outgoing = normalize(Vector3f(0.6f, 0.8f, 0.0f));
        // The two extra vectors are the derivatives of the outgoing direction, which the sample
        // has to carry over to the incoming one.
        BSDFSample sample(nullptr, Up, UpBasis, Dual<Vector3f>(outgoing, Vector3f(0.01f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.01f)));

        // A Fresnel weight of 0 makes the reflectance 1, so only the geometry affects the value.
        SpecularBRDFHelper::sample(FresnelDielectricFun(White, 1.0f, 1.0f, 0.0f), sample);

        ASSERT_EQ(ScatteringMode::Specular, sample.m_mode);
        // A mirror direction has no finite density; this marker stands in its place and must not
        // be used as an ordinary probability.
        EXPECT_EQ(BSDF::DiracDelta, sample.m_probability);
        EXPECT_FEQ(Vector3f(-0.6f, 0.8f, 0.0f), sample.m_incoming.get_value());
        // The value is divided by the cosine so that the cosine applied when light is gathered
        // cancels it: 1 / 0.8 = 1.25 here.
        EXPECT_FEQ(1.0f / 0.8f, sample.m_value.m_glossy[0]);

        // Unwidened mirror derivatives.
        ASSERT_TRUE(sample.m_incoming.has_derivatives());
        // Reflection about y negates the x component, and the derivative along x changes sign in
        // the same way with its length kept.
        EXPECT_FEQ(Vector3f(-0.01f, 0.0f, 0.0f), sample.m_incoming.get_dx());
    }

    TEST_CASE(SpecularHelper_KeepsTheMirrorDirectionAboveTheGeometricSurface)
    {
        // A shading normal tilted so that the mirror direction dips below the surface.
        const Vector3f ns = normalize(Vector3f(0.5f, 1.0f, 0.0f));
        // Above the geometric surface, yet close enough to grazing that reflection about the
        // tilted normal ends below it.
        const Vector3f outgoing = normalize(Vector3f(-0.6f, 0.78f, 0.0f));
        BSDFSample sample(nullptr, Up, Basis3f(ns), Dual<Vector3f>(outgoing));

        // Comes to about (1.000, -0.012, 0): just under the surface given by Up, although well
        // above the shading one.
        const Vector3f mirror = 2.0f * dot(outgoing, ns) * ns - outgoing;
        // Guards the setup: if the mirror direction were above the surface, the correction under
        // test would not happen.
        ASSERT_TRUE(mirror.y < -0.01f);

        SpecularBRDFHelper::sample(FresnelDielectricFun(White, 1.0f, 1.0f, 0.0f), sample);

        ASSERT_EQ(ScatteringMode::Specular, sample.m_mode);
        const Vector3f& incoming = sample.m_incoming.get_value();
        // The direction is raised by setting its height over the geometric surface to 1.0e-4 and
        // normalizing again; the tangential part is kept.
        EXPECT_TRUE(norm(normalize(Vector3f(mirror.x, 1.0e-4f, mirror.z)) - incoming) < 1.0e-6f);
        EXPECT_FEQ_EPS(1.0e-4f, incoming.y, 1.0e-3f);
        // The cosine is that of the raised direction with the shading normal, about 0.447, not
        // with the geometric one, which would give a value near 10000.
        EXPECT_FEQ(1.0f / dot(incoming, ns), sample.m_value.m_glossy[0]);
    }

    TEST_CASE(SpecularHelper_GivenMirrorDirectionBelowTheShadingSurface_SamplesNothing)
    {
        // Outgoing below the shading surface: the mirror direction is too.
        const Vector3f outgoing = normalize(Vector3f(0.3f, -0.5f, 0.0f));
        // The geometric normal points down too, so the mirror direction (-0.3, -0.5, 0) is on its
        // upper side. The rejection can then come only from the test against the shading normal.
        const Vector3f ng = normalize(Vector3f(0.0f, -1.0f, 0.1f));
        BSDFSample sample(nullptr, ng, UpBasis, Dual<Vector3f>(outgoing));

        SpecularBRDFHelper::sample(FresnelDielectricFun(White, 1.0f, 1.0f, 0.0f), sample);

        EXPECT_EQ(ScatteringMode::None, sample.m_mode);
    }

    // alpha_y is half of alpha, so callers that check a draw with evaluate() or pdf() must pass
    // alpha and alpha / 2. The generator is taken by reference and moves on with each call, so
    // repeated calls give different draws.
    BSDFSample sample_glossy(const Vector3f& outgoing, const float alpha, Xoroshiro128plus& rng)
    {
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        BSDFSample sample(nullptr, Up, UpBasis, Dual<Vector3f>(outgoing));
        GGXHelper::sample(sampling_context, alpha, alpha * 0.5f, FresnelDielectricFun(White, 1.0f, 1.0f / 1.5f, 1.0f), sample);
        return sample;
    }

    TEST_CASE(GlossyHelper_GivenOutgoingInTheTangentPlane_SamplesAndEvaluatesNothing)
    {
        const Vector3f tangent(1.0f, 0.0f, 0.0f);
        Xoroshiro128plus rng;

        EXPECT_EQ(ScatteringMode::None, sample_glossy(tangent, 0.3f, rng).m_mode);

        // The 7 is a mark: if it is still there afterwards, evaluate() did not write to the value.
        // Callers must therefore look at the returned density before they use the value.
        DynamicSpectrum31f value(7.0f);
        const FresnelDielectricFun f(White, 1.0f, 1.0f / 1.5f, 1.0f);
        EXPECT_EQ(0.0f, GGXHelper::evaluate(0.3f, 0.3f, UpBasis, tangent, Up, f, value));
        EXPECT_EQ(7.0f, value[0]);
    }

    // Importance sampling relies on these three giving one answer: the density and value stored by
    // sample() must be those that evaluate() and pdf() find for the same pair of directions.
    TEST_CASE(GlossyHelper_SampleAgreesWithEvaluateAndPdf)
    {
        const FresnelDielectricFun f(White, 1.0f, 1.0f / 1.5f, 1.0f);
        Xoroshiro128plus rng;

        for (const float theta : { 0.0f, 40.0f, 75.0f })
        {
            // The azimuth of 30 degrees is off both axes, so the unequal alphas matter as soon as
            // the direction leaves the normal.
            const Vector3f outgoing = direction_test::local_direction(theta, 30.0f);

            for (std::size_t k = 0; k < 200; ++k)
            {
                const BSDFSample sample = sample_glossy(outgoing, 0.4f, rng);
                // A microfacet can reflect below the surface, in which case no direction is
                // returned and there is nothing to compare.
                if (sample.m_mode == ScatteringMode::None)
                    continue;

                ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);

                const Vector3f& incoming = sample.m_incoming.get_value();
                DynamicSpectrum31f value;
                const float pdf = GGXHelper::evaluate(0.4f, 0.2f, UpBasis, outgoing, incoming, f, value);

                // The tolerance is looser than for pdf() below because evaluate() has to recover
                // the half vector from the two directions, which adds rounding; evaluate() and
                // pdf() both start from the same directions.
                EXPECT_FEQ_EPS(sample.m_probability, pdf, 1.0e-3f);
                EXPECT_FEQ_EPS(pdf, GGXHelper::pdf(0.4f, 0.2f, UpBasis, outgoing, incoming), 1.0e-5f);
                EXPECT_FEQ_EPS(sample.m_value.m_glossy[0], value[0], 1.0e-3f);
            }
        }
    }

    // Agreement between density and value at a drawn direction does not show that directions are
    // drawn that often, so this compares a histogram of draws with the density.
    TEST_CASE(GlossyHelper_SamplesFollowThePdf)
    {
        for (const float theta : { 10.0f, 60.0f })
        {
            const Vector3f outgoing = direction_test::local_direction(theta, 120.0f);
            // A fresh generator for each angle keeps the statistics repeatable and independent of
            // the order of the angles.
            Xoroshiro128plus rng;

            const direction_test::ChiSquareResult result =
                direction_test::chi_square_test(
                    UpBasis,
                    [&](Vector3f& incoming)
                    {
                        // The alpha of 0.5 here and the pair 0.5, 0.25 in the density below must
                        // stay matched. A rejected draw is reported by returning false, not as a
                        // direction.
                        const BSDFSample sample = sample_glossy(outgoing, 0.5f, rng);
                        incoming = sample.m_incoming.get_value();
                        return sample.m_mode != ScatteringMode::None;
                    },
                    [&](const Vector3f& incoming)
                    {
                        // Flip mirrors the density into the lower hemisphere, where
                        // nothing is sampled.
                        return incoming.y > 0.0f ? GGXHelper::pdf(0.5f, 0.25f, UpBasis, outgoing, incoming) : 0.0f;
                    },
                    50000);

            // A correct sampler still gives small p-values now and then, hence the low limit of
            // 1.0e-3. On failure the comparison shows the description of the statistics.
            EXPECT_EQ(std::string(), result.m_p_value > 1.0e-3 ? std::string() : result.describe());
        }
    }

    TEST_CASE(GlossyHelper_WithFlip_TreatsOutgoingBelowAsItsMirrorImage)
    {
        const FresnelDielectricFun f(White, 1.0f, 1.0f / 1.5f, 1.0f);
        const Vector3f above = direction_test::local_direction(50.0f, 10.0f);
        // Only the component along the normal is negated, which is the mirror image that flipping
        // works with.
        const Vector3f below(above.x, -above.y, above.z);
        const Vector3f incoming = direction_test::local_direction(30.0f, 170.0f);

        DynamicSpectrum31f value_above, value_below;
        const float pdf_above = GGXHelper::evaluate(0.3f, 0.3f, UpBasis, above, incoming, f, value_above);
        const float pdf_below = GGXHelper::evaluate(0.3f, 0.3f, UpBasis, below, incoming, f, value_below);

        EXPECT_TRUE(pdf_above > 0.0f);
        // Equality is exact because the flip changes only a sign and all the arithmetic after it
        // is the same.
        EXPECT_EQ(pdf_above, pdf_below);
        EXPECT_EQ(value_above[0], value_below[0]);
        EXPECT_EQ(pdf_above, GGXHelper::pdf(0.3f, 0.3f, UpBasis, below, incoming));

        // The sampled direction comes from the mirrored outgoing one and stays above.
        Xoroshiro128plus rng1, rng2;
        // Two generators in the same initial state give both calls the same random numbers, so any
        // difference would come from the outgoing direction.
        const BSDFSample from_above = sample_glossy(above, 0.3f, rng1);
        const BSDFSample from_below = sample_glossy(below, 0.3f, rng2);
        // Without this check two rejected samples could compare equal and prove nothing.
        ASSERT_EQ(ScatteringMode::Glossy, from_below.m_mode);
        EXPECT_EQ(from_above.m_incoming.get_value(), from_below.m_incoming.get_value());
        EXPECT_TRUE(from_below.m_incoming.get_value().y > 0.0f);
    }

    TEST_CASE(FresnelDielectricReflectance_GivesTheRefractedCosineToo)
    {
        // cos_on, eta, expected reflectance, expected refracted cosine.
        const float rows[][4] =
        {
            { 1.0f, 1.0f / 1.5f, 0.04f, 1.0f },
            { -1.0f, 1.5f, 0.04f, 1.0f },                        // either side of the normal
            { 0.5f, 1.0f, 0.0f, 0.5f },                          // no interface
            { 0.6f, 1.5f, 1.0f, 0.0f },                          // total internal reflection
            { 0.0f, 1.0f / 1.5f, 1.0f, 0.745356f },              // grazing: sqrt(1 - 1 / 2.25)
            { 1.0000001f, 1.0f / 1.5f, 0.04f, 1.0f }             // a cosine rounded past 1
        };

        // Eta is the ratio that scales the sine on refraction. For cosine 0.6 and eta 1.5 the
        // squared sine is 0.64 x 2.25 = 1.44, above 1, so reflectance is 1 and the refracted
        // cosine is set to 0. A negative cosine gives the same result as its absolute value.
        for (const auto& row : rows)
        {
            float cos_t;
            EXPECT_FEQ_EPS(row[2], fresnel_dielectric_reflectance(row[0], row[1], cos_t), 1.0e-5f);
            EXPECT_FEQ_EPS(row[3], cos_t, 1.0e-5f);
            // An exact bound on purpose: for the cosine just past 1, the squared sine would be
            // slightly negative and push the refracted cosine above 1, which the tolerance above
            // would let through.
            EXPECT_TRUE(cos_t <= 1.0f);
        }
    }

    // Takes the same call as the other functors but ignores the cosine, so 0.5 x 0.8 = 0.4 comes
    // back even at grazing.
    TEST_CASE(NoFresnelFun_GivesTheTintAtEveryAngle)
    {
        const DynamicSpectrum31f tint(0.5f);
        const NoFresnelFun f(tint, 0.8f);

        for (const float c : { 0.0f, 0.3f, 1.0f })
        {
            DynamicSpectrum31f value;
            f(c, value);
            EXPECT_FEQ(0.4f, value[0]);
            EXPECT_FEQ(0.4f, value[2]);
        }
    }

    TEST_CASE(ConductorFresnel_OverSpectra_WorksBandByBandInBothModes)
    {
        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // Must come before any spectrum is made or size() is read, as both loops below run
            // over the active bands only.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            DynamicSpectrum31f r, g;
            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                // Each band gets a different pair, so mixing up bands, or processing only the
                // first few, shows in the comparison.
                r[i] = 0.03f * (i + 1);
                g[i] = 1.0f - 0.03f * i;
            }

            // Starting from zero matters for the entry just past the active bands, which is read
            // further down.
            DynamicSpectrum31f n(0.0f), k(0.0f), average(0.0f), reflectance(0.0f);
            artist_friendly_fresnel_conductor_reparameterization(r, g, n, k);
            average_artist_friendly_fresnel_reflectance_conductor(r, g, average);

            // The functor of the reflection helpers, with a reflectance multiplier.
            const FresnelConductorFun f(n, k, 1.33f, 0.5f);
            // The cosine is negative while the scalar call below uses 0.6: the functor has to
            // ignore on which side of the normal the direction lies.
            f(-0.6f, reflectance);

            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                float n_i, k_i;
                artist_friendly_fresnel_conductor_reparameterization(r[i], g[i], n_i, k_i);

                // The spectral versions must match the scalar ones exactly, so a change to the
                // arithmetic of one has to be made in the other too.
                EXPECT_EQ(n_i, n[i]);
                EXPECT_EQ(k_i, k[i]);
                EXPECT_EQ(average_artist_friendly_fresnel_reflectance_conductor(r[i], g[i]), average[i]);
                EXPECT_EQ(0.5f * fresnel_reflectance_conductor(n_i, k_i, 1.33f, 0.6f), reflectance[i]);
            }

            // The padding past the active bands stays zero.
            EXPECT_EQ(0.0f, reflectance[DynamicSpectrum31f::size()]);

            // An index matched to the outside at grazing incidence reflects everything,
            // other bands as they come.
            n[0] = 1.33f;
            k[0] = 0.0f;
            // With n equal to the outside index, k = 0 and a cosine of 0, the numerator and
            // denominator of the reflectance both vanish, so the plain formula would be 0 / 0. The
            // expected result is reflectance 1 times the multiplier 0.5. As f was built earlier,
            // the case is reached only if it reads n and k at the call.
            f(0.0f, reflectance);
            EXPECT_EQ(0.5f, reflectance[0]);
            for (std::size_t i = 1; i < DynamicSpectrum31f::size(); ++i)
                EXPECT_EQ(0.5f * fresnel_reflectance_conductor(n[i], k[i], 1.33f, 0.0f), reflectance[i]);
        }
    }

    TEST_CASE(ConductorFresnel_OfTheDefaultMetal_MatchesItsKnownValuesInSinglePrecision)
    {
        const DynamicSpectrum31f r(0.92f), g(0.98f);
        DynamicSpectrum31f n(0.0f), k(0.0f), reflectance(0.0f);
        artist_friendly_fresnel_conductor_reparameterization(r, g, n, k);

        EXPECT_FEQ_EPS(1.000416f, n[0], 1.0e-5f);
        EXPECT_FEQ_EPS(6.783742f, k[2], 1.0e-5f);

        const FresnelConductorFun f(n, k, 1.0f, 1.0f);
        f(1.0f, reflectance);
        // Normal incidence gives back the reflectance that n and k were derived from.
        EXPECT_FEQ_EPS(0.92f, reflectance[1], 1.0e-5f);
        f(0.5f, reflectance);
        // Slightly below the value at normal incidence: the reflectance of this metal dips at
        // middle angles before it rises to 1 at grazing.
        EXPECT_FEQ_EPS(0.905534f, reflectance[1], 1.0e-5f);
    }

    TEST_CASE(MicrofacetAlphas_StretchTheSquaredRoughnessAndClampTheAnisotropy)
    {
        // Roughness, anisotropy, alpha_x, alpha_y.
        const float rows[][4] =
        {
            { 0.5f,  0.0f,  0.25f,     0.25f },
            { 0.5f,  1.0f,  0.790569f, 0.079057f },
            { 0.5f, -1.0f,  0.079057f, 0.790569f },
            { 0.5f,  0.5f,  0.25f / std::sqrt(0.55f), 0.25f * std::sqrt(0.55f) },
            { 0.01f, 0.0f,  0.001f,    0.001f },
            { 0.0f,  0.7f,  0.001f,    0.001f },
            { 0.5f,  1.2f,  0.790569f, 0.079057f },     // beyond 1 / 0.9 the stretch would not be real
            { 0.5f, -9.0f,  0.079057f, 0.790569f },
            { 1.5f,  0.0f,  2.25f,     2.25f }
        };

        for (const auto& row : rows)
        {
            float alpha_x, alpha_y;
            // The squared roughness is divided by sqrt(1 - 0.9 x |anisotropy|) along one axis and
            // multiplied by it along the other; the sign picks the axis. Anisotropy 1.2 would put
            // -0.08 under the root, so it is limited to 1 first. The floor of 0.001 comes after
            // the stretch, as roughness 0 with anisotropy 0.7 gives equal alphas. There is no
            // upper limit: 1.5 gives 2.25.
            microfacet_alphas_from_roughness(row[0], row[1], alpha_x, alpha_y);

            EXPECT_FEQ_EPS(row[2], alpha_x, 1.0e-5f);
            EXPECT_FEQ_EPS(row[3], alpha_y, 1.0e-5f);
        }
    }

    // Samples drawn, and those below the shading surface or disagreeing with evaluate().
    struct SampleCounts
    {
        std::size_t m_sampled;
        // Counts samples rather than faults, so one that fails in several ways adds 1.
        std::size_t m_faulty;
    };

    // A template so that the same experiment runs with and without flipping; Helper must offer the
    // sample() and evaluate() of MicrofacetBRDFHelper.
    template <typename Helper>
    SampleCounts count_grazing_samples_under_tilted_geometric_normal()
    {
        // A geometric normal tilted away from the shading normal, under which grazing
        // reflections can stay below the shading surface once raised above the
        // geometric one; the outgoing direction lies above both.
        const Vector3f ng = normalize(Vector3f(0.4f, 1.0f, 0.0f));
        const Vector3f outgoing = direction_test::local_direction(60.0f, 180.0f);
        const FresnelDielectricFun f(White, 1.0f, 1.0f / 1.5f, 1.0f);
        Xoroshiro128plus rng;

        SampleCounts counts{ 0, 0 };

        for (std::size_t k = 0; k < 2000; ++k)
        {
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            // The geometric normal differs from the shading basis here, unlike in sample_glossy,
            // which is why this function builds its samples itself.
            BSDFSample sample(nullptr, ng, UpBasis, Dual<Vector3f>(outgoing));
            Helper::sample(sampling_context, 0.8f, 0.8f, f, sample);

            // Rejecting is the right outcome for a reflection that stays below the shading
            // surface, so it counts neither as a sample nor as a fault.
            if (sample.m_mode == ScatteringMode::None)
                continue;

            ++counts.m_sampled;

            const Vector3f& incoming = sample.m_incoming.get_value();

            DynamicSpectrum31f value;
            // Sees only the shading basis and not ng, so it finds the density of the final
            // direction, after any raising above the geometric surface.
            const float pdf = Helper::evaluate(0.8f, 0.8f, UpBasis, outgoing, incoming, f, value);

            // Written as a negated test so that a NaN height also counts as a fault, which
            // incoming.y <= 0 would miss.
            if (!(incoming.y > 0.0f) ||
                !feq(sample.m_probability, pdf, 1.0e-3f) ||
                !feq(sample.m_value.m_glossy[0], value[0], 1.0e-3f))
                ++counts.m_faulty;
        }

        return counts;
    }

    TEST_CASE(GlossyHelper_GivenReflectionBelowTheShadingSurface_SamplesNothing)
    {
        for (const SampleCounts counts :
                { count_grazing_samples_under_tilted_geometric_normal<GGXHelper>(),
                  count_grazing_samples_under_tilted_geometric_normal<MicrofacetBRDFHelper<GGXMDF, false>>() })
        {
            EXPECT_GT(500, counts.m_sampled);
            // Rejected draws are left out of the counts, so zero faults has to be read together
            // with m_sampled.
            EXPECT_EQ(0, counts.m_faulty);
        }
    }

    TEST_CASE(GlossyHelper_GivenIncomingInTheTangentPlane_GivesNoDensityAsEvaluateDoes)
    {
        const Vector3f outgoing = direction_test::local_direction(40.0f, 0.0f);
        const Vector3f tangent(-1.0f, 0.0f, 0.0f);
        const FresnelDielectricFun f(White, 1.0f, 1.0f / 1.5f, 1.0f);

        DynamicSpectrum31f value(7.0f);
        EXPECT_EQ(0.0f, GGXHelper::evaluate(0.3f, 0.3f, UpBasis, outgoing, tangent, f, value));
        // Checked apart from evaluate() because callers may use either one to weight the same pair
        // of directions, and the two must agree on where the density is zero.
        EXPECT_EQ(0.0f, GGXHelper::pdf(0.3f, 0.3f, UpBasis, outgoing, tangent));
        // The directions are exchanged: a zero cosine on the outgoing side also gives no density.
        EXPECT_EQ(0.0f, GGXHelper::pdf(0.3f, 0.3f, UpBasis, tangent, outgoing));
    }
}
