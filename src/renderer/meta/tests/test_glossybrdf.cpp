/*
 * Checks the glossy BRDF against values computed independently: a reference GGX lobe, the
 * dielectric Fresnel equations and the directional albedo table. A test creates the model from a
 * set of parameters, lets PreparedInputs evaluate its inputs for a given minimum roughness and
 * medium, then evaluates or samples it through the resulting data block. Broad properties such as
 * the sampling density and the white furnace go through shared checks that return an empty string
 * on success. The last tests cover the factory's metadata and the layout of the input values.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/reflectionbrdftestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_GlossyBRDF)
{
    using reflection_brdf_test::PreparedInputs;

    // The built-in table's albedo against the lobe's at its own rows and columns: the
    // error of its integration with 512 points.
    const float TableAccuracy = 2.0e-3f;

    // The tests fill this with positional braces, so the order of the fields matters: swapping two
    // of them would still compile, since all are floats.
    struct Parameters
    {
        float   m_reflectance;
        float   m_roughness;
        float   m_anisotropy;
        float   m_ior;
        float   m_fresnel_weight;
        float   m_energy_compensation;
    };

    // Binds the reflectance multiplier to 1, so that the reflectance alone is the tint in the
    // expected values.
    auto_release_ptr<BSDF> create_glossy(const Parameters& p)
    {
        return
            reflection_brdf_test::create_bsdf(
                "glossy_brdf",
                {
                    { "reflectance", p.m_reflectance },
                    { "reflectance_multiplier", 1.0f },
                    { "roughness", p.m_roughness },
                    { "anisotropy", p.m_anisotropy },
                    { "ior", p.m_ior },
                    { "fresnel_weight", p.m_fresnel_weight },
                    { "energy_compensation", p.m_energy_compensation }
                });
    }

    // One vector serves as both geometric and shading normal, and local directions have y up, so
    // the y of a direction is its cosine with the normal.
    const Vector3f Up(0.0f, 1.0f, 0.0f);
    const Basis3f UpBasis(Up);

    // The generator is created anew in each call, so the same arguments draw from the same random
    // sequence.
    BSDFSample sample_once(const BSDF& bsdf, void* data, const Vector3f& outgoing, const bool cosine_mult, const int modes)
    {
        Xoroshiro128plus rng;
        return bsdf_test::draw_sample(bsdf, data, reflection_brdf_test::up_frame(), outgoing, false, cosine_mult, modes, rng);
    }

    TEST_CASE(PassesTheHarness_OverRoughnessAnisotropyCompensationAndMedium)
    {
        struct Row
        {
            // Passed along with the result, so that a failure can be traced to its row.
            const char* m_name;
            Parameters  m_parameters;
            // 0 stands for no medium, in which case the outside index is 1.
            float       m_medium_ior;
        };

        const Row rows[] =
        {
            { "mirror",                 { 0.8f, 0.0f, 0.0f, 1.5f, 1.0f, 0.0f }, 0.0f },
            { "middle",                 { 0.8f, 0.5f, 0.0f, 1.5f, 1.0f, 0.0f }, 0.0f },
            { "roughest",               { 0.8f, 1.0f, 0.0f, 1.5f, 1.0f, 0.0f }, 0.0f },
            { "anisotropic",            { 0.8f, 0.6f, 0.8f, 1.5f, 1.0f, 0.0f }, 0.0f },
            { "anisotropic negative",   { 0.8f, 0.6f, -0.8f, 1.5f, 0.5f, 0.0f }, 0.0f },
            { "middle compensated",     { 0.8f, 0.5f, 0.0f, 1.5f, 0.0f, 1.0f }, 0.0f },
            { "roughest compensated",   { 1.0f, 1.0f, 0.0f, 1.5f, 1.0f, 1.0f }, 0.0f },
            { "inside a medium",        { 0.8f, 0.5f, 0.0f, 1.5f, 1.0f, 0.0f }, 1.33f }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_glossy(row.m_parameters);
            PreparedInputs data(*bsdf, 0.0f, row.m_medium_ior);

            // The compensation factor depends on the cosine of the outgoing direction but not on
            // that of the incoming one, so swapping the two directions changes the value.
            // Reciprocity can be expected only of the rows without compensation.
            const bool reciprocal = row.m_parameters.m_energy_compensation == 0.0f;
            // At roughness 0 the model reflects into a single direction, which has no finite
            // density to integrate, so the harness has to be told.
            const bool mirror = row.m_parameters.m_roughness == 0.0f;
            EXPECT_EQ(std::string(), reflection_brdf_test::named(row.m_name, reflection_brdf_test::check_reflection_model(*bsdf, data.data(), reciprocal, mirror)));
        }
    }
    TEST_CASE(Sampling_AtAGrazingOutgoingDirection_FollowsTheDensity)
    {
        // At 85 degrees the lobe is narrow in azimuth: its density is integrated with 32
        // cells across each azimuth bin (4 would overstate its mass by 2 percent).
        const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.8f, 0.4f, 0.0f, 1.5f, 1.0f, 0.0f });
        PreparedInputs data(*bsdf);

        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            // The direction is built in local space and must be brought into each frame's basis,
            // or the angle to the normal would not be 85 degrees in tilted frames.
            const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(direction_test::local_direction(85.0f, 300.0f));
            const direction_test::ChiSquareResult result =
                bsdf_test::chi_square_test(
                    *bsdf, data.data(), frame, outgoing, false, ScatteringMode::All, 200000, 256, 32);

            // A correct sampler gives p-values spread evenly over 0 to 1, so a small one can occur
            // by chance; the threshold of 0.001 keeps such failures rare while a wrong density
            // drives the value towards 0.
            EXPECT_EQ(std::string(), result.m_p_value < 1.0e-3 ? std::string(frame.m_name) + ": " + result.describe() : std::string());
        }
    }

    TEST_CASE(WhiteFurnace_WithEnergyCompensationAndNoFresnel_ReflectsAllItReceives)
    {
        // At the table's roughness rows, where only the table's own integration error
        // separates its albedo from the lobe's.
        for (const float roughness : { 8.0f / 31.0f, 15.0f / 31.0f, 1.0f })
        {
            // With no Fresnel and full compensation the lobe is scaled by 1 + (1 - e) / e = 1 / e,
            // where e is its albedo. A white lobe then reflects e x 1 / e = 1. The roughnesses are
            // multiples of 1/31, so no interpolation between rows adds to the error.
            const auto_release_ptr<BSDF> bsdf = create_glossy({ 1.0f, roughness, 0.0f, 1.5f, 0.0f, 1.0f });
            PreparedInputs data(*bsdf);

            EXPECT_EQ(std::string(), reflection_brdf_test::check_white_furnace(*bsdf, data.data(), 1.0f, 1.0f, TableAccuracy));
        }
    }

    TEST_CASE(Roughness0_SamplesTheExactMirrorDirectionWithItsFresnelWeight)
    {
        // Outside any medium and inside one of index 1.33.
        for (const float medium_ior : { 0.0f, 1.33f })
        {
            // Full compensation is requested on purpose: the expected weight below has no
            // compensation factor, so a mirror must be left unscaled by it.
            const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.8f, 0.0f, 0.0f, 1.5f, 0.75f, 1.0f });
            PreparedInputs data(*bsdf, 0.0f, medium_ior);
            // Ratio of the outside index to that of the surface: 1 / 1.5 = 0.667 without a medium,
            // 1.33 / 1.5 = 0.887 inside it.
            const float eta = (medium_ior > 0.0f ? medium_ior : 1.0f) / 1.5f;

            for (const float theta : { 0.0f, 35.0f, 80.0f })
            {
                const Vector3f outgoing = direction_test::local_direction(theta, 60.0f);
                // The Fresnel weight blends between the plain tint and the full Fresnel term.
                // Outside a medium at normal incidence the reflectance is 0.04, which gives 0.8 x
                // (0.75 x 0.04 + 0.25) = 0.224.
                const float fresnel = 0.8f * (0.75f * fresnel_reflectance_dielectric(eta, outgoing.y) + 0.25f);

                EXPECT_EQ(std::string(), reflection_brdf_test::check_mirror(*bsdf, data.data(), outgoing, fresnel));
            }
        }
    }

    TEST_CASE(Evaluate_GivesTheTintedGGXLobeWithDielectricFresnel)
    {
        // The last two fields are the expected widths of the lobe along the two tangent axes. They
        // start from the squared roughness, 0.5 x 0.5 = 0.25, and the anisotropy divides one and
        // multiplies the other by sqrt(1 - 0.9 x |anisotropy|). A positive 0.8 widens x to about
        // 0.472 and narrows y to about 0.132; a negative one swaps them.
        struct Row
        {
            float   m_roughness;
            float   m_anisotropy;
            float   m_fresnel_weight;
            float   m_alpha_x;
            float   m_alpha_y;
        };

        // sqrt(1 - 0.9 x 0.8) = sqrt(0.28); at roughness 0.01 both alphas are raised to 0.001.
        const Row rows[] =
        {
            { 0.5f,  0.0f, 1.0f, 0.25f,                   0.25f },
            { 0.5f,  0.8f, 1.0f, 0.25f / std::sqrt(0.28f), 0.25f * std::sqrt(0.28f) },
            { 0.5f, -0.8f, 0.3f, 0.25f * std::sqrt(0.28f), 0.25f / std::sqrt(0.28f) },
            { 0.5f,  1.0f, 1.0f, 0.25f / std::sqrt(0.1f),  0.25f * std::sqrt(0.1f) },
            { 0.01f, 0.0f, 1.0f, 0.001f,                  0.001f }
        };

        const Vector3f outgoing = direction_test::local_direction(40.0f, 20.0f);

        for (const Row& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.6f, row.m_roughness, row.m_anisotropy, 1.5f, row.m_fresnel_weight, 0.0f });
            PreparedInputs data(*bsdf);

            // The mirror direction is where the sharpest lobe is not negligible.
            for (const Vector3f& incoming : { reflection_brdf_test::mirror(outgoing, Up), direction_test::local_direction(30.0f, 230.0f) })
            {
                // The reference lobe gets the widths directly, so an error in how the model
                // derives them from roughness and anisotropy shows up as a difference.
                const reflection_brdf_test::GGXLobe lobe(UpBasis, outgoing, incoming, row.m_alpha_x, row.m_alpha_y);
                // Uses the cosine held by the lobe rather than that of the outgoing direction with
                // the normal: off the mirror direction the two differ, and the Fresnel term
                // follows the microfacet.
                const float fresnel =
                    row.m_fresnel_weight * fresnel_reflectance_dielectric(1.0f / 1.5f, lobe.m_cos_om) + 1.0f - row.m_fresnel_weight;

                DirectShadingComponents value;
                const float pdf = bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);

                // The density is that of the lobe alone: neither the tint nor the Fresnel term
                // enters it.
                EXPECT_FEQ_EPS(lobe.m_pdf, pdf, 1.0e-4f);
                EXPECT_FEQ_EPS(0.6f * fresnel * lobe.m_value, value.m_glossy[0], 1.0e-4f);
                // The whole value belongs to the glossy component, so the total must match it
                // exactly and the diffuse part stays 0.
                EXPECT_EQ(value.m_glossy[0], value.m_beauty[0]);
                EXPECT_EQ(0.0f, value.m_diffuse[0]);
                // Exact equality is expected, as both methods must give the same density for the
                // same directions.
                EXPECT_EQ(pdf, bsdf->evaluate_pdf(data.data(), false, Up, UpBasis, outgoing, incoming, ScatteringMode::All));
            }
        }
    }

    TEST_CASE(AnisotropyBeyondItsRange_IsClampedToIt)
    {
        const Vector3f outgoing = direction_test::local_direction(50.0f, 10.0f);
        const Vector3f incoming = direction_test::local_direction(45.0f, 170.0f);

        // 1 / 0.9 and beyond would take square roots of negative numbers.
        const float rows[][2] = { { 1.2f, 1.0f }, { 5.0f, 1.0f }, { -1.2f, -1.0f }, { -5.0f, -1.0f } };

        for (const auto& row : rows)
        {
            // At 1.2 the unclamped term would be 1 - 0.9 x 1.2 = -0.08. The second model is given
            // the limit itself, so the two must agree bit for bit.
            const auto_release_ptr<BSDF> outside = create_glossy({ 0.6f, 0.5f, row[0], 1.5f, 1.0f, 0.0f });
            const auto_release_ptr<BSDF> clamped = create_glossy({ 0.6f, 0.5f, row[1], 1.5f, 1.0f, 0.0f });
            PreparedInputs outside_data(*outside), clamped_data(*clamped);

            DirectShadingComponents value, clamped_value;
            const float pdf = outside->evaluate(outside_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);
            const float clamped_pdf = clamped->evaluate(clamped_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, clamped_value);

            // Fails for a NaN as well, because a comparison with NaN is false, and rules out two
            // densities that agree merely by being 0.
            EXPECT_TRUE(pdf > 0.0f);
            EXPECT_EQ(clamped_pdf, pdf);
            EXPECT_EQ(clamped_value.m_beauty[0], value.m_beauty[0]);

            // Sampling uses the widths to draw a direction, not just to evaluate one, so the clamp
            // is checked on that path too.
            const BSDFSample sample = sample_once(*outside, outside_data.data(), outgoing, false, ScatteringMode::All);
            EXPECT_TRUE(std::isfinite(sample.m_probability));
            EXPECT_TRUE(std::isfinite(sample.m_value.m_beauty[0]));
        }
    }

    // The factor energy compensation applies to the lobe, as value(1) / value(0).
    float compensation_factor(const Parameters& p, const float cos_o)
    {
        // The two models differ in the compensation amount alone. Tint, Fresnel term and lobe are
        // the same in both and cancel in the ratio, provided that the reference value is not 0.
        Parameters uncompensated = p;
        uncompensated.m_energy_compensation = 0.0f;

        const auto_release_ptr<BSDF> bsdf = create_glossy(p);
        const auto_release_ptr<BSDF> reference = create_glossy(uncompensated);
        PreparedInputs data(*bsdf), reference_data(*reference);

        // A unit vector whose y is the wanted cosine, which must lie between 0 and 1: beyond 1 the
        // square root would give NaN.
        const Vector3f outgoing(std::sqrt(1.0f - cos_o * cos_o), cos_o, 0.0f);
        const Vector3f incoming = direction_test::local_direction(20.0f, 200.0f);

        DirectShadingComponents value, reference_value;
        bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);
        reference->evaluate(reference_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, reference_value);

        return value.m_beauty[0] / reference_value.m_beauty[0];
    }

    TEST_CASE(EnergyCompensation_RestoresTheLostEnergyThatTheFresnelWeightLetsThrough)
    {
        // Roughness, cosine, Fresnel weight, amount of compensation. F0 = 0.04 at ior 1.5.
        const float rows[][4] =
        {
            { 1.0f, 1.0f, 1.0f, 1.0f },
            { 1.0f, 1.0f, 0.0f, 1.0f },
            { 0.4f, 0.3f, 0.5f, 1.0f },
            { 0.7f, 0.8f, 1.0f, 0.5f },
            { 1.0f, 0.6f, 0.2f, 1.0f }
        };

        for (const auto& row : rows)
        {
            // The table takes the cosine first and the roughness second, the reverse of their
            // order in the rows.
            const float e = get_directional_albedo(row[1], row[0]);
            // The lost energy relative to what the lobe keeps, (1 - e) / e, is scaled by the
            // amount and by the Fresnel blend at normal incidence. In the first row e is about
            // 0.308, so the factor is 1 + 2.247 x 0.04 = 1.09; the second row has no Fresnel and
            // reaches 3.247.
            const float expected = 1.0f + row[3] * (1.0f - e) / e * (row[2] * 0.04f + 1.0f - row[2]);

            EXPECT_FEQ_EPS(expected, compensation_factor({ 0.6f, row[0], 0.0f, 1.5f, row[2], row[3] }, row[1]), 1.0e-5f);
        }

        // At full roughness and normal incidence the lobe keeps 0.307979 of the light.
        EXPECT_FEQ_EPS(1.0f + (1.0f - 0.307979f) / 0.307979f, compensation_factor({ 0.6f, 1.0f, 0.0f, 1.5f, 0.0f, 1.0f }, 1.0f), 1.0e-5f);
    }

    TEST_CASE(EnergyCompensation_OfRoughnessAboveOne_ReadsTheTableAtOne)
    {
        for (const float cos_o : { 0.2f, 0.9f })
        {
            const float e = get_directional_albedo(cos_o, 1.0f);
            // The ratio cancels the lobe, so this tests the lookup in the table and says nothing
            // about the shape of the lobe at roughness 1.7.
            const float factor = compensation_factor({ 0.6f, 1.7f, 0.0f, 1.5f, 0.0f, 1.0f }, cos_o);

            EXPECT_FEQ_EPS(1.0f + (1.0f - e) / e, factor, 1.0e-5f);
        }
    }

    TEST_CASE(PrepareInputs_RaisesTheRoughnessToTheRayMinimumAndReadsTheOutsideIndex)
    {
        const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.6f, 0.1f, 0.0f, 1.5f, 1.0f, 0.0f });

        // With neither a ray roughness nor a medium, the roughness stays as given, the outside
        // index is 1 and F0 is (0.5 / 2.5)^2 = 0.04.
        PreparedInputs outside(*bsdf);
        EXPECT_EQ(0.1f, outside.values<GlossyBRDFInputValues>().m_roughness);
        EXPECT_EQ(1.0f, outside.values<GlossyBRDFInputValues>().m_outside_ior);
        EXPECT_FEQ(0.04f, outside.values<GlossyBRDFInputValues>().m_F0);

        // The ray's minimum of 0.5 exceeds the material's 0.1 and replaces it.
        PreparedInputs inside(*bsdf, 0.5f, 1.33f);
        const GlossyBRDFInputValues& values = inside.values<GlossyBRDFInputValues>();
        EXPECT_EQ(0.5f, values.m_roughness);
        EXPECT_EQ(1.33f, values.m_outside_ior);
        // The relative index is about 1.128, which lowers F0 from 0.04 to about 0.0036.
        const float x = 1.5f / 1.33f;
        EXPECT_FEQ(((1.0f - x) / (1.0f + x)) * ((1.0f - x) / (1.0f + x)), values.m_F0);

        // The sample reports the raised roughness.
        const BSDFSample sample = sample_once(*bsdf, inside.data(), direction_test::local_direction(30.0f, 0.0f), false, ScatteringMode::All);
        // The mode is asserted first, since the roughness of a sample means something only if a
        // glossy direction was drawn.
        ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);
        EXPECT_EQ(0.5f, sample.m_min_roughness);
    }

    TEST_CASE(IorOfTheOutsideMedium_WithFullFresnelWeightIsBlackAndWithoutIsThePlainTint)
    {
        const Vector3f outgoing = direction_test::local_direction(30.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(35.0f, 190.0f);

        // The surface has the same index as the medium, so nothing is reflected by the Fresnel
        // equations at any angle.
        const auto_release_ptr<BSDF> fresnel = create_glossy({ 0.6f, 0.4f, 0.0f, 1.33f, 1.0f, 0.0f });
        const auto_release_ptr<BSDF> no_fresnel = create_glossy({ 0.6f, 0.4f, 0.0f, 1.33f, 0.0f, 0.0f });
        PreparedInputs fresnel_data(*fresnel, 0.0f, 1.33f), no_fresnel_data(*no_fresnel, 0.0f, 1.33f);

        DirectShadingComponents black, tinted;
        // The density stays positive although the value is black, because it does not include the
        // Fresnel term.
        EXPECT_TRUE(fresnel->evaluate(fresnel_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, black) > 0.0f);
        EXPECT_EQ(0.0f, black.m_beauty[0]);

        no_fresnel->evaluate(no_fresnel_data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, tinted);
        // Both widths are the squared roughness, 0.4 x 0.4 = 0.16.
        const reflection_brdf_test::GGXLobe lobe(UpBasis, outgoing, incoming, 0.16f, 0.16f);
        EXPECT_FEQ_EPS(0.6f * lobe.m_value, tinted.m_beauty[0], 1.0e-4f);
    }

    TEST_CASE(ModesWithoutGlossy_SampleAndEvaluateNothingAndLeaveTheValue)
    {
        const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.6f, 0.4f, 0.0f, 1.5f, 1.0f, 1.0f });
        PreparedInputs data(*bsdf);

        EXPECT_EQ(std::string(), reflection_brdf_test::check_nothing_without_glossy(*bsdf, data.data()));
    }

    TEST_CASE(Evaluate_InSpectralModeTintsEveryBand)
    {
        // Declared before the model and its inputs, so that these are created and evaluated in
        // spectral mode; it lasts until the end of the test.
        const source_test::ScopedSpectrumMode scoped_mode(DynamicSpectrumMode::Spectral);

        const auto_release_ptr<BSDF> bsdf = create_glossy({ 1.0f, 0.4f, 0.0f, 1.5f, 1.0f, 1.0f });
        PreparedInputs data(*bsdf);

        // The reflectance is overwritten in the prepared block, after the inputs were evaluated,
        // since preparing them again would replace it. Each band gets a different value, from 0.02
        // up to 0.62 in the last of 31.
        GlossyBRDFInputValues& values = data.values<GlossyBRDFInputValues>();
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            values.m_reflectance[i] = 0.02f * (i + 1);

        const Vector3f outgoing = direction_test::local_direction(30.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(35.0f, 190.0f);

        DirectShadingComponents value;
        bsdf->evaluate(data.data(), false, false, Up, UpBasis, outgoing, incoming, ScatteringMode::All, value);

        // Everything but the tint is the same for all bands, so band i must be i + 1 times band 0;
        // band 30, for example, is 31 times as bright.
        for (std::size_t i = 1; i < DynamicSpectrum31f::size(); ++i)
            EXPECT_FEQ_EPS((i + 1) * value.m_beauty[0], value.m_beauty[i], 1.0e-5f);
        // Without this, a value that is black in every band would satisfy the ratios above.
        EXPECT_TRUE(value.m_beauty[0] > 0.0f);
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        EXPECT_EQ(std::string(), reflection_brdf_test::check_reflection_factory("glossy_brdf", "Glossy BRDF", sizeof(GlossyBRDFInputValues)));

        // The braces matter: with parentheses this line would declare a function instead of a
        // variable.
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("glossy_brdf");
        ASSERT_TRUE(factory != nullptr);

        // Name, type, use, default, min, max ("" when absent), and whether colours bind.
        EXPECT_EQ(
            std::string(),
            reflection_brdf_test::check_input_metadata(
                *factory,
                {
                    { "reflectance",            "colormap", "required", "0.75", "",     "",    "Colors" },
                    { "reflectance_multiplier", "colormap", "optional", "1.0",  "",     "",    "" },
                    { "roughness",              "colormap", "optional", "0.15", "0.0",  "1.0", "Colors" },
                    { "anisotropy",             "colormap", "optional", "0.0",  "-1.0", "1.0", "Colors" },
                    { "ior",                    "numeric",  "required", "1.5",  "1.0",  "2.5", "" },
                    { "fresnel_weight",         "colormap", "optional", "1.0",  "0.0",  "1.0", "Colors" },
                    { "energy_compensation",    "numeric",  "optional", "0.0",  "0.0",  "1.0", "" }
                }));

        // The reflectance must be given; "ior" has a default though its metadata says required.
        const auto_release_ptr<BSDF> bsdf = factory->create("bsdf", ParamArray());
        // The model is created without parameters, so what is read here are the declarations of
        // its inputs and not bound values.
        const InputArray& inputs = bsdf->get_inputs();
        EXPECT_EQ(InputRequired, inputs.find("reflectance").type());
        EXPECT_EQ(std::string("1.5"), inputs.find("ior").default_value());
        EXPECT_EQ(std::string("0.15"), inputs.find("roughness").default_value());
        EXPECT_EQ(std::string("0.0"), inputs.find("energy_compensation").default_value());
    }

    TEST_CASE(InputValues_HaveTheLayoutOfTheInputArray)
    {
        // Each input gets a different value, so that two fields in the wrong order cannot pass
        // unnoticed.
        const auto_release_ptr<BSDF> bsdf = create_glossy({ 0.25f, 0.3f, 0.2f, 1.7f, 0.6f, 0.9f });
        // create_glossy() binds the multiplier to 1, so it is bound again here to a value of its
        // own.
        bsdf_test::bind_scalars(*bsdf, { { "reflectance_multiplier", 0.5f } });
        bsdf_test::InputBlock block(*bsdf);

        // The cast holds only while the fields of the structure follow the order and types in
        // which the model declares its inputs. Adding or moving an input means changing both.
        const GlossyBRDFInputValues& values = *static_cast<const GlossyBRDFInputValues*>(block.data());
        // A scalar bound to a colour input fills its components, hence the check of the first and
        // the third.
        EXPECT_EQ(0.25f, values.m_reflectance[0]);
        EXPECT_EQ(0.25f, values.m_reflectance[2]);
        EXPECT_EQ(0.5f, values.m_reflectance_multiplier);
        EXPECT_EQ(0.3f, values.m_roughness);
        EXPECT_EQ(0.2f, values.m_anisotropy);
        EXPECT_EQ(1.7f, values.m_ior);
        EXPECT_EQ(0.6f, values.m_fresnel_weight);
        EXPECT_EQ(0.9f, values.m_energy_compensation);
        // The structure may be larger than the inputs need, because it also has fields such as
        // m_outside_ior and m_F0 that are computed when the inputs are prepared. A smaller one
        // would not hold all the inputs.
        EXPECT_TRUE(bsdf->get_inputs().compute_data_size() <= sizeof(GlossyBRDFInputValues));
    }
}
