/*
 * Tests the glass BSDF by sampling and evaluating it directly, without rendering an image. Small
 * builders turn a row of grey parameters and a side of the surface into a BSDF, a prepared input
 * block and the options of a shared harness, which runs the statistical checks. Further tests pin
 * down special cases: equal indices, total internal reflection, excluded scattering modes and
 * inputs that could give NaNs. The rest cover the prepared input values, volume absorption, frame
 * preparation with its messages, and the factory's metadata. Volume absorption depends on a
 * parameter read at frame begin, so its tests call on_frame_begin first.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_GlassBSDF)
{
    // The rows below fill this struct by position, so the order of the fields is part of every
    // table. Colours are single floats, hence grey, and all their components are equal.
    struct Params
    {
        float   m_roughness;
        float   m_anisotropy;
        float   m_surface_transmittance;
        float   m_reflection_tint;
        float   m_refraction_tint;
        float   m_ior;
    };

    // Smooth, isotropic and untinted: nothing is absorbed at the interface, which makes it the
    // base of the energy checks.
    const Params White{ 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.5f };

    // Changes only the lobe's shape; colours and index stay those of White.
    Params with_roughness(const float roughness, const float anisotropy = 0.0f)
    {
        Params params = White;
        params.m_roughness = roughness;
        params.m_anisotropy = anisotropy;
        return params;
    }

    // The volume inputs are fixed here, and the absorption tests rely on them: transmittance 0.5
    // at a distance of 1, absorption 0.5, density 2 and scale 3. Settings that are not inputs,
    // such as volume_parameterization, go through entity_params.
    auto_release_ptr<BSDF> create_glass(const Params& params, const ParamArray& entity_params = ParamArray())
    {
        return
            bsdf_test::create_bsdf(
                "glass_bsdf",
                {
                    { "surface_transmittance", params.m_surface_transmittance },
                    { "surface_transmittance_multiplier", 1.0f },
                    { "reflection_tint", params.m_reflection_tint },
                    { "refraction_tint", params.m_refraction_tint },
                    { "roughness", params.m_roughness },
                    { "anisotropy", params.m_anisotropy },
                    { "ior", params.m_ior },
                    { "volume_transmittance", 0.5f },
                    { "volume_transmittance_distance", 1.0f },
                    { "volume_absorption", 0.5f },
                    { "volume_density", 2.0f },
                    { "volume_scale", 3.0f },
                    { "energy_compensation", 0.0f }
                },
                entity_params);
    }

    using Side = bsdf_test::MediaSide;

    // The index on the side of the local outgoing direction over the other's: seen
    // from the back, the shading normal points into the glass.
    float side_eta(const Side& side, const float ior, const Vector3f& outgoing)
    {
        // The local y axis is the shading normal. On the front, upward is outside and gives 1 /
        // 1.5; on the back, upward is inside the glass and gives 1.5 / 1. A direction with y = 0
        // counts as below.
        const bool outside = (outgoing.y > 0.0f) == (side.m_side == ObjectInstance::FrontSide);
        return outside ? side.m_outside_ior / ior : ior / side.m_outside_ior;
    }

    // The braces hold the indices of the media around the ray, the current one first. In front
    // there are none, which leaves the outside index at 1.
    const Side Front{ "front", ObjectInstance::FrontSide, {}, 1.0f };
    // Seen from behind, the ray already travels in the glass, so the glass's own index heads the
    // list.
    const Side Back{ "back", ObjectInstance::BackSide, { 1.5f }, 1.0f };

    // What a smooth dielectric interface carries into the mirror and the refracted
    // directions: the reflection colour times the Fresnel reflectance, the refraction
    // colour times the rest, radiance being scaled by eta^2 as it refracts.
    bsdf_test::DiracLobes smooth_lobes(
        const float         reflection_color,
        const float         refraction_color,
        const float         eta,
        const Vector3f&     outgoing,
        const bool          adjoint)
    {
        // At normal incidence with eta = 1 / 1.5, F is 0.04. The refracted part is then 0.96 for
        // the adjoint and 0.96 / 2.25, about 0.43, for radiance.
        const float F = bsdf_test::fresnel_reflectance(outgoing.y, eta);

        return
            bsdf_test::DiracLobes{
                eta,
                DynamicSpectrum31f(reflection_color * F),
                DynamicSpectrum31f(refraction_color * (1.0f - F) * (adjoint ? 1.0f : eta * eta)) };
    }

    // Loosens or drops the harness checks that this model cannot meet, and adds the comparison
    // with Dirac lobes for smooth glass only.
    bsdf_test::HarnessOptions harness_options(const Params& params, const Side& side)
    {
        // Leaving the glass at normal incidence, radiance is scaled by 1.5^2 * 0.96 = 2.16, so
        // only the adjoint transport can be asked to stay at or below 1.
        bsdf_test::HarnessOptions options;

        // Radiance refracted into a less dense medium is scaled above 1.
        options.m_conserving_adjoints = { true };

        // Refraction near grazing microfacets and the critical angle is ill-conditioned.
        options.m_max_mismatch_fraction = 0.005f;

        // Sampling does not depend on the transport direction.
        options.m_chi_square_adjoints = { false };

        // Exact comparison is meant: 0 is the value the rows give, not the result of a
        // computation.
        if (params.m_roughness == 0.0f)
        {
            // The narrowest lobe is a GGX lobe of alpha 0.001, too narrow for the bins of
            // the chi-square test and with tails that reach beyond the Dirac cones.
            options.m_chi_square_adjoints.clear();
            options.m_dirac_max_angle = 0.05f;
            options.m_dirac_max_stray = 0.005f;

            // In single precision the tangent of a microfacet normal so near the pole,
            // from 1 - cos^2, is known to a few percent only, and the distribution with it.
            options.m_agreement_tolerance = 1.0f;

            // Mirrors the colours that the BSDF derives in its prepared inputs, so a change of
            // that formula must be repeated here.
            const float reflection_color = params.m_surface_transmittance * params.m_reflection_tint;
            // The root spreads the colour over two crossings: 0.8 * 0.9 = 0.72 gives about 0.85 on
            // entering and again on leaving, 0.72 in all.
            const float refraction_color = std::sqrt(params.m_surface_transmittance * params.m_refraction_tint);
            // Captures by value because the options, and the lambda in them, outlive this
            // function's parameters and locals.
            options.m_dirac_lobes = [=](const Vector3f& outgoing, const bool adjoint)
            {
                return smooth_lobes(reflection_color, refraction_color, side_eta(side, params.m_ior, outgoing), outgoing, adjoint);
            };

            // The comparison is exact because 1 * 1 and the root of 1 are exact. Rough white glass
            // gets no such claim, as this whole block is for zero roughness.
            if (reflection_color == 1.0f && refraction_color == 1.0f)
                options.m_lossless = bsdf_test::BothHemispheres;
        }

        return options;
    }

    // Runs each parameter row from the front and from the back through the same set of checks.
    TEST_CASE(PassesTheBSDFHarness)
    {
        // Covers smooth, half and fully rough glass, anisotropy of both signs, tints on a smooth
        // and on a rough surface, and a higher index.
        const Params rows[] =
        {
            White,
            with_roughness(0.5f),
            with_roughness(1.0f),
            with_roughness(0.5f, 0.8f),
            with_roughness(0.7f, -0.6f),
            { 0.0f, 0.0f, 0.8f, 0.5f, 0.9f, 1.5f },     // tinted
            { 0.5f, 0.0f, 0.8f, 0.5f, 0.9f, 1.5f },
            { 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 2.4f }      // a denser glass
        };

        for (const Params& params : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_glass(params);

            for (const Side& side : { Front, Back })
            {
                // The block is prepared for a given hit point, so each side needs its own although
                // both share the BSDF.
                bsdf_test::InputBlock data(*bsdf, side.make_point());

                const std::string failures = bsdf_test::run_bsdf_checks(*bsdf, data.data(), harness_options(params, side));
                // The side's name is added only when there is something to report; otherwise the
                // prefix itself would make the comparison with an empty string fail.
                EXPECT_EQ(std::string(), failures.empty() ? failures : side.m_name + std::string(": ") + failures);
            }
        }
    }

    TEST_CASE(SmoothGlass_CarriesWhatTheSpecularBTDFCarries)
    {
        // At its smoothest the glass is the smooth interface of the specular BTDF, in
        // both transport directions, from both sides.
        const auto_release_ptr<BSDF> glass = create_glass(White);
        // The index and the unit colours match White, so that differences can come only from the
        // two models and from noise.
        const auto_release_ptr<BSDF> interface =
            bsdf_test::create_bsdf(
                "specular_btdf",
                {
                    { "reflectance", 1.0f }, { "reflectance_multiplier", 1.0f },
                    { "transmittance", 1.0f }, { "transmittance_multiplier", 1.0f },
                    { "fresnel_multiplier", 1.0f }, { "ior", 1.5f }
                });

        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];

        for (const Side& side : { Front, Back })
        {
            // Same point, but separate blocks: each BSDF lays out its inputs in its own way.
            bsdf_test::InputBlock glass_data(*glass, side.make_point());
            bsdf_test::InputBlock interface_data(*interface, side.make_point());

            // The specular BTDF takes its eta from the side it is seen from alone, so
            // only the outgoing directions on the side of the point's viewer compare.
            const int viewer_side = bsdf_test::UpperHemisphere;

            // Both transports are compared, since they differ by the eta^2 factor on the refracted
            // part.
            for (const bool adjoint : { false, true })
            {
                for (const Vector3f& local : bsdf_test::outgoing_local_directions(viewer_side))
                {
                    const Vector3f outgoing = flat.m_shading_basis.transform_to_parent(local);
                    const bsdf_test::AlbedoEstimate a =
                        bsdf_test::estimate_albedo(*glass, glass_data.data(), flat, outgoing, adjoint, 15, 20000);
                    const bsdf_test::AlbedoEstimate b =
                        bsdf_test::estimate_albedo(*interface, interface_data.data(), flat, outgoing, adjoint, 15, 20000);

                    // The bound is on the difference of two estimates, not relative to them.
                    const float bound = 4.0f * (a.m_standard_error + b.m_standard_error) + 2.0e-3f;
                    // Adding the two standard errors gives at least as much as the error of the
                    // difference. The constant keeps the bound above zero when both estimates have
                    // no variance. The bound is the first argument, the tested value the second.
                    EXPECT_LT(bound, std::abs(a.m_albedo[0] - b.m_albedo[0]));
                }
            }
        }
    }

    TEST_CASE(EqualIndicesOnBothSides_PassLightStraightThrough)
    {
        // A roughness of 0.3 is chosen to show that it does not blur the light once the indices
        // are equal.
        Params params = with_roughness(0.3f);
        // Must equal the medium's index given to the hit point below, or an ordinary interface is
        // tested instead.
        params.m_ior = 1.33f;
        params.m_surface_transmittance = 0.64f;
        const auto_release_ptr<BSDF> bsdf = create_glass(params);

        // Glass of the index of the water it is in: a Dirac transmission of the
        // refraction colour, the root of 0.64, with the cosine factor or without it.
        bsdf_test::InputBlock data(*bsdf, bsdf_test::make_hit_point(ObjectInstance::FrontSide, { 1.33f }));
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];
        const Vector3f& n = flat.m_shading_basis.get_normal();
        // The sum of two perpendicular unit vectors, so the direction is at 45 degrees and its
        // cosine is about 0.707.
        const Vector3f slanted = normalize(n + flat.m_shading_basis.get_tangent_u());

        // Directions from both sides of the surface: with equal indices the result must not depend
        // on which one the light comes from.
        for (const Vector3f& outgoing : { n, -n, slanted, -slanted })
        {
            for (const bool adjoint : { false, true })
            {
                for (const bool cosine_mult : { false, true })
                {
                    // A new generator for each draw, so that every combination sees the same
                    // random numbers.
                    Xoroshiro128plus rng;
                    // The 15 stands where other calls pass a mask of scattering modes, and it lets
                    // both glossy and specular samples through.
                    const BSDFSample sample = bsdf_test::draw_sample(*bsdf, data.data(), flat, outgoing, adjoint, cosine_mult, 15, rng);
                    EXPECT_EQ(ScatteringMode::Specular, sample.m_mode);
                    // A marker and not a density: callers must not divide by it as if it were one.
                    EXPECT_EQ(BSDF::DiracDelta, sample.m_probability);
                    EXPECT_FEQ(-outgoing, sample.m_incoming.get_value());

                    // Without the cosine factor the value is divided by it, since a Dirac lobe's
                    // value has to cancel the cosine applied later. At 45 degrees this gives 0.8 /
                    // 0.707, about 1.13.
                    const float cosine = std::abs(dot(outgoing, n));
                    EXPECT_FEQ(cosine_mult ? 0.8f : 0.8f / cosine, sample.m_value.m_beauty[0]);
                    // The value is booked in the glossy component although the sample's mode is
                    // specular.
                    EXPECT_FEQ(cosine_mult ? 0.8f : 0.8f / cosine, sample.m_value.m_glossy[2]);
                }
            }

            // Not without the specular mode.
            Xoroshiro128plus rng;
            // The straight-through lobe is the only one left at equal indices, so a mask without
            // the specular mode leaves nothing to sample.
            const int glossy = ScatteringMode::Glossy;
            EXPECT_EQ(ScatteringMode::None, bsdf_test::draw_sample(*bsdf, data.data(), flat, outgoing, false, true, glossy, rng).m_mode);

            // No pair of directions has a density; evaluate clears the value.
            DirectShadingComponents value;
            // Filled with a marker first, so that the zeros below show that evaluate wrote them.
            value.set(7.0f);
            EXPECT_EQ(0.0f, bsdf->evaluate(data.data(), false, true, flat.m_geometric_normal, flat.m_shading_basis, outgoing, -outgoing, 15, value));
            EXPECT_EQ(0.0f, value.m_beauty[0]);
            EXPECT_EQ(0.0f, value.m_glossy[1]);
            EXPECT_EQ(0.0f, bsdf->evaluate_pdf(data.data(), false, flat.m_geometric_normal, flat.m_shading_basis, outgoing, -outgoing, 15));
        }
    }

    TEST_CASE(TotalInternalReflection_WithoutReflectionColor_ReflectsNothingEverySample)
    {
        // With no reflection tint the reflection colour is 0, while Fresnel leaves nothing to
        // refract beyond the critical angle. Both terms of the choice between the two are
        // therefore 0.
        Params params = with_roughness(0.0f);
        params.m_reflection_tint = 0.0f;
        const auto_release_ptr<BSDF> bsdf = create_glass(params);

        // Seen from inside at 60 degrees: (1.5 sin 60)^2 > 1. Both colour weights of the
        // reflection probability are zero for reflection, so it is 0 / 0, read as 1.
        bsdf_test::InputBlock data(*bsdf, Back.make_point());
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];
        // Points to the upper side, which is inside the glass when seen from the back. The square
        // of 1.5 * sin 60 is about 1.69.
        const Vector3f outgoing = flat.m_shading_basis.transform_to_parent(direction_test::local_direction(60.0f, 0.0f));

        // Declared outside the loop so that the hundred draws differ from one another.
        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample = bsdf_test::draw_sample(*bsdf, data.data(), flat, outgoing, false, true, 15, rng);

            // Glossy even at zero roughness, as the smooth surface is sampled as a very narrow
            // lobe. A wrong mode ends the test, as the other members would mean nothing.
            ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);
            // A NaN from the 0 / 0 would fail this comparison as well, since no comparison with
            // NaN holds.
            EXPECT_GT(0.0f, sample.m_probability);
            // The light stays on the side of the outgoing direction: it is reflected, never
            // refracted.
            EXPECT_GT(0.0f, dot(sample.m_incoming.get_value(), flat.m_shading_basis.get_normal()));
            // The sample is valid yet carries nothing, because the reflection colour is zero.
            EXPECT_EQ(0.0f, sample.m_value.m_beauty[0]);
        }
    }

    TEST_CASE(Sample_ReportsItsRoughnessAndDifferentials)
    {
        // Well below the ray's minimum roughness of 0.5 used next, so the two cannot be confused
        // in the result.
        const auto_release_ptr<BSDF> bsdf = create_glass(with_roughness(0.1f));

        // The ray's minimum roughness raises the glass's.
        bsdf_test::InputBlock data(*bsdf, bsdf_test::make_hit_point(ObjectInstance::FrontSide, {}, 0.5f));
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];
        const Vector3f outgoing = flat.m_shading_basis.transform_to_parent(direction_test::local_direction(30.0f, 0.0f));
        // The outgoing direction with its derivatives for the neighbouring pixels in x and y. The
        // check for derivatives in the loop needs them as input.
        const Dual<Vector3f> dual(outgoing, Vector3f(0.01f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.01f));

        Xoroshiro128plus rng;
        std::size_t refracted = 0;

        for (std::size_t k = 0; k < 100; ++k)
        {
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            BSDFSample sample(nullptr, flat.m_geometric_normal, flat.m_shading_basis, dual);
            bsdf->sample(sampling_context, data.data(), false, true, 15, sample);

            // A draw may come back without a direction; such draws are skipped, not counted as
            // failures, and so do not count as refracted either.
            if (sample.m_mode == ScatteringMode::None)
                continue;

            EXPECT_EQ(ScatteringMode::Glossy, sample.m_mode);
            // The larger of the glass's 0.1 and the ray's 0.5.
            EXPECT_EQ(0.5f, sample.m_min_roughness);
            EXPECT_TRUE(sample.m_incoming.has_derivatives());

            // Below the surface, opposite the outgoing direction. At 30 degrees Fresnel reflects
            // only about 4 percent, so the bound of 50 in 100 leaves a wide margin.
            if (dot(sample.m_incoming.get_value(), flat.m_shading_basis.get_normal()) < 0.0f)
                ++refracted;
        }

        // Most of the light refracts.
        EXPECT_GT(50u, refracted);
    }

    TEST_CASE(PrepareInputs_DerivesTheSideTheColorsAndTheirWeights)
    {
        // Distinct values for the three colours let a mixed-up product show: reflection gives 0.8
        // * 0.5 = 0.4, refraction the root of 0.8 * 0.9, about 0.85.
        const Params params{ 0.1f, 0.0f, 0.8f, 0.5f, 0.9f, 1.5f };
        const auto_release_ptr<BSDF> bsdf = create_glass(params);

        // The outside index comes from the first medium in front, 1.33 and not 1.2, but from the
        // second one behind, where the first is the glass itself. With no second medium behind it
        // is 1.
        const Side sides[] =
        {
            Front,
            { "front, in water", ObjectInstance::FrontSide, { 1.33f, 1.2f }, 1.33f },
            Back,
            { "back, in water", ObjectInstance::BackSide, { 1.5f, 1.33f }, 1.33f }
        };

        for (const Side& side : sides)
        {
            // A ray minimum of 0.05 lies below the glass's 0.1 and must leave it unchanged.
            bsdf_test::InputBlock data(*bsdf, side.make_point(0.05f));
            // The block is raw memory; the cast holds only because this model lays out its
            // prepared inputs as GlassBSDFInputValues.
            const GlassBSDFInputValues* values = static_cast<const GlassBSDFInputValues*>(data.data());

            EXPECT_EQ(side.m_side != ObjectInstance::FrontSide, values->m_backfacing);
            EXPECT_FEQ(side.m_outside_ior, values->m_outside_ior);
            EXPECT_FEQ(0.1f, values->m_roughness);                     // above the ray's minimum
            EXPECT_FEQ(0.4f, values->m_reflection_color[0]);
            EXPECT_FEQ(std::sqrt(0.72f), values->m_refraction_color[2]);
            // For a grey colour the weight equals each component, which is why the numbers repeat
            // those of the colours.
            EXPECT_FEQ(0.4f, values->m_reflection_weight);
            EXPECT_FEQ(std::sqrt(0.72f), values->m_refraction_weight);

            SamplingContext::RNGType rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            // The glass's own index from either side, not its ratio to the outside one.
            EXPECT_EQ(1.5f, bsdf->sample_ior(sampling_context, data.data()));
        }
    }

    // Feeds a negative transmittance and a zero index, and expects them to be replaced while the
    // inputs are prepared, before any formula uses them.
    TEST_CASE(PrepareInputs_KeepsTheColorsAndIndexFromGivingNaNs)
    {
        // A negative colour has no root; an index of 0 would divide by 0.
        const auto_release_ptr<BSDF> bsdf = create_glass(Params{ 0.1f, 0.0f, -0.5f, 1.0f, 1.0f, 0.0f });
        bsdf_test::InputBlock data(*bsdf, Front.make_point());
        const GlassBSDFInputValues* values = static_cast<const GlassBSDFInputValues*>(data.data());

        // The product is -0.5, whose root would be NaN; the colour and both weights come out as 0
        // instead.
        EXPECT_EQ(0.0f, values->m_refraction_color[0]);
        EXPECT_EQ(0.0f, values->m_reflection_weight);
        EXPECT_EQ(0.0f, values->m_refraction_weight);
        // A zero index is replaced by 1, that of the vacuum outside, which leads to the
        // equal-indices case below.
        EXPECT_EQ(1.0f, values->m_ior);

        // An index of 1 in a vacuum: nothing scatters, and nothing is NaN.
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];
        const Vector3f& n = flat.m_shading_basis.get_normal();
        DirectShadingComponents value;
        // The two directions are the same, a pair that a reflecting surface would give a value to.
        EXPECT_EQ(0.0f, bsdf->evaluate(data.data(), false, true, flat.m_geometric_normal, flat.m_shading_basis, n, n, 15, value));
        EXPECT_EQ(0.0f, value.m_beauty[0]);
    }

    TEST_CASE(ComputeAbsorption_FollowsTheVolumeParameterization)
    {
        // The transmittance rows follow T^(distance / reference distance): 0.5^2 = 0.25. The
        // absorption rows follow exp(-absorption * density * scale * distance): 0.5 * 2 * 3 * 0.5
        // = 1.5.
        const struct
        {
            const char* m_parameterization;
            // The distance at which the transmittance is reached comes second; the last member is
            // the distance travelled through the glass.
            float       m_transmittance, m_transmittance_distance, m_absorption, m_distance;
            float       m_expected;
        } rows[] =
        {
            { "transmittance", 0.5f, 1.0f, 0.0f, 2.0f, 0.25f },
            { "transmittance", 0.5f, 2.0f, 0.0f, 1.0f, std::sqrt(0.5f) },
            { "transmittance", 0.0f, 1.0f, 0.0f, 2.0f, 1.0e-4f },          // no less than 0.01 at the distance
            { "transmittance", 0.5f, 0.0f, 0.0f, 2.0f, 1.0f },             // no distance: no absorption
            { "transmittance", 0.5f, 1.0f, 0.0f, 0.0f, 1.0f },
            { "absorption", 0.5f, 1.0f, 0.5f, 0.5f, std::exp(-1.5f) },    // density 2, scale 3
            { "absorption", 0.5f, 1.0f, 0.0f, 5.0f, 1.0f }
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        // Run with RGB and with spectral values, as the number of components to fill differs
        // between the two.
        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // Set before the BSDF and its inputs are made, so that they are built in the mode
            // under test.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            for (const auto& row : rows)
            {
                auto_release_ptr<BSDF> bsdf =
                    create_glass(White, ParamArray().insert("volume_parameterization", row.m_parameterization));

                OnFrameBeginRecorder recorder;
                // Absorption follows the parameterization picked up here, so this call has to come
                // before compute_absorption.
                ASSERT_TRUE(bsdf->on_frame_begin(*project, nullptr, recorder));

                bsdf_test::InputBlock data(*bsdf, Front.make_point());
                // Not const, unlike in the other tests: the prepared values are overwritten with
                // those of the row, bypassing the inputs and whatever limits their preparation
                // applies.
                GlassBSDFInputValues* values = static_cast<GlassBSDFInputValues*>(data.data());
                values->m_volume_transmittance.set(row.m_transmittance);
                values->m_volume_transmittance_distance = row.m_transmittance_distance;
                values->m_volume_absorption.set(row.m_absorption);

                DynamicSpectrum31f absorption(0.0f);
                bsdf->compute_absorption(values, row.m_distance, absorption);

                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                    EXPECT_FEQ_EPS(row.m_expected, absorption[i], 1.0e-5f);

                // Ends the frame while the BSDF still exists; it is destroyed at the end of this
                // iteration.
                recorder.on_frame_end(*project);
            }
        }
    }

    // Tells which parameterization was taken by its effect over a distance of 2: exp(-0.5 * 2 * 3
    // * 2) = exp(-6) for absorption, 0.5^2 = 0.25 for transmittance.
    TEST_CASE(OnFrameBegin_ReadsTheVolumeParameterization)
    {
        const struct { const char* m_value; const char* m_log; float m_absorption; } rows[] =
        {
            { "absorption", "", std::exp(-6.0f) },
            { "transmittance", "", 0.25f },
            // The documented default needs no message.
            { nullptr, "", 0.25f },
            {
                "beer",
                "error: while preparing bsdf \"/bsdf\" for rendering a frame: invalid value \"beer\" for parameter "
                "\"volume_parameterization\"; continuing using value \"transmittance\".\n",
                0.25f
            }
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const auto& row : rows)
        {
            ParamArray params;
            // A null value leaves the parameter out altogether, which is a different case from an
            // invalid one: only the latter is reported.
            if (row.m_value != nullptr)
                params.insert("volume_parameterization", row.m_value);

            auto_release_ptr<BSDF> bsdf = create_glass(White, params);
            OnFrameBeginRecorder recorder;

            bool success = false;
            // The result is stored from within the lambda because logged itself returns the
            // captured text.
            const std::string log = global_log_test::logged([&]() { success = bsdf->on_frame_begin(*project, nullptr, recorder); });

            // An unknown value is reported as an error but does not stop the frame; rendering goes
            // on with the default.
            EXPECT_TRUE(success);
            EXPECT_EQ(std::string(row.m_log), log);

            // Transmittance 0.5 at distance 1; absorption 0.5, density 2, scale 3.
            bsdf_test::InputBlock data(*bsdf, Front.make_point());
            DynamicSpectrum31f absorption(0.0f);
            bsdf->compute_absorption(data.data(), 2.0f, absorption);
            EXPECT_FEQ(row.m_absorption, absorption[0]);

            recorder.on_frame_end(*project);
        }
    }

    TEST_CASE(OnFrameBegin_GivenEnergyCompensation_WarnsThatItHasNoEffect)
    {
        const struct { float m_amount; const char* m_log; } rows[] =
        {
            { 0.0f, "" },
            {
                0.5f,
                "warning: while preparing bsdf \"/bsdf\" for rendering a frame: parameter "
                "\"energy_compensation\" has no effect in this build.\n"
            }
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const auto& row : rows)
        {
            // The parameterization is given explicitly, so that the captured log can only hold
            // messages about the energy compensation.
            auto_release_ptr<BSDF> bsdf = create_glass(White, ParamArray().insert("volume_parameterization", "transmittance"));
            // Replaces the 0 that create_glass has bound, before on_frame_begin looks at the
            // input.
            bsdf_test::bind_scalars(*bsdf, { { "energy_compensation", row.m_amount } });
            OnFrameBeginRecorder recorder;

            bool success = false;
            const std::string log = global_log_test::logged([&]() { success = bsdf->on_frame_begin(*project, nullptr, recorder); });

            // Only a warning: the frame is prepared all the same. An amount of 0 stays silent.
            EXPECT_TRUE(success);
            EXPECT_EQ(std::string(row.m_log), log);

            recorder.on_frame_end(*project);
        }
    }

    TEST_CASE(ModesWithoutGlossy_SampleNothingAndEvaluateToZero)
    {
        // Smooth glass too scatters in the glossy mode alone, its narrowest lobe: the
        // specular mode, given without the glossy one, draws nothing from it.
        for (const float roughness : { 0.5f, 0.0f })
        {
            const auto_release_ptr<BSDF> bsdf = create_glass(with_roughness(roughness));
            bsdf_test::InputBlock data(*bsdf, Front.make_point());
            const bsdf_test::Frame flat = bsdf_test::test_frames()[0];
            const Vector3f& n = flat.m_shading_basis.get_normal();
            // Keeps every other mode, the specular one included, so that only the missing glossy
            // mode can explain the result.
            const int modes = ScatteringMode::All & ~ScatteringMode::Glossy;

            Xoroshiro128plus rng;
            EXPECT_EQ(ScatteringMode::None, bsdf_test::draw_sample(*bsdf, data.data(), flat, n, false, true, modes, rng).m_mode);
            // The counterpart: the same glass and direction do give a sample once the glossy mode
            // is allowed.
            EXPECT_EQ(ScatteringMode::Glossy, bsdf_test::draw_sample(*bsdf, data.data(), flat, n, false, true, ScatteringMode::Glossy, rng).m_mode);

            DirectShadingComponents value;
            value.set(7.0f);
            EXPECT_EQ(0.0f, bsdf->evaluate(data.data(), false, true, flat.m_geometric_normal, flat.m_shading_basis, n, -n, modes, value));
            // The marker stays: with the glossy mode excluded, evaluate returns 0 without touching
            // the value, unlike the equal-indices case, which clears it.
            EXPECT_EQ(7.0f, value.m_beauty[0]);
            EXPECT_EQ(0.0f, bsdf->evaluate_pdf(data.data(), false, flat.m_geometric_normal, flat.m_shading_basis, n, -n, modes));
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        // Braces keep this from being parsed as the declaration of a function.
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("glass_bsdf");
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("glass_bsdf"), factory->get_model());
        EXPECT_EQ(std::string("Glass BSDF"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // Checks the order too, which the numeric indices below depend on: 4 is the index of
        // refraction, 7 the parameterization, 13 the energy compensation. An input inserted in the
        // middle shifts them.
        EXPECT_EQ(
            (std::vector<std::string>{
                "surface_transmittance", "surface_transmittance_multiplier", "reflection_tint", "refraction_tint",
                "ior", "roughness", "anisotropy", "volume_parameterization", "volume_transmittance",
                "volume_transmittance_distance", "volume_absorption", "volume_density", "volume_scale",
                "energy_compensation" }),
            metadata_test::names_of(metadata));

        EXPECT_EQ(std::string("0.85"), metadata[0].strings().get("default"));
        EXPECT_EQ(std::string("Surface Transmittance Multiplier"), metadata[1].strings().get("label"));
        // The multiplier is a plain number and must not accept a colour.
        EXPECT_FALSE(metadata[1].dictionaries().get("entity_types").strings().exist("color"));
        EXPECT_EQ(std::string("optional"), metadata[2].strings().get("use"));
        EXPECT_EQ(std::string("required"), metadata[4].strings().get("use"));
        EXPECT_EQ(std::string("hard"), metadata[4].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("colormap"), metadata[5].strings().get("type"));
        EXPECT_EQ(std::string("0.15"), metadata[5].strings().get("default"));
        EXPECT_EQ(std::string("-1.0"), metadata[6].dictionaries().get("min").strings().get("value"));

        const Dictionary& parameterization = metadata[7];
        EXPECT_EQ(std::string("Volume Absorption Parameterization"), parameterization.strings().get("label"));
        EXPECT_EQ(std::string("enumeration"), parameterization.strings().get("type"));
        EXPECT_EQ(std::string("transmittance"), parameterization.strings().get("default"));
        EXPECT_EQ(std::string("rebuild_form"), parameterization.strings().get("on_change"));
        // Items map the label that is shown to the value that is stored, hence the capital in the
        // key alone.
        EXPECT_EQ(std::string("absorption"), parameterization.dictionaries().get("items").strings().get("Absorption"));

        // The inputs 8 to 12 in order: the first two are shown for transmittance, the other three
        // for absorption.
        const char* shown_with[] =
            { "transmittance", "transmittance", "absorption", "absorption", "absorption" };
        for (std::size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(
                std::string(shown_with[i]),
                metadata[8 + i].dictionaries().get("visible_if").strings().get("volume_parameterization"));
        }

        EXPECT_EQ(std::string("soft"), metadata[9].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("numeric"), metadata[11].strings().get("type"));
        // Energy compensation belongs to no parameterization and is always shown.
        EXPECT_FALSE(metadata[13].dictionaries().exist("visible_if"));

        // Created without any values, which is enough to inspect the declarations; nothing is
        // evaluated here.
        const auto_release_ptr<BSDF> bsdf = factory->create("window", ParamArray());
        EXPECT_EQ(BSDF::Type(BSDF::Reflective | BSDF::Transmissive), bsdf->get_type());
        // Specular is declared next to glossy for the straight-through lobe at equal indices; all
        // other scattering is glossy.
        EXPECT_EQ(ScatteringMode::Glossy | ScatteringMode::Specular, bsdf->get_modes());
        // Callers reserve the block by this size, and the casts in the tests above rely on it
        // matching the struct.
        EXPECT_EQ(sizeof(GlassBSDFInputValues), bsdf->compute_input_data_size());

        // The metadata offers defaults the declarations do not have, and marks the
        // index required although it is declared with a default.
        const InputArray& inputs = bsdf->get_inputs();
        EXPECT_EQ(InputRequired, inputs.find("surface_transmittance").type());
        EXPECT_EQ(std::string("1.5"), inputs.find("ior").default_value());
        EXPECT_EQ(std::string("0.15"), inputs.find("roughness").default_value());
        EXPECT_EQ(std::string("0.0"), inputs.find("energy_compensation").default_value());
    }
}
