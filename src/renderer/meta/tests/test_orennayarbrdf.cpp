/*
 * Tests the BSDF created as "orennayar_brdf" against shared harness checks, the Lambertian BRDF,
 * precomputed values and its factory description. The usual path is to create a BSDF from scalar
 * inputs, prepare those inputs in a PreparedInputs object, and pass its data to sampling or
 * evaluation. The BSDF is declared before the prepared inputs, so it outlives them. The check
 * helpers return text, and an empty result is a pass.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/orennayarbrdf.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <limits>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_OrenNayarBRDF)
{
    using brdf_model_test::ScalarInputs;

    // The caller owns the BSDF through the returned pointer, which releases it on scope exit. The
    // multiplier scales the reflectance, so 0.6 and 0.5 act as a reflectance of 0.3.
    auto_release_ptr<BSDF> create_oren_nayar(const float reflectance, const float multiplier, const float roughness)
    {
        return
            brdf_model_test::create_bsdf(
                "orennayar_brdf",
                { { "reflectance", reflectance }, { "reflectance_multiplier", multiplier }, { "roughness", roughness } });
    }

    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    // Built from Normal, so it has to stay declared after it. With the normal along +y, the y
    // component of a unit direction is its cosine with the normal.
    const Basis3f Basis(Normal);

    TEST_CASE(PassesTheBSDFHarnessAtEveryRoughness)
    {
        // The sets cover both ends of the 0 to 1 roughness range and its middle. The last one
        // combines full reflectance with full roughness, where the interreflection term, which
        // grows with the square of the reflectance, is at its largest for this range.
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            { "smooth", { { "reflectance", 0.8f }, { "roughness", 0.0f } } },
            { "middle", { { "reflectance", 0.8f }, { "roughness", 0.5f } } },
            { "rough", { { "reflectance", 0.8f }, { "reflectance_multiplier", 0.9f }, { "roughness", 1.0f } } },
            { "white and rough", { { "reflectance", 1.0f }, { "roughness", 1.0f } } }
        };

        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("orennayar_brdf", sets));
    }

    TEST_CASE(Roughness0_SamplesAndEvaluatesAsTheLambertianBRDF)
    {
        const auto_release_ptr<BSDF> oren_nayar = create_oren_nayar(0.7f, 0.8f, 0.0f);
        const auto_release_ptr<BSDF> lambertian =
            brdf_model_test::create_bsdf("lambertian_brdf", { { "reflectance", 0.7f }, { "reflectance_multiplier", 0.8f } });
        brdf_model_test::PreparedInputs oren_nayar_data(*oren_nayar), lambertian_data(*lambertian);

        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            // Both sampling generators start from the same default state, so the two BRDFs receive
            // identical random numbers as long as they consume the same amount per sample.
            // Incoming directions come from a third generator so that drawing them does not
            // disturb that lockstep.
            Xoroshiro128plus oren_nayar_rng, lambertian_rng, direction_rng;

            for (const Vector3f& local : bsdf_test::outgoing_local_directions())
            {
                const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);

                for (std::size_t k = 0; k < 100; ++k)
                {
                    const BSDFSample a =
                        bsdf_test::draw_sample(*oren_nayar, oren_nayar_data.data(), frame, outgoing, false, true, 15, oren_nayar_rng);
                    const BSDFSample b =
                        bsdf_test::draw_sample(*lambertian, lambertian_data.data(), frame, outgoing, false, true, 15, lambertian_rng);

                    // The fields below are comparable only if both samples scattered the same way,
                    // so a mismatch here stops the test.
                    ASSERT_EQ(b.m_mode, a.m_mode);
                    // Directions and densities must match exactly, while the values that follow
                    // are allowed a small rounding difference.
                    EXPECT_EQ(b.m_incoming.get_value(), a.m_incoming.get_value());
                    EXPECT_EQ(b.m_probability, a.m_probability);
                    EXPECT_TRUE(bsdf_test::close(b.m_value.m_beauty, a.m_value.m_beauty, 1.0e-6f));
                    EXPECT_TRUE(bsdf_test::close(b.m_value.m_diffuse, a.m_value.m_diffuse, 1.0e-6f));
                    EXPECT_TRUE(bsdf_test::close(b.m_aov_components.m_albedo, a.m_aov_components.m_albedo, 1.0e-6f));

                    // An independent incoming direction tests evaluation away from the directions
                    // that sampling happens to pick.
                    const Vector3f incoming = bsdf_test::random_upper_direction(direction_rng, frame.m_shading_basis);
                    DirectShadingComponents va, vb;
                    const float pa =
                        oren_nayar->evaluate(
                            oren_nayar_data.data(), false, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, 15, va);
                    const float pb =
                        lambertian->evaluate(
                            lambertian_data.data(), false, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, 15, vb);

                    EXPECT_EQ(pb, pa);
                    EXPECT_TRUE(bsdf_test::close(vb.m_beauty, va.m_beauty, 1.0e-6f));
                }
            }
        }
    }

    TEST_CASE(Evaluate_GivesThePublishedValueAndTheCosineDensity)
    {
        // Reflectance, multiplier, roughness, outgoing and incoming angles from the
        // normal and azimuths in degrees, and the value computed in double precision.
        const float rows[][8] =
        {
            { 0.6f, 1.0f,  0.5f, 45.0f,  0.0f, 45.0f, 180.0f, 0.1290598f },     // cos_phi = -1: no C3 term
            { 0.6f, 1.0f,  0.5f, 45.0f,  0.0f, 45.0f,   0.0f, 0.2041221f },     // cos_phi = 1
            { 0.6f, 1.0f,  0.5f, 60.0f,  0.0f, 30.0f,  90.0f, 0.1635082f },     // cos_phi = 0
            { 0.8f, 0.5f,  1.0f,  0.0f,  0.0f, 70.0f,  10.0f, 0.08711978f },    // outgoing along the normal
            { 0.5f, 1.0f,  0.3f, 75.0f, 30.0f, 10.0f, 250.0f, 0.143042f },
            { 0.0f, 1.0f,  2.0f, 50.0f,  0.0f, 20.0f, 200.0f, 0.0f },           // black whatever the roughness
            { 0.3f, 1.0f, 10.0f, 80.0f,  0.0f, 80.0f, 180.0f, 0.0f }            // negative, clamped
        };

        for (const auto& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_oren_nayar(row[0], row[1], row[2]);
            brdf_model_test::PreparedInputs data(*bsdf);

            const Vector3f outgoing = direction_test::local_direction(row[3], row[4]);
            const Vector3f incoming = direction_test::local_direction(row[5], row[6]);

            DirectShadingComponents value;
            // The expected values leave out the cosine of the incoming angle; in the fourth row
            // that factor would shrink 0.0871 to about 0.0298.
            const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

            // The inputs are scalars, so channels agree; checking different channels of the
            // diffuse and beauty values covers both at once.
            EXPECT_FEQ_EPS(row[7], value.m_diffuse[0], 1.0e-4f);
            EXPECT_FEQ_EPS(row[7], value.m_beauty[2], 1.0e-4f);
            EXPECT_EQ(0.0f, value.m_glossy[0]);
            // The density depends only on the incoming angle, not on reflectance or roughness. It
            // stays positive even where the value is zero: at 80 degrees it is 0.174 / pi = 0.055.
            EXPECT_FEQ(std::cos(deg_to_rad(row[5])) / Pi<float>(), pdf);
            // Both entry points must return exactly the same density, or weights that combine them
            // would be inconsistent.
            EXPECT_EQ(pdf, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, 15));
        }
    }

    TEST_CASE(NaNRoughness_EvaluatesAsRoughness0)
    {
        const auto_release_ptr<BSDF> bsdf = create_oren_nayar(0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN());
        brdf_model_test::PreparedInputs data(*bsdf);

        DirectShadingComponents value;
        bsdf->evaluate(
            data.data(), false, false, Normal, Basis,
            direction_test::local_direction(30.0f, 0.0f), direction_test::local_direction(50.0f, 120.0f), 15, value);

        // What remains is the Lambertian constant, 0.5 / pi = 0.159, without any cosine. A NaN
        // that leaked into the result would fail this comparison.
        EXPECT_FEQ(0.5f / Pi<float>(), value.m_beauty[0]);
        EXPECT_EQ(std::string(), brdf_model_test::check_degenerate_pairs(*bsdf, data.data()));
    }

    TEST_CASE(Sample_SetsTheAlbedoAndTheRoughness)
    {
        const auto_release_ptr<BSDF> bsdf = create_oren_nayar(0.6f, 0.5f, 0.7f);
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        const BSDFSample sample =
            bsdf_test::draw_sample(
                *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, direction_test::local_direction(40.0f, 0.0f),
                false, false, 15, rng);

        ASSERT_EQ(ScatteringMode::Diffuse, sample.m_mode);
        // The albedo is reflectance times multiplier, 0.6 * 0.5 = 0.3, and is not altered by the
        // roughness.
        EXPECT_FEQ(0.3f, sample.m_aov_components.m_albedo[0]);
        // The reported minimum roughness is 1 for this diffuse lobe, not the 0.7 given as the
        // model's input.
        EXPECT_EQ(1.0f, sample.m_min_roughness);
        // The y component is the cosine with the normal, so this is the same cosine density that
        // evaluation returns.
        EXPECT_FEQ(sample.m_incoming.get_value().y / Pi<float>(), sample.m_probability);
    }

    TEST_CASE(ModesWithoutDiffuse_SampleNothingAndEvaluateToZero)
    {
        const auto_release_ptr<BSDF> bsdf = create_oren_nayar(0.5f, 1.0f, 0.5f);
        brdf_model_test::PreparedInputs data(*bsdf);

        // The two masks are no mode at all and a combination of the other modes without Diffuse.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_excluded_modes(
                *bsdf, data.data(), { 0, ScatteringMode::Glossy | ScatteringMode::Specular | ScatteringMode::Volume }));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_factory(
                "orennayar_brdf",
                "Oren-Nayar BRDF",
                BSDF::Reflective,
                ScatteringMode::Diffuse,
                {
                    { "reflectance", "Reflectance", "colormap", "colors textures", "required", "0.5", nullptr, nullptr, nullptr },
                    { "reflectance_multiplier", "Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "roughness", "Roughness", "colormap", "textures", "required", "0.1", nullptr, nullptr, "0.1" }
                }));

        // The size the BSDF reports for its inputs has to equal the size of the struct, so the two
        // must change together.
        EXPECT_EQ(sizeof(OrenNayarBRDFInputValues), create_oren_nayar(0.5f, 1.0f, 0.5f)->compute_input_data_size());
    }
}
