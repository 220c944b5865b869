/*
 * Builds plastic BRDFs from named scalar inputs and checks their values, samples and densities
 * against closed formulas and a generic harness. The cases about light follow one path:
 * create_plastic makes the model, a PreparedInputs block built from that same model holds its
 * prepared values, and the block's data pointer goes to the evaluation and sampling calls. The two
 * layers, a glossy coating over a diffuse base, are told apart by restricting the scattering modes
 * or by setting the coating's reflectance to zero. The last cases cover the factory's metadata and
 * the memory layout of the input values.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/plasticbrdf.h"

#include "foundation/math/basis.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_PlasticBRDF)
{
    using brdf_model_test::ScalarInputs;

    // A plastic of diffuse reflectance 0.5 and specular reflectance 1 unless the inputs
    // say otherwise.
    auto_release_ptr<BSDF> create_plastic(const ScalarInputs& inputs)
    {
        ScalarInputs all = { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f } };
        // The caller's entries go after the defaults, so a name given in both appears twice.
        // Overriding relies on the later entry winning in create_bsdf.
        all.insert(all.end(), inputs.begin(), inputs.end());
        return brdf_model_test::create_bsdf("plastic_brdf", all);
    }

    // With the normal along the y axis, the y of a unit direction is its cosine with the normal.
    // The expected densities below use incoming.y that way.
    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);

    // The cast is unchecked: data must have been prepared from a plastic BRDF. The returned
    // reference points into that block and is valid only as long as the block is.
    const PlasticBRDFInputValues& values_of(brdf_model_test::PreparedInputs& data)
    {
        return *static_cast<const PlasticBRDFInputValues*>(data.data());
    }

    TEST_CASE(PassesTheBSDFHarnessAtEveryRoughness)
    {
        // The optional third member is set for the sets of roughness 0 and 0.2, which have the
        // narrowest glossy lobes, and left at its default from 0.5 upwards. A new set with a sharp
        // lobe belongs with the former.
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            { "smooth", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.0f } }, true },
            { "middle", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.5f } } },
            { "rough", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 1.0f } } },
            { "white", { { "diffuse_reflectance", 1.0f }, { "specular_reflectance", 1.0f }, { "roughness", 0.5f } } },
            { "white and smooth", { { "diffuse_reflectance", 1.0f }, { "specular_reflectance", 1.0f }, { "roughness", 0.0f } }, true },
            {
                "dense coating",
                { { "diffuse_reflectance", 0.8f }, { "specular_reflectance", 1.0f }, { "roughness", 0.6f }, { "ior", 2.5f } }
            },
            {
                "tinted, no internal scattering",
                {
                    { "diffuse_reflectance", 0.8f }, { "diffuse_reflectance_multiplier", 0.5f },
                    { "specular_reflectance", 0.6f }, { "roughness", 0.2f }, { "internal_scattering", 0.0f }
                },
                true
            }
        };

        // The check returns its findings as text, so comparing with an empty string both detects a
        // failure and prints what failed.
        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("plastic_brdf", sets));
    }

    TEST_CASE(PassesTheBSDFHarnessWithOneLobeAllowed)
    {
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            { "middle", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.5f } } }
        };

        // With a single mode allowed, the model can't fall back on its other layer, so each layer
        // has to pass the harness by itself.
        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("plastic_brdf", sets, ScatteringMode::Glossy));
        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("plastic_brdf", sets, ScatteringMode::Diffuse));
    }

    TEST_CASE(PrepareInputs_AppliesTheMultipliersTheRayAndTheMediumAndClampsWhatWouldGiveNaN)
    {
        // NaN gets a row of its own because it fails every ordered comparison, so a clamp handles
        // it only if its comparisons are arranged for that. The row expects roughness 0, eta 3 and
        // internal scattering 0.
        const float nan = std::numeric_limits<float>::quiet_NaN();

        // Ray min roughness, medium index (0 for none), roughness, ior and internal
        // scattering inputs; prepared roughness, eta and internal scattering.
        const float rows[][8] =
        {
            { 0.0f, 0.0f,  0.1f, 1.5f, 0.5f,  0.1f, 1.0f / 1.5f, 0.5f },
            { 0.5f, 0.0f,  0.1f, 1.5f, 0.5f,  0.5f, 1.0f / 1.5f, 0.5f },
            { 0.0f, 1.33f, 0.2f, 1.5f, 1.0f,  0.2f, 1.33f / 1.5f, 1.0f },
            { 0.0f, 1.5f,  0.2f, 1.0f, 1.0f,  0.2f, 1.5f, 1.0f },
            { 0.0f, 0.0f,  nan,  nan,  nan,   0.0f, 3.0f, 0.0f },
            { 0.0f, 0.0f,  2.0f, 0.0f, 2.0f,  1.0f, 3.0f, 1.0f },
            { 0.0f, 0.0f, -1.0f, 9.0f, -1.0f, 0.0f, 1.0f / 3.0f, 0.0f }
        };

        // The prepared eta is the outer index over the coating's index, with 1 outside when there
        // is no medium: 1.33 over 1.5 in the third row, 1.5 over 1 in the fourth. It is held
        // between 1/3 and 3, so an ior of 0 gives 3 and an ior of 9 gives 1/3. The ray's minimum
        // roughness acts as a floor, raising 0.1 to 0.5 in the second row.
        for (const auto& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf =
                create_plastic(
                    {
                        { "diffuse_reflectance", 0.6f }, { "diffuse_reflectance_multiplier", 2.0f },
                        { "specular_reflectance", 0.8f }, { "specular_reflectance_multiplier", 0.5f },
                        { "roughness", row[2] }, { "ior", row[3] }, { "internal_scattering", row[4] }
                    });
            brdf_model_test::PreparedInputs data(*bsdf, row[0], row[1]);
            const PlasticBRDFInputValues& values = values_of(data);

            // The multipliers are applied without a cap at 1: 0.6 * 2 = 1.2 for the base and 0.8 *
            // 0.5 = 0.4 for the coating. The inputs are uniform over the spectrum, so the weights
            // equal the reflectances.
            EXPECT_FEQ(1.2f, values.m_diffuse_reflectance[0]);
            EXPECT_FEQ(0.4f, values.m_specular_reflectance[2]);
            EXPECT_FEQ(1.2f, values.m_diffuse_weight);
            EXPECT_FEQ(0.4f, values.m_specular_weight);
            EXPECT_FEQ(row[5], values.m_roughness);
            EXPECT_FEQ(row[6], values.m_eta);
            EXPECT_FEQ(row[7], values.m_internal_scattering);
        }
    }

    TEST_CASE(Ior1_ReflectsTheBaseOverOneMinusItsShareOfTheInternalReflectance)
    {
        // An index of 1 equals that of the surroundings, so nothing is lost at the interface and
        // the base can be compared with a plain formula. The factor 0.75 below lies halfway
        // between 1 (no internal scattering) and the diffuse reflectance 0.5 (full scattering),
        // because internal_scattering is 0.5.
        const auto_release_ptr<BSDF> bsdf = create_plastic({ { "ior", 1.0f }, { "internal_scattering", 0.5f } });
        brdf_model_test::PreparedInputs data(*bsdf);

        const Vector3f outgoing = direction_test::local_direction(30.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(50.0f, 140.0f);

        // Without Fresnel reflection the coating is never chosen; fdr(1) = 0.0017.
        DirectShadingComponents value;
        const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

        EXPECT_FEQ(0.5f / Pi<float>() / (1.0f - 0.75f * 0.0017f), value.m_diffuse[0]);
        EXPECT_EQ(0.0f, value.m_glossy[0]);
        EXPECT_FEQ(value.m_diffuse[0], value.m_beauty[0]);
        // The density contains the cosine while the value above does not. At 50 degrees the cosine
        // is 0.643, which gives 0.643 / Pi = 0.205. No selection probability scales it, as the
        // base is the only layer left to choose.
        EXPECT_FEQ(incoming.y / Pi<float>(), pdf);
    }

    // Both models are evaluated for the same pair of directions, so the factors for light crossing
    // the interface cancel in the ratio and only the denominators remain. These are 1 - 0.5 * F
    // with full scattering and 1 - F without, F being the internal reflectance. For F = 0.59681
    // the ratio is 0.40319 / 0.701595, about 0.575. The tolerance allows for F being given to five
    // digits.
    TEST_CASE(InternalScattering_DividesTheBaseByOneMinusTheReflectedShare)
    {
        const auto_release_ptr<BSDF> scattering = create_plastic({ { "internal_scattering", 1.0f } });
        const auto_release_ptr<BSDF> none = create_plastic({ { "internal_scattering", 0.0f } });
        brdf_model_test::PreparedInputs scattering_data(*scattering), none_data(*none);

        const Vector3f outgoing = direction_test::local_direction(20.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(60.0f, 250.0f);

        DirectShadingComponents with, without;
        scattering->evaluate(scattering_data.data(), false, false, Normal, Basis, outgoing, incoming, ScatteringMode::Diffuse, with);
        none->evaluate(none_data.data(), false, false, Normal, Basis, outgoing, incoming, ScatteringMode::Diffuse, without);

        // The internal diffuse reflectance of a coating of relative index 1.5 is 0.59681.
        EXPECT_FEQ_EPS((1.0f - 0.59681f) / (1.0f - 0.5f * 0.59681f), with.m_diffuse[0] / without.m_diffuse[0], 1.0e-4f);
    }

    TEST_CASE(BlackCoating_SamplesOnlyTheBase)
    {
        const auto_release_ptr<BSDF> bsdf = create_plastic({ { "specular_reflectance", 0.0f } });
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        // The choice of layer is random, so many draws per direction are needed to show that a
        // coating of zero weight is never picked.
        for (const Vector3f& outgoing : bsdf_test::outgoing_local_directions())
        {
            for (std::size_t k = 0; k < 100; ++k)
            {
                const BSDFSample sample =
                    bsdf_test::draw_sample(*bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, outgoing, false, false, 15, rng);

                // A draw may yield no sample, and then there is no mode or albedo to compare.
                // Otherwise the albedo must be the whole diffuse reflectance of 0.5, not a share
                // of it.
                if (sample.m_mode != ScatteringMode::None)
                {
                    EXPECT_EQ(ScatteringMode::Diffuse, sample.m_mode);
                    EXPECT_FEQ(0.5f, sample.m_aov_components.m_albedo[0]);
                }
            }
        }
    }

    // A perfectly smooth coating is still reported as Glossy with a finite positive density, not
    // as a Specular delta. Callers that allow only Specular therefore get nothing from it, as the
    // excluded modes case also shows.
    TEST_CASE(Roughness0_SamplesASharpGlossyLobeAboutTheMirrorDirection)
    {
        const auto_release_ptr<BSDF> bsdf = create_plastic({ { "roughness", 0.0f } });
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        const Vector3f outgoing = direction_test::local_direction(40.0f, 30.0f);
        // Reflection about the y axis keeps y and negates x and z.
        const Vector3f mirror(-outgoing.x, outgoing.y, -outgoing.z);
        std::size_t near_mirror = 0;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, outgoing, false, false, ScatteringMode::Glossy, rng);

            // This one is an assertion because the direction read further down has no meaning for
            // an absent sample.
            ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);
            EXPECT_TRUE(sample.m_probability > 0.0f);
            EXPECT_EQ(0.0f, sample.m_min_roughness);

            // Tilting a microfacet normal by 0.005 radians turns the reflected direction by up to
            // twice as much, hence the bound of 0.01 radians here. The dot product grows as the
            // angle shrinks, so larger means nearer.
            if (dot(sample.m_incoming.get_value(), mirror) > std::cos(0.01f))
                ++near_mirror;
        }

        // GGX has long tails: with alpha 0.001, 1% of the microfacet normals lean more
        // than 0.005 radians.
        EXPECT_TRUE(near_mirror >= 95);
    }

    // With only Glossy allowed, the density must be that of the coating itself, without the
    // probability of choosing it over the base.
    TEST_CASE(GlossyLobeAlone_HasTheVisibleNormalDensityUnweighted)
    {
        const auto_release_ptr<BSDF> bsdf = create_plastic({ { "roughness", 0.4f } });
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        const Vector3f outgoing = direction_test::local_direction(50.0f, 0.0f);
        // The microfacet distribution takes alpha, the square of the roughness: 0.4 becomes 0.16.
        // Passing the roughness itself would describe a much wider lobe.
        const float alpha = 0.4f * 0.4f;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, outgoing, false, false, ScatteringMode::Glossy, rng);

            if (sample.m_mode == ScatteringMode::None)
                continue;

            const Vector3f& incoming = sample.m_incoming.get_value();
            // Reflection sends the outgoing direction to the incoming one about the microfacet
            // normal, so that normal can be recovered as their normalized sum.
            const Vector3f h = normalize(outgoing + incoming);

            // The distribution gives a density over microfacet normals. Dividing by 4 *
            // dot(outgoing, h) converts it to a density over incoming directions, which is what
            // the sample reports.
            EXPECT_FEQ_EPS(GGXMDF::pdf(outgoing, h, alpha) / (4.0f * dot(outgoing, h)), sample.m_probability, 1.0e-4f);
            EXPECT_EQ(0.0f, sample.m_value.m_diffuse[0]);
        }
    }

    TEST_CASE(OutgoingBelowTheShadingSurface_SeesTheBaseAlone)
    {
        const auto_release_ptr<BSDF> bsdf = create_plastic({ { "roughness", 0.5f } });
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        // At 95 degrees from the normal the direction lies 5 degrees under the shading plane, with
        // a cosine of about -0.087. Sampling, density and evaluation must all agree that the
        // coating is absent there, or a renderer combining them would weight paths wrongly.
        const Vector3f outgoing = direction_test::local_direction(95.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(60.0f, 180.0f);

        const BSDFSample sample =
            bsdf_test::draw_sample(
                *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, outgoing, false, false, ScatteringMode::Glossy, rng);
        EXPECT_EQ(ScatteringMode::None, sample.m_mode);

        EXPECT_EQ(0.0f, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, ScatteringMode::Glossy));

        DirectShadingComponents value;
        const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);
        // The base is chosen with certainty, so its density is the full cosine over Pi: 0.5 / Pi,
        // about 0.159, for the incoming direction at 60 degrees.
        EXPECT_FEQ(incoming.y / Pi<float>(), pdf);
        EXPECT_EQ(0.0f, value.m_glossy[0]);
        EXPECT_TRUE(value.m_diffuse[0] > 0.0f);
    }

    TEST_CASE(ModesWithoutDiffuseOrGlossy_SampleNothingAndEvaluateToZero)
    {
        const auto_release_ptr<BSDF> bsdf = create_plastic({});
        brdf_model_test::PreparedInputs data(*bsdf);

        // Specular is among the modes that the factory case expects the model to declare, yet
        // asking for it without Glossy or Diffuse must give nothing. The 0 covers a request with
        // no mode at all.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_excluded_modes(
                *bsdf, data.data(), { 0, ScatteringMode::Specular, ScatteringMode::Specular | ScatteringMode::Volume }));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        // The numeric limits listed here describe the inputs but don't bind the model: the
        // preparation case passes an ior of 9, and the result corresponds to an index of 3, not to
        // the 2.5 given here.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_factory(
                "plastic_brdf",
                "Plastic BRDF",
                BSDF::Reflective,
                ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Specular,
                {
                    { "diffuse_reflectance", "Diffuse Reflectance", "colormap", "colors textures", "required", "0.5", nullptr, nullptr, nullptr },
                    { "diffuse_reflectance_multiplier", "Diffuse Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "specular_reflectance", "Specular Reflectance", "colormap", "colors textures", "required", "1.0", nullptr, nullptr, nullptr },
                    { "specular_reflectance_multiplier", "Specular Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "roughness", "Roughness", "colormap", "colors textures", "optional", "0.15", "0.0", "1.0", "0.15" },
                    { "ior", "Index of Refraction", "numeric", "", "required", "1.5", "1.0", "2.5", "1.5" },
                    { "internal_scattering", "Internal Scattering", "numeric", "", "optional", "1.0", "0.0", "1.0", "1.0" }
                }));
    }

    TEST_CASE(InputValues_FollowTheLayoutOfTheInputs)
    {
        // The seven inputs get distinct values in the order of the fields, so a swapped or shifted
        // field shows up as a wrong number. Several are out of range on purpose: a roughness of 5
        // has to come through as it is, since this block is read before any preparation.
        const auto_release_ptr<BSDF> bsdf =
            brdf_model_test::create_bsdf(
                "plastic_brdf",
                {
                    { "diffuse_reflectance", 1.0f }, { "diffuse_reflectance_multiplier", 2.0f },
                    { "specular_reflectance", 3.0f }, { "specular_reflectance_multiplier", 4.0f },
                    { "roughness", 5.0f }, { "ior", 6.0f }, { "internal_scattering", 7.0f }
                });
        bsdf_test::InputBlock data(*bsdf);
        const PlasticBRDFInputValues& values = *static_cast<const PlasticBRDFInputValues*>(data.data());

        EXPECT_EQ(1.0f, values.m_diffuse_reflectance[0]);
        EXPECT_EQ(2.0f, values.m_diffuse_reflectance_multiplier);
        EXPECT_EQ(3.0f, values.m_specular_reflectance[2]);
        EXPECT_EQ(4.0f, values.m_specular_reflectance_multiplier);
        EXPECT_EQ(5.0f, values.m_roughness);
        EXPECT_EQ(6.0f, values.m_ior);
        EXPECT_EQ(7.0f, values.m_internal_scattering);
        // The inputs fill the front of the structure and end exactly where m_eta starts, the first
        // of the values computed by the preparation. A new input must go before m_eta, at its
        // place in the declaration order, or the raw block would be read through the wrong fields.
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), offsetof(PlasticBRDFInputValues, m_eta));
        // The block to allocate is larger than the inputs alone, because the computed values are
        // written behind them.
        EXPECT_EQ(sizeof(PlasticBRDFInputValues), bsdf->compute_input_data_size());
    }
}
