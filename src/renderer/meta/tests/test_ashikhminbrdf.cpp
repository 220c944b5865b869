/*
 * Checks the Ashikhmin-Shirley BRDF against closed formulas, against itself under symmetry and
 * against the shared BRDF harness. Tests build a BSDF from named scalar inputs, mostly through
 * create_ashikhmin, wrap it in a PreparedInputs block and pass that block's data to the evaluation
 * and sampling calls. A block is built from one BSDF and carries its inputs, so tests with two
 * models keep two blocks. Directions are given in a fixed frame whose normal is the y axis, or in
 * the harness's own frames. The last two tests leave the lobes aside and pin the factory's
 * description and the memory layout of the input values.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/ashikhminbrdf.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_AshikhminBRDF)
{
    using brdf_model_test::ScalarInputs;

    // Reflectances 0.5 and shininess 100 along both tangents unless the inputs say
    // otherwise.
    auto_release_ptr<BSDF> create_ashikhmin(const ScalarInputs& inputs)
    {
        ScalarInputs all =
        {
            { "diffuse_reflectance", 0.5f }, { "glossy_reflectance", 0.5f }, { "shininess_u", 100.0f }, { "shininess_v", 100.0f }
        };
        // The caller's entries go after the defaults, so an overridden name stands in the list
        // twice. The override relies on create_bsdf letting the later entry win.
        all.insert(all.end(), inputs.begin(), inputs.end());
        return brdf_model_test::create_bsdf("ashikhmin_brdf", all);
    }

    // Local and world directions coincide: the tangents are the x and z axes.
    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    // The order is normal, first tangent, second tangent. shininess_u belongs to x and shininess_v
    // to z, which the anisotropy test below depends on.
    const Basis3f Basis(Normal, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));

    TEST_CASE(PassesTheBSDFHarnessAtEveryRoughnessAndAnisotropy)
    {
        // Builds one row for the harness. The sharp flag defaults to false and is set by hand on
        // the two rows with an exponent of 5000 or more.
        const auto set =
            [](const char* name, const float kd, const float rs, const float nu, const float nv, const bool sharp = false)
            {
                return
                    brdf_model_test::ParameterSet{
                        name,
                        {
                            { "diffuse_reflectance", kd }, { "glossy_reflectance", rs },
                            { "shininess_u", nu }, { "shininess_v", nv }
                        },
                        sharp };
            };

        // In each row the two reflectances add up to 1, for example 0.3 + 0.7, so a lobe that
        // reflects too much has no slack to hide in. The exponents run from 0, a lobe without a
        // peak, to 10000, and the anisotropic rows favour each tangent in turn.
        const std::vector<brdf_model_test::ParameterSet> sets =
        {
            set("smooth", 0.5f, 0.5f, 10000.0f, 10000.0f, true),
            set("middle", 0.5f, 0.5f, 20.0f, 20.0f),
            set("rough", 0.5f, 0.5f, 0.0f, 0.0f),
            set("anisotropic", 0.3f, 0.7f, 50.0f, 2.0f),
            set("anisotropic the other way", 0.3f, 0.7f, 1.0f, 40.0f),
            set("sharp and anisotropic", 0.3f, 0.7f, 5000.0f, 100.0f, true),
            set("white diffuse", 1.0f, 0.0f, 20.0f, 20.0f),
            set("white glossy", 0.0f, 1.0f, 10.0f, 10.0f)
        };

        // The helper reports problems as text, so one comparison covers all the rows.
        EXPECT_EQ(std::string(), brdf_model_test::check_parameter_sets("ashikhmin_brdf", sets));
    }

    TEST_CASE(DiffuseLobe_ReflectsOneMinusTheFifthPowerOfOneMinusHalfTheOutgoingCosine)
    {
        // Two inputs are needed to silence the glossy lobe: with Fresnel as rs (1 - w) +
        // fresnel_multiplier w, a zero glossy reflectance alone would still leave the grazing
        // term. A diffuse reflectance of 1 makes the albedo equal the bare formula.
        const auto_release_ptr<BSDF> bsdf =
            create_ashikhmin({ { "diffuse_reflectance", 1.0f }, { "glossy_reflectance", 0.0f }, { "fresnel_multiplier", 0.0f } });
        brdf_model_test::PreparedInputs data(*bsdf);

        // 28 / (23 pi) is the normalisation of the diffuse lobe's incoming factor; the
        // glossy lobe reflects nothing without a grazing Fresnel value.
        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            for (const Vector3f& local : bsdf_test::outgoing_local_directions())
            {
                const bsdf_test::AlbedoEstimate estimate =
                    bsdf_test::estimate_albedo(
                        *bsdf, data.data(), frame, frame.m_shading_basis.transform_to_parent(local), false, 15, 20000);

                // local.y is the cosine between the outgoing direction and the normal. Looking
                // straight down it is 1 and the albedo is 1 - 0.5^5 = 0.96875; towards grazing it
                // falls to 0.
                const float expected = 1.0f - std::pow(1.0f - 0.5f * local.y, 5.0f);
                // The estimate is random, so the bound scales with its standard error. The fixed
                // 0.001 keeps the bound usable where that error is close to zero.
                EXPECT_TRUE(std::abs(estimate.m_albedo[0] - expected) <= 4.0f * estimate.m_standard_error + 1.0e-3f);
            }
        }
    }

    TEST_CASE(HalfVectorAlongTheNormal_HasTheLobesPeakDensity)
    {
        // Unequal exponents show that both enter the peak: sqrt(81 * 121) = 99, and 99 / (8 pi) is
        // about 3.94.
        const auto_release_ptr<BSDF> bsdf = create_ashikhmin({ { "shininess_u", 80.0f }, { "shininess_v", 120.0f } });
        brdf_model_test::PreparedInputs data(*bsdf);

        // sqrt((nu + 1)(nv + 1)) / (8 pi), over |o . h| = 1; Fresnel is rs at normal
        // incidence, and the value's denominator is 1.
        const float peak = std::sqrt(81.0f * 121.0f) / (8.0f * Pi<float>());

        DirectShadingComponents value;
        // Outgoing and incoming are both the normal, so the half vector is the normal too. The
        // mode is Glossy alone because the diffuse lobe would otherwise mix its own density into
        // the pdf.
        const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, Normal, Normal, ScatteringMode::Glossy, value);

        EXPECT_FEQ(peak, pdf);
        // The factor 0.5 is the default glossy reflectance from create_ashikhmin.
        EXPECT_FEQ(0.5f * peak, value.m_glossy[0]);
        EXPECT_EQ(0.0f, value.m_diffuse[0]);
    }

    TEST_CASE(ExchangingTheShininesses_TurnsTheLobeAQuarterAboutTheNormal)
    {
        // The exponents are far apart, so confusing the two tangents would change the densities
        // well beyond the tolerance.
        const auto_release_ptr<BSDF> uv = create_ashikhmin({ { "shininess_u", 500.0f }, { "shininess_v", 20.0f } });
        const auto_release_ptr<BSDF> vu = create_ashikhmin({ { "shininess_u", 20.0f }, { "shininess_v", 500.0f } });
        brdf_model_test::PreparedInputs uv_data(*uv), vu_data(*vu);

        // A quarter turn that takes the first tangent to the second.
        const auto turn = [](const Vector3f& w) { return Vector3f(-w.z, w.y, w.x); };

        // An azimuth of 10 degrees keeps the outgoing direction off both tangents, where symmetry
        // could hide a wrong sign or a swapped axis.
        const Vector3f outgoing = direction_test::local_direction(30.0f, 10.0f);

        for (const float phi : { 0.0f, 45.0f, 90.0f, 200.0f })
        {
            const Vector3f incoming = direction_test::local_direction(35.0f, phi);

            // Both directions have to turn together, which turns the half vector with them and
            // leaves the angles between them unchanged. The two sides reach the same density
            // through different float operations, hence the tolerance.
            EXPECT_FEQ_EPS(
                uv->evaluate_pdf(uv_data.data(), false, Normal, Basis, outgoing, incoming, 15),
                vu->evaluate_pdf(vu_data.data(), false, Normal, Basis, turn(outgoing), turn(incoming), 15),
                1.0e-4f);
        }

        // Along the first tangent the lobe of the larger exponent there is narrower.
        const Vector3f along_u = direction_test::local_direction(20.0f, 0.0f);
        const Vector3f mirror_u = direction_test::local_direction(20.0f, 180.0f);
        // With 20 degrees on one side and 28 on the other, the half vector leans 4 degrees from
        // the normal along the first tangent.
        const Vector3f off_u = direction_test::local_direction(28.0f, 180.0f);
        // Both models share the factor sqrt(501 * 21), so the exponent along u decides: cos(4
        // degrees)^500 is about 0.30, against about 0.95 for the exponent 20.
        EXPECT_TRUE(
            uv->evaluate_pdf(uv_data.data(), false, Normal, Basis, along_u, off_u, ScatteringMode::Glossy) <
            vu->evaluate_pdf(vu_data.data(), false, Normal, Basis, along_u, off_u, ScatteringMode::Glossy));
        // Within one model the density must also fall on leaving the mirror direction, where the
        // half vector is the normal.
        EXPECT_TRUE(
            uv->evaluate_pdf(uv_data.data(), false, Normal, Basis, along_u, mirror_u, ScatteringMode::Glossy) >
            uv->evaluate_pdf(uv_data.data(), false, Normal, Basis, along_u, off_u, ScatteringMode::Glossy));
    }

    TEST_CASE(FresnelMultiplier_IsTheGlossyReflectanceAtGrazingAngles)
    {
        // Steep angles make the Fresnel weight large enough to measure. Here dot(outgoing, h) is
        // about 0.308, so w is about 0.692^5 = 0.158.
        const Vector3f outgoing = direction_test::local_direction(80.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(80.0f, 150.0f);
        const Vector3f h = normalize(outgoing + incoming);
        const float w = std::pow(1.0f - dot(outgoing, h), 5.0f);

        // Schlick's F = rs (1 - w) + fresnel_multiplier w.
        float glossy[2];
        for (const float multiplier : { 0.0f, 1.0f })
        {
            const auto_release_ptr<BSDF> bsdf = create_ashikhmin({ { "fresnel_multiplier", multiplier } });
            brdf_model_test::PreparedInputs data(*bsdf);

            DirectShadingComponents value;
            bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, ScatteringMode::Glossy, value);
            // The multiplier doubles as the array index, which works because the loop runs over
            // exactly 0 and 1.
            glossy[static_cast<int>(multiplier)] = value.m_glossy[0];
        }

        // Dividing the two values cancels the density and the denominator they share and leaves
        // the ratio of the Fresnel terms, about 0.421 / 0.579 = 0.727.
        EXPECT_FEQ_EPS(0.5f * (1.0f - w) / (0.5f * (1.0f - w) + w), glossy[0] / glossy[1], 1.0e-4f);
    }

    TEST_CASE(ReflectancesAboveOne_AreClampedBeforeScaling)
    {
        // The product 1.0 * 2.0 has to act like 1.0. The glossy reflectance stays at 0.5 in both
        // models, so an unclamped 2.0 would also shift the weights between the lobes and show up
        // in the pdf.
        const auto_release_ptr<BSDF> doubled = create_ashikhmin({ { "diffuse_reflectance", 1.0f }, { "diffuse_reflectance_multiplier", 2.0f } });
        const auto_release_ptr<BSDF> white = create_ashikhmin({ { "diffuse_reflectance", 1.0f } });
        brdf_model_test::PreparedInputs doubled_data(*doubled), white_data(*white);

        const Vector3f outgoing = direction_test::local_direction(30.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(40.0f, 100.0f);

        DirectShadingComponents a, b;
        const float pa = doubled->evaluate(doubled_data.data(), false, false, Normal, Basis, outgoing, incoming, 15, a);
        const float pb = white->evaluate(white_data.data(), false, false, Normal, Basis, outgoing, incoming, 15, b);

        // Exact equality is meant: after clamping, both models feed the same numbers into the same
        // arithmetic.
        EXPECT_EQ(pb, pa);
        EXPECT_EQ(b.m_beauty[0], a.m_beauty[0]);
    }

    TEST_CASE(Sample_ReportsBothLobesTheRoughness1AndTheDiffuseAlbedo)
    {
        const auto_release_ptr<BSDF> bsdf = create_ashikhmin({ { "diffuse_reflectance_multiplier", 0.8f } });
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        // Indexed by the scattering mode itself. Three slots are enough while a sample's mode is
        // None, Diffuse or Glossy.
        std::size_t counts[3] = { 0, 0, 0 };

        for (std::size_t k = 0; k < 200; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, direction_test::local_direction(30.0f, 0.0f),
                    false, false, 15, rng);

            ++counts[sample.m_mode];

            // A draw may yield no direction, and then there is no value to check.
            if (sample.m_mode == ScatteringMode::None)
                continue;

            // Whichever lobe supplied the direction, the value holds the contribution of both,
            // since both are allowed here.
            EXPECT_TRUE(sample.m_value.m_diffuse[0] > 0.0f);
            EXPECT_TRUE(sample.m_value.m_glossy[0] > 0.0f);
            EXPECT_EQ(1.0f, sample.m_min_roughness);

            // The albedo is the reflectance without its multiplier.
            EXPECT_EQ(0.5f, sample.m_aov_components.m_albedo[0]);
        }

        // The lobes are chosen by the shares of the reflectances, 0.4 and 0.5.
        EXPECT_TRUE(counts[ScatteringMode::Diffuse] > 50 && counts[ScatteringMode::Glossy] > 70);
    }

    TEST_CASE(GlossyModeAlone_SamplesTheGlossyLobeWithoutAlbedo)
    {
        const auto_release_ptr<BSDF> bsdf = create_ashikhmin({});
        brdf_model_test::PreparedInputs data(*bsdf);
        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, direction_test::local_direction(30.0f, 0.0f),
                    false, false, ScatteringMode::Glossy, rng);

            if (sample.m_mode == ScatteringMode::None)
                continue;

            // The diffuse reflectance is still 0.5 here, so it is the mode mask that keeps the
            // diffuse lobe out of the choice, the value and the albedo.
            EXPECT_EQ(ScatteringMode::Glossy, sample.m_mode);
            EXPECT_EQ(0.0f, sample.m_value.m_diffuse[0]);
            EXPECT_EQ(0.0f, sample.m_aov_components.m_albedo[0]);
        }
    }

    TEST_CASE(BlackReflectancesOrNoLobeAllowed_SampleNothingAndEvaluateToZero)
    {
        // Two separate causes of an empty result: a model that reflects nothing, and one that
        // reflects but is not allowed to.
        const auto_release_ptr<BSDF> black = create_ashikhmin({ { "diffuse_reflectance", 0.0f }, { "glossy_reflectance", 0.0f } });
        const auto_release_ptr<BSDF> gray = create_ashikhmin({});
        brdf_model_test::PreparedInputs black_data(*black), gray_data(*gray);

        EXPECT_EQ(std::string(), brdf_model_test::check_excluded_modes(*black, black_data.data(), { 15 }));
        // The gray model could reflect in both its lobes. The first mask allows no mode at all,
        // the second just modes this model does not have.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_excluded_modes(
                *gray, gray_data.data(), { 0, ScatteringMode::Specular | ScatteringMode::Volume }));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        // The four required inputs end in a null last column, while the three optional ones repeat
        // their 1.0 there.
        EXPECT_EQ(
            std::string(),
            brdf_model_test::check_factory(
                "ashikhmin_brdf",
                "Ashikhmin-Shirley BRDF",
                BSDF::Reflective,
                ScatteringMode::Diffuse | ScatteringMode::Glossy,
                {
                    { "diffuse_reflectance", "Diffuse Reflectance", "colormap", "colors textures", "required", "0.5", nullptr, nullptr, nullptr },
                    { "diffuse_reflectance_multiplier", "Diffuse Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "glossy_reflectance", "Glossy Reflectance", "colormap", "colors textures", "required", "0.5", nullptr, nullptr, nullptr },
                    { "glossy_reflectance_multiplier", "Glossy Reflectance Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "fresnel_multiplier", "Fresnel Multiplier", "colormap", "textures", "optional", "1.0", nullptr, nullptr, "1.0" },
                    { "shininess_u", "Shininess U", "colormap", "textures", "required", "100.0", nullptr, nullptr, nullptr },
                    { "shininess_v", "Shininess V", "colormap", "textures", "required", "100.0", nullptr, nullptr, nullptr }
                }));
    }

    TEST_CASE(InputValues_FollowTheLayoutOfTheInputs)
    {
        // Seven different values, so two swapped fields cannot pass unnoticed. Every input is
        // named, so no default takes part.
        const auto_release_ptr<BSDF> bsdf =
            brdf_model_test::create_bsdf(
                "ashikhmin_brdf",
                {
                    { "diffuse_reflectance", 1.0f }, { "diffuse_reflectance_multiplier", 2.0f },
                    { "glossy_reflectance", 3.0f }, { "glossy_reflectance_multiplier", 4.0f },
                    { "fresnel_multiplier", 5.0f }, { "shininess_u", 6.0f }, { "shininess_v", 7.0f }
                });
        bsdf_test::InputBlock data(*bsdf);
        // The block is untyped memory, and the cast holds just as long as the struct's members
        // follow the order and types of the declared inputs. The reflectance of 3.0 is read back
        // unclamped, because this is an InputBlock and not a PreparedInputs.
        const AshikhminBRDFInputValues& values = *static_cast<const AshikhminBRDFInputValues*>(data.data());

        EXPECT_EQ(1.0f, values.m_diffuse_reflectance[0]);
        EXPECT_EQ(2.0f, values.m_diffuse_reflectance_multiplier);
        EXPECT_EQ(3.0f, values.m_glossy_reflectance[1]);
        EXPECT_EQ(4.0f, values.m_glossy_reflectance_multiplier);
        EXPECT_EQ(5.0f, values.m_fresnel_multiplier);
        EXPECT_EQ(6.0f, values.m_shininess_u);
        EXPECT_EQ(7.0f, values.m_shininess_v);
        // Equal sizes also catch a member or padding at the end that the values above would not
        // reveal.
        EXPECT_EQ(sizeof(AshikhminBRDFInputValues), bsdf->compute_input_data_size());
    }
}
