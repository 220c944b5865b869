/*
 * Checks the sheen BRDF, whose value is the reflectance times its multiplier times (1 - incoming .
 * h)^5, with h halfway between the two directions, and whose samples are spread uniformly over the
 * hemisphere. The tests create the model by name, prepare its inputs, then evaluate or sample it
 * directly or hand it to shared checks. The directions are laid out around a fixed normal along y.
 * The last test compares what the factory declares with the input data that the model uses.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/sheenbrdf.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_SheenBRDF)
{
    // The two parameters multiply: 0.8 and 0.5 act as a single reflectance of 0.4.
    auto_release_ptr<BSDF> create_sheen(const float reflectance, const float multiplier)
    {
        return
            brdf_model_test::create_bsdf(
                "sheen_brdf", { { "reflectance", reflectance }, { "reflectance_multiplier", multiplier } });
    }

    // Basis is built from Normal, so Normal has to be declared first: constants at namespace scope
    // are initialised from top to bottom.
    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);

    TEST_CASE(PassesTheBSDFHarness)
    {
        // The first set leaves out the multiplier, which is optional and defaults to 1.0.
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            { "white", { { "reflectance", 1.0f } } },
            { "tinted", { { "reflectance", 0.8f }, { "reflectance_multiplier", 0.5f } } }
        };

        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("sheen_brdf", sets));
    }

    TEST_CASE(Evaluate_GivesTheFifthPowerOfTheHalfAngleCosineAndTheUniformDensity)
    {
        const auto_release_ptr<BSDF> bsdf = create_sheen(0.8f, 0.5f);
        brdf_model_test::PreparedInputs data(*bsdf);

        // Outgoing and incoming angles from the normal and azimuths in degrees, and
        // (1 - incoming . h)^5 computed in double precision.
        const float rows[][5] =
        {
            {  0.0f,  0.0f,  0.0f,   0.0f, 0.0f },                 // along the normal: black
            {  0.0f,  0.0f, 89.9f,   0.0f, 0.002132892f },         // grazing incoming
            { 60.0f,  0.0f, 60.0f, 180.0f, 0.03125f },
            { 80.0f, 30.0f, 85.0f, 200.0f, 0.4270211f },
            { 45.0f,  0.0f, 10.0f,  90.0f, 3.083287e-6f }
        };

        // In the third row, 60 degrees on opposite sides of the normal put h on the normal itself,
        // so incoming . h = cos 60 = 0.5 and 0.5^5 = 0.03125. In the second, h lies at 44.95
        // degrees: 1 - 0.7077 = 0.2923, whose fifth power is about 0.00213.
        for (const auto& row : rows)
        {
            const Vector3f outgoing = direction_test::local_direction(row[0], row[1]);
            const Vector3f incoming = direction_test::local_direction(row[2], row[3]);

            DirectShadingComponents value;
            const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

            // 0.4 is 0.8 * 0.5, so the third row expects 0.4 * 0.03125 = 0.0125.
            EXPECT_FEQ_EPS(0.4f * row[4], value.m_glossy[0], 1.0e-4f);
            // Glossy is the only component that contributes, so the beauty holds the same value.
            EXPECT_EQ(value.m_glossy[1], value.m_beauty[1]);
            EXPECT_EQ(0.0f, value.m_diffuse[0]);
            // The hemisphere spans 2 pi steradians, so the uniform density is 1 / (2 pi), about
            // 0.159, in each row.
            EXPECT_FEQ(1.0f / (2.0f * Pi<float>()), pdf);
            // Both calls must report the same density for the same directions, or weights computed
            // from one would not fit samples weighted with the other.
            EXPECT_EQ(pdf, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, 15));
        }
    }

    TEST_CASE(Sample_IsGlossyUniformOverTheHemisphereWithoutAlbedo)
    {
        const auto_release_ptr<BSDF> bsdf = create_sheen(0.5f, 1.0f);
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, direction_test::local_direction(70.0f, 0.0f),
                    false, false, 15, rng);

            // Asserted before the rest, because the values below describe a glossy sample and mean
            // little without one.
            ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);
            EXPECT_EQ(1.0f / (2.0f * Pi<float>()), sample.m_probability);
            EXPECT_EQ(1.0f, sample.m_min_roughness);
            // The normal is the y axis, so y is the cosine between the direction and the normal.
            EXPECT_TRUE(sample.m_incoming.get_value().y >= 0.0f);
            EXPECT_EQ(0.0f, sample.m_aov_components.m_albedo[0]);
        }
    }

    TEST_CASE(ModesWithoutGlossy_SampleNothingAndEvaluateToZero)
    {
        const auto_release_ptr<BSDF> bsdf = create_sheen(0.5f, 1.0f);
        brdf_model_test::PreparedInputs data(*bsdf);

        // One mask is empty and the other names three modes but not Glossy, the only mode this
        // model scatters in, so both must switch it off.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_excluded_modes(
                *bsdf, data.data(), { 0, ScatteringMode::Diffuse | ScatteringMode::Specular | ScatteringMode::Volume }));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_factory(
                "sheen_brdf",
                "Sheen BRDF",
                BSDF::Reflective,
                ScatteringMode::Glossy,
                {
                    { "reflectance", "Reflectance", "colormap", "colors textures", "required", "0.5", nullptr, nullptr, nullptr },
                    { "reflectance_multiplier", "Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" }
                }));

        const auto_release_ptr<BSDF> bsdf = create_sheen(0.5f, 1.0f);
        // The declared inputs must add up to exactly the size of SheenBRDFInputValues. An input
        // added to the declaration but not to the structure, or the other way round, breaks these
        // equalities.
        EXPECT_EQ(sizeof(SheenBRDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());
    }
}
