/*
 * Checks the Blinn microfacet BRDF against values the tests rebuild themselves from BlinnMDF and
 * the dielectric Fresnel formula. A case creates the BSDF from an exponent and an index of
 * refraction, prepares its input block, then samples or evaluates it and compares the result with
 * the formula at the half vector of the two directions. The shared frame has its normal along +Y,
 * so the y component of a direction is its cosine with the normal. The BSDF has to exist before
 * its inputs, which are built from it. Other cases cover invalid exponents, failed draws, excluded
 * modes and the factory's metadata.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/blinnbrdf.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/fresnel.h"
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

TEST_SUITE(Renderer_Modeling_BSDF_BlinnBRDF)
{
    auto_release_ptr<BSDF> create_blinn(const float exponent, const float ior)
    {
        return brdf_model_test::create_bsdf("blinn_brdf", { { "exponent", exponent }, { "ior", ior } });
    }

    // The formulas below read cosines straight from y (outgoing.y, incoming.y, m.y), so they hold
    // only while this normal stays on the Y axis.
    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);

    // The lobe without its Fresnel factor: D G / (4 cos_o cos_i), at the half vector.
    float microfacet_value(const float exponent, const Vector3f& outgoing, const Vector3f& incoming)
    {
        // Both directions must lie strictly above the surface: a zero y on either side would
        // divide by zero below. The exponent is passed twice because BlinnMDF takes one per
        // tangent axis and this lobe is isotropic.
        const Vector3f m = normalize(outgoing + incoming);
        return
            BlinnMDF::D(m, exponent, exponent) * BlinnMDF::G(incoming, outgoing, m, exponent, exponent) /
            (4.0f * outgoing.y * incoming.y);
    }

    TEST_CASE(PassesTheBSDFHarnessAtEveryRoughness)
    {
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            { "smooth", { { "exponent", 1000.0f }, { "ior", 1.5f } }, true },
            { "middle", { { "exponent", 10.0f }, { "ior", 1.5f } } },
            { "rough", { { "exponent", 0.0f }, { "ior", 1.5f } } },
            { "dense", { { "exponent", 5.0f }, { "ior", 2.5f } } }
        };

        // The helper reports as text, and the case passes only when that text is empty.
        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("blinn_brdf", sets));
    }

    TEST_CASE(Sample_DrawsMicrofacetNormalsFromTheDistributionAndReportsTheirDensity)
    {
        const auto_release_ptr<BSDF> bsdf = create_blinn(8.0f, 1.5f);
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        // Oblique, where the density of visible normals differs from that of D cos.
        const Vector3f outgoing = direction_test::local_direction(60.0f, 20.0f);

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(*bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, outgoing, false, false, 15, rng);

            // A draw may fail, and then there is no incoming direction to build a half vector
            // from.
            if (sample.m_mode == ScatteringMode::None)
                continue;

            ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);

            const Vector3f& incoming = sample.m_incoming.get_value();
            const Vector3f m = normalize(outgoing + incoming);

            EXPECT_TRUE(incoming.y > 0.0f);
            // The density of the normal, D cos_m, becomes a density over incoming directions
            // through the Jacobian of reflection, 1 / (4 dot(o, m)). Sampling visible normals
            // would need another expression here, which the 60 degree outgoing angle makes
            // visible.
            EXPECT_FEQ_EPS(BlinnMDF::D(m, 8.0f, 8.0f) * m.y / (4.0f * dot(outgoing, m)), sample.m_probability, 1.0e-4f);
            EXPECT_EQ(1.0f, sample.m_min_roughness);
        }
    }

    TEST_CASE(Evaluate_GivesTheFresnelWeightedLobeAtTheRelativeIndexOfTheMedia)
    {
        // Exponent, ior, medium index (0 for none), outgoing and incoming angles from
        // the normal and azimuths in degrees, and the Fresnel factor expected (-1: the
        // dielectric reflectance at the half vector).
        const float rows[][8] =
        {
            { 0.0f, 1.5f, 0.0f, 30.0f, 0.0f, 50.0f, 180.0f, -1.0f },
            { 10.0f, 1.5f, 1.5f, 30.0f, 0.0f, 20.0f, 180.0f, 0.0f },   // same index on both sides: black
            { 10.0f, 1.0f, 1.5f, 70.0f, 0.0f, 70.0f, 180.0f, 1.0f },   // total internal reflection
            { 4.0f, 1.33f, 0.0f, 10.0f, 0.0f, 10.0f, 180.0f, -1.0f }
        };

        // In the third row the directions mirror each other, so m is the normal and the angle to
        // it is 70 degrees. With eta = 1.5 / 1.0, the sine of refraction would be 1.5 x 0.94 =
        // 1.41, above 1: all light is reflected and the factor is 1. In the second row eta is 1,
        // there is no interface and the factor is 0.
        for (const auto& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_blinn(row[0], row[1]);
            brdf_model_test::PreparedInputs data(*bsdf, 0.0f, row[2]);

            // Without a medium the outside index falls back to 1, that of vacuum.
            EXPECT_FEQ(row[2] > 0.0f ? row[2] : 1.0f, static_cast<const BlinnBRDFInputValues*>(data.data())->m_outside_ior);

            const Vector3f outgoing = direction_test::local_direction(row[3], row[4]);
            const Vector3f incoming = direction_test::local_direction(row[5], row[6]);
            const Vector3f m = normalize(outgoing + incoming);
            // The ratio is outside over inside. Inverting it would turn the total internal
            // reflection row into an ordinary partial reflection.
            const float eta = (row[2] > 0.0f ? row[2] : 1.0f) / row[1];
            const float fresnel = row[7] >= 0.0f ? row[7] : fresnel_reflectance_dielectric(eta, dot(outgoing, m));

            DirectShadingComponents value;
            // The second flag is cosine_mult. It is false, so the value holds no extra cosine and
            // compares directly with microfacet_value.
            const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

            EXPECT_FEQ_EPS(fresnel * microfacet_value(row[0], outgoing, incoming), value.m_glossy[0], 1.0e-5f);
            // The Fresnel factor is a single number, so the channels must be equal, and glossy is
            // the only contribution to beauty.
            EXPECT_EQ(value.m_glossy[0], value.m_glossy[2]);
            EXPECT_EQ(value.m_glossy[1], value.m_beauty[1]);
            EXPECT_FEQ_EPS(BlinnMDF::D(m, row[0], row[0]) * m.y / (4.0f * dot(outgoing, m)), pdf, 1.0e-5f);
            // Compared exactly: both entry points must report the same density for the same pair
            // of directions.
            EXPECT_EQ(pdf, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, 15));
        }
    }

    TEST_CASE(Exponent0_HasTheConstantDistributionOneOverPi)
    {
        const auto_release_ptr<BSDF> bsdf = create_blinn(0.0f, 1.5f);
        brdf_model_test::PreparedInputs data(*bsdf);

        const Vector3f outgoing = direction_test::local_direction(40.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(75.0f, 100.0f);
        const Vector3f m = normalize(outgoing + incoming);

        // With D = 1 / pi, these directions give m.y = 0.694 and dot(o, m) = 0.738, hence a
        // density of 0.318 x 0.694 / (4 x 0.738) = 0.075.
        EXPECT_FEQ(
            RcpPi<float>() * m.y / (4.0f * dot(outgoing, m)),
            bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, 15));
    }

    TEST_CASE(FailedSample_HasNoModeAZeroValueAndRoughness1)
    {
        const auto_release_ptr<BSDF> bsdf = create_blinn(10.0f, 1.5f);
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        // An outgoing direction in the tangent plane draws nothing.
        const BSDFSample sample =
            bsdf_test::draw_sample(
                *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, Vector3f(1.0f, 0.0f, 0.0f), false, true, 15, rng);

        EXPECT_EQ(ScatteringMode::None, sample.m_mode);
        EXPECT_EQ(0.0f, sample.m_value.m_beauty[0]);
        // A failed draw still writes the roughness, whereas a call that excludes glossy leaves it
        // at 0, as the case on modes checks.
        EXPECT_EQ(1.0f, sample.m_min_roughness);
    }

    TEST_CASE(NegativeOrNaNExponent_EvaluatesAsExponent0)
    {
        const auto_release_ptr<BSDF> reference = create_blinn(0.0f, 1.5f);
        brdf_model_test::PreparedInputs reference_data(*reference);

        const Vector3f outgoing = direction_test::local_direction(40.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(60.0f, 200.0f);

        DirectShadingComponents expected;
        reference->evaluate(reference_data.data(), false, false, Normal, Basis, outgoing, incoming, 15, expected);

        // NaN needs its own run because comparisons with it are false, so a clamp that handles -5
        // may still let it through.
        for (const float exponent : { -5.0f, std::numeric_limits<float>::quiet_NaN() })
        {
            const auto_release_ptr<BSDF> bsdf = create_blinn(exponent, 1.5f);
            brdf_model_test::PreparedInputs data(*bsdf);

            DirectShadingComponents value;
            bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

            // Exact equality also catches a NaN result, since NaN is equal to nothing.
            EXPECT_EQ(expected.m_beauty[0], value.m_beauty[0]);
            EXPECT_EQ(std::string(), brdf_model_test::check_degenerate_pairs(*bsdf, data.data()));
        }
    }

    TEST_CASE(ModesWithoutGlossy_LeaveTheSampleAsItWasAndEvaluateToZero)
    {
        const auto_release_ptr<BSDF> bsdf = create_blinn(10.0f, 1.5f);
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        const int modes = ScatteringMode::Diffuse | ScatteringMode::Specular | ScatteringMode::Volume;
        EXPECT_EQ(std::string(), brdf_model_test::check_excluded_modes(*bsdf, data.data(), { 0, modes }));

        const BSDFSample sample =
            bsdf_test::draw_sample(*bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, Normal, false, true, modes, rng);
        // The value the sample started with: excluding glossy must return before anything is
        // written.
        EXPECT_EQ(0.0f, sample.m_min_roughness);
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_factory(
                "blinn_brdf",
                "Blinn BRDF",
                BSDF::Reflective,
                ScatteringMode::Glossy,
                {
                    { "exponent", "Exponent", "colormap", "textures", "required", "0.5", nullptr, nullptr, "0.5" },
                    { "ior", "Index of Refraction", "numeric", "", "required", "1.5", "1.0", "2.5", "1.5" }
                }));

        // Neither number is the default listed above (0.5 and 1.5), so inputs that were ignored
        // would show up here.
        const auto_release_ptr<BSDF> bsdf = create_blinn(3.0f, 1.7f);
        bsdf_test::InputBlock data(*bsdf);
        const BlinnBRDFInputValues& values = *static_cast<const BlinnBRDFInputValues*>(data.data());

        EXPECT_EQ(3.0f, values.m_exponent);
        EXPECT_EQ(1.7f, values.m_ior);
        EXPECT_EQ(sizeof(BlinnBRDFInputValues), bsdf->compute_input_data_size());
    }
}
