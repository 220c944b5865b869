/*
 * Checks the BSDF model registered as metal_brdf: its mirror and glossy reflection, conductor
 * Fresnel, energy compensation, input preparation and factory metadata. A test builds a metal
 * through create_metal, lets PreparedInputs or an InputBlock produce the block of input values,
 * then hands that block to the evaluation, density or sampling calls. Expected values come from
 * formulas worked out beside the model or from the shared reflection checks, which return a text
 * that is compared with an empty one. Where a test picks a spectrum mode, it does so before it
 * builds the inputs, since the number of active bands depends on the mode.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/reflectionbrdftestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/metalbrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/basis.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_MetalBRDF)
{
    using reflection_brdf_test::PreparedInputs;

    // The built-in table's albedo against the lobe's at its own rows and columns: the
    // error of its integration with 512 points.
    const float TableAccuracy = 2.0e-3f;

    // Tests fill this by position, so the order of the fields matters: { 0.92f, 0.98f, 0.6f, 0.8f,
    // 0.0f } means reflectance 0.92, tint 0.98, roughness 0.6, anisotropy 0.8 and no compensation.
    // All fields are floats, so a field added in the middle would shift the values of the rows
    // without a compile error.
    struct Parameters
    {
        float   m_normal_reflectance;
        float   m_edge_tint;
        float   m_roughness;
        float   m_anisotropy;
        float   m_energy_compensation;
    };

    // Goes through the input names rather than a constructor, so the names here must match those
    // the factory declares. The multiplier stays out of Parameters because few tests change it; at
    // its default of 1 it leaves the Fresnel factor as it is.
    auto_release_ptr<BSDF> create_metal(const Parameters& p, const float reflectance_multiplier = 1.0f)
    {
        return
            reflection_brdf_test::create_bsdf(
                "metal_brdf",
                {
                    { "normal_reflectance", p.m_normal_reflectance },
                    { "edge_tint", p.m_edge_tint },
                    { "reflectance_multiplier", reflectance_multiplier },
                    { "roughness", p.m_roughness },
                    { "anisotropy", p.m_anisotropy },
                    { "energy_compensation", p.m_energy_compensation }
                });
    }

    // With the normal along y, the y component of a unit direction is its cosine with the normal,
    // which the tests use directly.
    const Vector3f Up(0.0f, 1.0f, 0.0f);
    const Basis3f UpBasis(Up);

    // The generator is created afresh on each call, so equal arguments give the same draw. Use it
    // for a single sample, not in a loop that needs varied ones.
    BSDFSample sample_once(const BSDF& bsdf, void* data, const Vector3f& outgoing, const bool cosine_mult, const int modes)
    {
        Xoroshiro128plus rng;
        return bsdf_test::draw_sample(bsdf, data, reflection_brdf_test::up_frame(), outgoing, false, cosine_mult, modes, rng);
    }

    // The conductor reflectance of the default metal, 0.92 at normal incidence with
    // edge tint 0.98.
    float default_conductor_fresnel(const float ni, const float cos_theta)
    {
        // Both are outputs of the reparameterization, which turns reflectance and tint into the
        // index n and absorption k that the conductor formula takes. The outside index ni enters
        // only in the second step, so n and k are the same in air and in a medium.
        float n, k;
        artist_friendly_fresnel_conductor_reparameterization(0.92f, 0.98f, n, k);
        return fresnel_reflectance_conductor(n, k, ni, cos_theta);
    }

    TEST_CASE(PassesTheHarness_OverRoughnessAnisotropyCompensationAndMedium)
    {
        struct Row
        {
            // The name is joined to the result of the check, so that a failure tells which row it
            // came from.
            const char* m_name;
            Parameters  m_parameters;
            // Zero stands for a ray outside any medium, not for an index of zero.
            float       m_medium_ior;
        };

        const Row rows[] =
        {
            { "mirror",                 { 0.92f, 0.98f, 0.0f, 0.0f, 0.0f }, 0.0f },
            { "middle",                 { 0.92f, 0.98f, 0.5f, 0.0f, 0.0f }, 0.0f },
            { "roughest",               { 0.6f, 0.3f, 1.0f, 0.0f, 0.0f }, 0.0f },
            { "anisotropic",            { 0.92f, 0.98f, 0.6f, 0.8f, 0.0f }, 0.0f },
            { "anisotropic negative",   { 0.5f, 0.5f, 0.6f, -0.8f, 0.0f }, 0.0f },
            { "middle compensated",     { 0.8f, 0.9f, 0.5f, 0.0f, 1.0f }, 0.0f },
            { "roughest compensated",   { 0.92f, 0.98f, 1.0f, 0.0f, 1.0f }, 0.0f },
            { "inside a medium",        { 0.92f, 0.98f, 0.5f, 0.0f, 0.0f }, 1.33f }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_metal(row.m_parameters);
            PreparedInputs data(*bsdf, 0.0f, row.m_medium_ior);

            // Compensation scales the lobe by a factor that depends on the outgoing cosine alone,
            // so swapping the two directions changes the value. Reciprocity can therefore be asked
            // only of the rows without it.
            const bool reciprocal = row.m_parameters.m_energy_compensation == 0.0f;
            // Roughness of exactly 0 selects the mirror, which has no finite density to compare;
            // the other rows have a glossy lobe.
            const bool mirror = row.m_parameters.m_roughness == 0.0f;
            EXPECT_EQ(std::string(), reflection_brdf_test::named(row.m_name, reflection_brdf_test::check_reflection_model(*bsdf, data.data(), reciprocal, mirror)));
        }
    }

    TEST_CASE(WhiteFurnace_WithEnergyCompensationAtFullReflectance_ReflectsAllItReceives)
    {
        // A normal reflectance of 1 behaves as 0.99: the conductor reflects between
        // 0.99 (at normal incidence) and 1 (at grazing), and its average Fresnel
        // reflectance is slightly above 1.
        for (const float roughness : { 8.0f / 31.0f, 15.0f / 31.0f, 1.0f })
        {
            // The roughnesses are whole steps of 1/31, because TableAccuracy covers only the
            // table's own rows and not the interpolation between them. Compensation has to be 1
            // here: with less, the energy lost between microfacets would leave the rougher lobes
            // short of the lower bound.
            const auto_release_ptr<BSDF> bsdf = create_metal({ 1.0f, 1.0f, roughness, 0.0f, 1.0f });
            PreparedInputs data(*bsdf);

            // The bounds are the least and greatest conductor reflectance, and the last argument
            // widens them by the table's error.
            EXPECT_EQ(std::string(), reflection_brdf_test::check_white_furnace(*bsdf, data.data(), 0.99f, 1.0f, TableAccuracy));
        }
    }

    TEST_CASE(Roughness0_SamplesTheExactMirrorDirectionWithItsFresnelWeight)
    {
        for (const float medium_ior : { 0.0f, 1.33f })
        {
            // Compensation is on although the expected weight below has no term for it: a mirror
            // loses no energy between microfacets, so the setting must not change the result.
            const auto_release_ptr<BSDF> bsdf = create_metal({ 0.92f, 0.98f, 0.0f, 0.0f, 1.0f }, 0.8f);
            PreparedInputs data(*bsdf, 0.0f, medium_ior);
            // The test's 0 for "no medium" has to become index 1 before it reaches the Fresnel
            // formula.
            const float ni = medium_ior > 0.0f ? medium_ior : 1.0f;

            for (const float theta : { 0.0f, 35.0f, 80.0f })
            {
                // Angles are in degrees: 0 is normal incidence and 80 is near grazing, where the
                // cosine is about 0.17.
                const Vector3f outgoing = direction_test::local_direction(theta, 60.0f);
                // For a mirror the microfacet normal is the shading normal, so the Fresnel cosine
                // is simply outgoing.y. At normal incidence in air the weight is 0.8 x 0.92 =
                // 0.736.
                const float fresnel = 0.8f * default_conductor_fresnel(ni, outgoing.y);

                EXPECT_EQ(std::string(), reflection_brdf_test::check_mirror(*bsdf, data.data(), outgoing, fresnel));
            }
        }
    }

    // Compares value and density with a GGX lobe built from the alphas in each row, so the mapping
    // from roughness to alpha is tested along with the lobe. Without anisotropy alpha is the
    // squared roughness: 0.3 gives 0.09, while 0.01 would give 0.0001 and is raised to 0.001.
    TEST_CASE(Evaluate_GivesTheGGXLobeWithConductorFresnel)
    {
        struct Row
        {
            float   m_roughness;
            float   m_anisotropy;
            float   m_medium_ior;
            float   m_alpha_x;
            float   m_alpha_y;
        };

        // Roughness 0.5 with anisotropy 1 gives 0.25 / sqrt(0.1) = 0.790569 and
        // 0.25 x sqrt(0.1) = 0.079057; -1 swaps them; roughness 0.01 gives the floor.
        const Row rows[] =
        {
            { 0.5f,  0.0f, 0.0f,  0.25f,     0.25f },
            { 0.5f,  1.0f, 0.0f,  0.790569f, 0.079057f },
            { 0.5f, -1.0f, 0.0f,  0.079057f, 0.790569f },
            { 0.3f,  0.0f, 1.33f, 0.09f,     0.09f },
            { 0.01f, 0.0f, 0.0f,  0.001f,    0.001f }
        };

        // An azimuth of 20 degrees lies on neither tangent axis nor halfway between them, so
        // exchanging alpha_x and alpha_y changes the lobe's terms.
        const Vector3f outgoing = direction_test::local_direction(40.0f, 20.0f);

        for (const Row& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_metal({ 0.92f, 0.98f, row.m_roughness, row.m_anisotropy, 0.0f }, 0.7f);
            PreparedInputs data(*bsdf, 0.0f, row.m_medium_ior);
            const float ni = row.m_medium_ior > 0.0f ? row.m_medium_ior : 1.0f;

            // The mirror direction puts the half vector on the normal, at the peak of the
            // distribution, where only the product of the two alphas counts. The second direction
            // tilts the half vector, so each alpha has its own effect.
            for (const Vector3f& incoming : { reflection_brdf_test::mirror(outgoing, Up), direction_test::local_direction(30.0f, 230.0f) })
            {
                const reflection_brdf_test::GGXLobe lobe(UpBasis, outgoing, incoming, row.m_alpha_x, row.m_alpha_y);

                DirectShadingComponents value;
                const float pdf = bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);

                EXPECT_FEQ_EPS(lobe.m_pdf, pdf, 1.0e-4f);
                // The Fresnel factor uses the lobe's own cosine, m_cos_om, and not outgoing.y as
                // in the mirror test; the two differ once the half vector leaves the normal.
                EXPECT_FEQ_EPS(0.7f * default_conductor_fresnel(ni, lobe.m_cos_om) * lobe.m_value, value.m_glossy[1], 1.0e-4f);
                // Metal has no diffuse part, so the glossy component is the whole of the beauty,
                // compared exactly.
                EXPECT_EQ(value.m_glossy[1], value.m_beauty[1]);
                EXPECT_EQ(0.0f, value.m_diffuse[1]);
                // The density from evaluate_pdf must be the very same number, not just a close
                // one, so both entry points have to keep the same arithmetic.
                EXPECT_EQ(pdf, bsdf->evaluate_pdf(data.data(), false, Up, UpBasis, outgoing, incoming, ScatteringMode::All));
            }
        }
    }

    // Divides the compensated value by that of an otherwise equal metal without compensation. Lobe
    // and Fresnel cancel, which leaves only the factor 1 + amount x (1 - e_o) / e_o x f_ms to
    // compare.
    TEST_CASE(EnergyCompensation_AddsTheLostEnergyTintedByTheAverageFresnel)
    {
        // Roughness, cosine, normal reflectance, edge tint, amount of compensation.
        const float rows[][5] =
        {
            { 1.0f, 1.0f, 0.92f, 0.98f, 1.0f },
            { 0.4f, 0.3f, 0.5f, 0.5f, 1.0f },
            { 0.7f, 0.8f, 0.2f, 0.9f, 0.5f },
            { 1.6f, 0.6f, 0.92f, 0.98f, 1.0f }      // read at roughness 1
        };

        const Vector3f incoming = direction_test::local_direction(20.0f, 200.0f);

        for (const auto& row : rows)
        {
            // Builds a unit vector with the wanted cosine as its y component: cosine 0.3 gives x =
            // sqrt(0.91), about 0.954.
            const Vector3f outgoing(std::sqrt(1.0f - row[1] * row[1]), row[1], 0.0f);
            const auto_release_ptr<BSDF> bsdf = create_metal({ row[2], row[3], row[0], 0.0f, row[4] });
            // Everything but the last parameter must equal the metal above, or the ratio would
            // measure more than the compensation.
            const auto_release_ptr<BSDF> reference = create_metal({ row[2], row[3], row[0], 0.0f, 0.0f });
            PreparedInputs data(*bsdf), reference_data(*reference);

            DirectShadingComponents value, reference_value;
            bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);
            reference->evaluate(reference_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, reference_value);

            // The tables are read at roughness 1 at most, so the row with 1.6 expects the albedos
            // of roughness 1. The reference metal keeps 1.6, so the lobe itself still cancels.
            const float roughness = std::min(row[0], 1.0f);
            // The cosine comes first and the roughness second; both are plain floats, so
            // exchanging them would compile.
            const float e_o = get_directional_albedo(row[1], roughness);
            const float e_avg = get_average_albedo(roughness);
            const float f_avg = average_artist_friendly_fresnel_reflectance_conductor(row[2], row[3]);
            // The tint of light that bounces more than once between microfacets. With f_avg = 1 it
            // is e_avg / e_avg = 1, and the whole factor becomes 1 / e_o: an albedo of 0.8 is
            // scaled by 1.25, back to full reflection. Lower reflectances lose part of the energy
            // at each bounce.
            const float f_ms = f_avg * f_avg * e_avg / (1.0f - f_avg * (1.0f - e_avg));

            EXPECT_FEQ_EPS(1.0f + row[4] * (1.0f - e_o) / e_o * f_ms, value.m_beauty[0] / reference_value.m_beauty[0], 1.0e-5f);
        }
    }

    // The compensation tint divides by 1 - f_avg x (1 - e_avg). An average above 1 could bring
    // that to zero or below, as f_avg = 2 with e_avg = 0.5 does, so out-of-range reflectance and
    // tint must be limited before the average is taken.
    TEST_CASE(NormalReflectanceAboveOne_WithEnergyCompensation_GivesFiniteNonNegativeValues)
    {
        const Vector3f outgoing = direction_test::local_direction(70.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(60.0f, 180.0f);

        for (const float reflectance : { 1.5f, 3.0f })
        {
            // Roughness 1 with full compensation makes the added term large, and the tint of 2 is
            // out of range as well as the reflectance.
            const auto_release_ptr<BSDF> bsdf = create_metal({ reflectance, 2.0f, 1.0f, 0.0f, 1.0f });
            PreparedInputs data(*bsdf);

            // The average Fresnel reflectance is that of reflectance and tint 1.
            EXPECT_FEQ(
                average_artist_friendly_fresnel_reflectance_conductor(1.0f, 1.0f),
                data.values<MetalBRDFInputValues>().m_fresnel_average[0]);

            DirectShadingComponents value;
            EXPECT_TRUE(bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value) > 0.0f);
            EXPECT_TRUE(std::isfinite(value.m_beauty[0]) && value.m_beauty[0] > 0.0f);
        }
    }

    // Preparation turns reflectance and tint into n, k and the average Fresnel reflectance, and
    // takes the outside index and a lower limit on roughness from the ray.
    TEST_CASE(PrepareInputs_DerivesTheConductorAndReadsTheRay)
    {
        const auto_release_ptr<BSDF> bsdf = create_metal({ 0.92f, 0.98f, 0.15f, 0.0f, 0.0f });

        PreparedInputs outside(*bsdf);
        // This refers into the block held by outside, so that object has to stay alive while the
        // values are read.
        const MetalBRDFInputValues& values = outside.values<MetalBRDFInputValues>();
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            // At normal incidence in air, ((n - 1)^2 + k^2) / ((n + 1)^2 + k^2) with these two
            // numbers gives back the reflectance of 0.92.
            EXPECT_FEQ_EPS(1.000416f, values.m_n[i], 1.0e-5f);
            EXPECT_FEQ_EPS(6.783742f, values.m_k[i], 1.0e-5f);
            EXPECT_FEQ_EPS(0.916648f, values.m_fresnel_average[i], 1.0e-5f);
        }
        // Outside any medium the index is 1, and the ray's min roughness of 0 leaves the input
        // roughness alone.
        EXPECT_EQ(1.0f, values.m_outside_ior);
        EXPECT_EQ(0.15f, values.m_roughness);

        // A ray of min roughness 0.3 inside a medium of index 1.33.
        PreparedInputs inside(*bsdf, 0.3f, 1.33f);
        EXPECT_EQ(1.33f, inside.values<MetalBRDFInputValues>().m_outside_ior);
        // The larger of the two roughnesses wins: 0.15 from the input is raised to 0.3 by the ray.
        EXPECT_EQ(0.3f, inside.values<MetalBRDFInputValues>().m_roughness);

        const BSDFSample sample = sample_once(*bsdf, inside.data(), direction_test::local_direction(30.0f, 0.0f), false, ScatteringMode::All);
        // The sample's other fields mean something only if a direction was drawn, so the test
        // stops here otherwise.
        ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);
        // The sample carries the raised roughness of 0.3, not the 0.15 given as input.
        EXPECT_EQ(0.3f, sample.m_min_roughness);
    }

    // The metal's inputs evaluated at hits of a begun scene match the blocks prepared at
    // the same hits, begun and evaluated in either spectrum mode, also on a thread of
    // another mode than the frame's.
    TEST_CASE(EvaluateInputs_InABegunScene_GivesThePreparedBlockOfEachHit)
    {
        const DynamicSpectrumMode::Mode Modes[] = { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral };
        for (const DynamicSpectrumMode::Mode begin_mode : Modes)
        {
            for (const DynamicSpectrumMode::Mode thread_mode : Modes)
            {
                // Anisotropy and compensation are nonzero so that a field left at zero would show
                // up in the comparison.
                const Parameters parameters = { 0.85f, 0.4f, 0.15f, 0.2f, 1.0f };
                BSDF* bsdf = nullptr;

                const source_test::ScopedSpectrumMode begin_scope(begin_mode);
                // The callback fills the scene before it is begun. The raw pointer is taken before
                // the metal is inserted, because the smart pointers end with the callback while
                // the metal lives on in the scene and is used below.
                const shading_context_test::BegunScene scene(
                    [&](TestSceneBase& base)
                    {
                        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                        auto_release_ptr<BSDF> metal = create_metal(parameters);
                        bsdf = metal.get();
                        assembly->bsdfs().insert(metal);
                        base.m_scene.assemblies().insert(assembly);
                        base.m_scene.assembly_instances().insert(
                            AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));
                    });

                // Declared after the scene, so the scene is begun in one mode and evaluated in the
                // other. Locals are destroyed in reverse order, so this scope also ends before the
                // scene does.
                const source_test::ScopedSpectrumMode thread_scope(thread_mode);
                // Has to be read after the thread's mode is set, as the size is that of the mode
                // now active.
                const std::size_t band_count = DynamicSpectrum31f::size();

                // Outside any medium, then inside one of index 1.33 with a ray of min roughness
                // 0.3, then outside again: each hit reads its own ray.
                const float media[] = { 0.0f, 1.33f, 0.0f };
                // Returning to a hit outside the medium shows whether the index or roughness of
                // the previous hit was kept: the roughness should go 0.15, 0.3, 0.15.
                for (const float medium_ior : media)
                {
                    const float min_roughness = medium_ior > 0.0f ? 0.3f : 0.0f;
                    // The hit lists its media, so "no medium" is an empty list here, where
                    // PreparedInputs takes 0 for the same case.
                    ShadingPoint hit =
                        bsdf_test::make_hit_point(
                            ObjectInstance::FrontSide,
                            medium_ior > 0.0f ? std::vector<float>{ medium_ior } : std::vector<float>(),
                            min_roughness);
                    ShadingPointBuilder(hit).set_uvs(Vector2f(0.5f));

                    PreparedInputs prepared(*bsdf, min_roughness, medium_ior);
                    const MetalBRDFInputValues& expected = prepared.values<MetalBRDFInputValues>();
                    const MetalBRDFInputValues& values =
                        *static_cast<const MetalBRDFInputValues*>(bsdf->evaluate_inputs(scene.shading_context(), hit));

                    // Both routes should perform the same operations on the same inputs, hence
                    // exact comparisons.
                    EXPECT_EQ(expected.m_roughness, values.m_roughness);
                    EXPECT_EQ(expected.m_anisotropy, values.m_anisotropy);
                    EXPECT_EQ(expected.m_outside_ior, values.m_outside_ior);
                    EXPECT_EQ(expected.m_energy_compensation, values.m_energy_compensation);
                    for (std::size_t i = 0; i < band_count; ++i)
                    {
                        EXPECT_EQ(expected.m_normal_reflectance[i], values.m_normal_reflectance[i]);
                        EXPECT_EQ(expected.m_n[i], values.m_n[i]);
                        EXPECT_EQ(expected.m_k[i], values.m_k[i]);
                        EXPECT_EQ(expected.m_fresnel_average[i], values.m_fresnel_average[i]);
                    }
                }
            }
        }
    }

    TEST_CASE(Evaluate_InSpectralModeGivesEachBandItsConductorFresnel)
    {
        // Must come first: the metal's inputs, the block and the loops below all depend on the
        // spectral band count.
        const source_test::ScopedSpectrumMode scoped_mode(DynamicSpectrumMode::Spectral);

        const auto_release_ptr<BSDF> bsdf = create_metal({ 0.5f, 0.5f, 0.4f, 0.0f, 0.0f });
        // Holds input values that have not been prepared yet, which leaves room to overwrite them
        // before n and k are derived.
        bsdf_test::InputBlock block(*bsdf);

        MetalBRDFInputValues& values = *static_cast<MetalBRDFInputValues*>(block.data());
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            // Gives each band its own pair, with reflectance rising from 0.03 to 0.93 and tint
            // falling from 1 to 0.1, so a value taken from the wrong band cannot pass.
            values.m_normal_reflectance[i] = 0.03f * (i + 1);
            values.m_edge_tint[i] = 1.0f - 0.03f * i;
        }

        ShadingPoint shading_point;
        // Preparation reads the medium and min roughness from the ray, so the point needs one even
        // though nothing is intersected.
        ShadingPointBuilder(shading_point).set_ray(ShadingRay(Vector3d(0.0), Vector3d(0.0, -1.0, 0.0)));
        const std::unique_ptr<Arena> arena(new Arena());
        // Must follow the writes above, since n and k are computed here from the reflectance and
        // tint in the block.
        bsdf->prepare_inputs(*arena, shading_point, block.data());

        const Vector3f outgoing = direction_test::local_direction(30.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(35.0f, 190.0f);
        // Both alphas are 0.4 squared, as the metal is isotropic.
        const reflection_brdf_test::GGXLobe lobe(UpBasis, outgoing, incoming, 0.16f, 0.16f);

        DirectShadingComponents value;
        bsdf->evaluate(block.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);

        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            float n, k;
            artist_friendly_fresnel_conductor_reparameterization(0.03f * (i + 1), 1.0f - 0.03f * i, n, k);
            EXPECT_FEQ_EPS(fresnel_reflectance_conductor(n, k, 1.0f, lobe.m_cos_om) * lobe.m_value, value.m_beauty[i], 1.0e-4f);
        }
    }

    TEST_CASE(ModesWithoutGlossy_SampleAndEvaluateNothingAndLeaveTheValue)
    {
        // Roughness 0.4 puts the metal on its glossy lobe, with compensation on so that its extra
        // term must vanish too.
        const auto_release_ptr<BSDF> bsdf = create_metal({ 0.92f, 0.98f, 0.4f, 0.0f, 1.0f });
        PreparedInputs data(*bsdf);

        EXPECT_EQ(std::string(), reflection_brdf_test::check_nothing_without_glossy(*bsdf, data.data()));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        EXPECT_EQ(std::string(), reflection_brdf_test::check_reflection_factory("metal_brdf", "Metal BRDF", sizeof(MetalBRDFInputValues)));

        // Braces keep this a variable: with parentheses the line would declare a function that
        // takes a function returning SearchPaths.
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("metal_brdf");
        ASSERT_TRUE(factory != nullptr);

        // Name, type, use, default, min, max ("" when absent), and whether colours bind.
        EXPECT_EQ(
            std::string(),
            reflection_brdf_test::check_input_metadata(
                *factory,
                {
                    { "normal_reflectance",     "colormap", "required", "0.92", "",     "",    "Colors" },
                    { "edge_tint",              "colormap", "required", "0.98", "",     "",    "Colors" },
                    { "reflectance_multiplier", "colormap", "optional", "1.0",  "",     "",    "" },
                    { "roughness",              "colormap", "optional", "0.15", "0.0",  "1.0", "Colors" },
                    { "anisotropy",             "colormap", "optional", "0.0",  "-1.0", "1.0", "Colors" },
                    { "energy_compensation",    "numeric",  "optional", "0.0",  "0.0",  "1.0", "" }
                }));

        // Created without parameters on purpose: only the declared inputs are read from it, and it
        // is never evaluated.
        const auto_release_ptr<BSDF> bsdf = factory->create("bsdf", ParamArray());
        const InputArray& inputs = bsdf->get_inputs();
        EXPECT_EQ(InputRequired, inputs.find("normal_reflectance").type());
        EXPECT_EQ(InputRequired, inputs.find("edge_tint").type());
        // Defaults are stated twice, in the factory's metadata and in the model's own input
        // declarations, so a change to one needs the same change in the other.
        EXPECT_EQ(std::string("1.0"), inputs.find("reflectance_multiplier").default_value());
        EXPECT_EQ(std::string("0.15"), inputs.find("roughness").default_value());
        EXPECT_EQ(std::string("0.0"), inputs.find("anisotropy").default_value());
        EXPECT_EQ(std::string("0.0"), inputs.find("energy_compensation").default_value());
    }

    // Input evaluation writes raw values into a block that is then read as MetalBRDFInputValues,
    // so the struct's leading fields must follow the order of the declared inputs. Each input gets
    // a different number, so two exchanged fields cannot go unnoticed.
    TEST_CASE(InputValues_HaveTheLayoutOfTheInputArray)
    {
        const auto_release_ptr<BSDF> bsdf = create_metal({ 0.25f, 0.75f, 0.3f, 0.2f, 0.9f }, 0.5f);
        bsdf_test::InputBlock block(*bsdf);

        const MetalBRDFInputValues& values = *static_cast<const MetalBRDFInputValues*>(block.data());
        EXPECT_EQ(0.25f, values.m_normal_reflectance[0]);
        EXPECT_EQ(0.75f, values.m_edge_tint[2]);
        EXPECT_EQ(0.5f, values.m_reflectance_multiplier);
        EXPECT_EQ(0.3f, values.m_roughness);
        EXPECT_EQ(0.2f, values.m_anisotropy);
        EXPECT_EQ(0.9f, values.m_energy_compensation);
        // The struct may be larger than the inputs, as it also holds derived values such as n, k
        // and the outside index, but it must never be smaller than what evaluation writes.
        EXPECT_TRUE(bsdf->get_inputs().compute_data_size() <= sizeof(MetalBRDFInputValues));
    }
}
