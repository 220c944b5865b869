/*
 * Checks the BSDF registered as "lambertian_brdf" against its closed form: a constant value of
 * reflectance / pi, sampled with a density of cosine / pi. The cases create the BSDF with two
 * bound scalars and call it directly, without beginning a frame. They pass input values through an
 * InputBlock, or through a hand-filled structure when the spectrum mode is under test. Further
 * cases cover mode masks, culling on either side of transport and the metadata that the factory
 * publishes.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_LambertianBRDF)
{
    // Returns an owning pointer to a BSDF whose two inputs are bound to uniform values. The
    // registrar is destroyed on return, so the BSDF must not depend on it.
    auto_release_ptr<BSDF> create_lambertian(const float reflectance, const float multiplier)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        auto_release_ptr<BSDF> bsdf = registrar.lookup("lambertian_brdf")->create("bsdf", ParamArray());
        bsdf_test::bind_scalars(*bsdf, { { "reflectance", reflectance }, { "reflectance_multiplier", multiplier } });
        return bsdf;
    }

    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);

    // A value whose components are all 7, to tell untouched values.
    DirectShadingComponents untouched_value()
    {
        DirectShadingComponents value;
        value.set(7.0f);
        return value;
    }

    TEST_CASE(PassesTheBSDFHarness)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);

        // The harness returns its failures as text, so comparing with an empty string also prints
        // what went wrong.
        EXPECT_EQ(std::string(), bsdf_test::run_bsdf_harness(*bsdf, data.data()));
    }

    TEST_CASE(WhiteFurnace_ReflectsTheReflectanceTimesTheMultiplierExactly)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.8f, 0.5f);
        bsdf_test::InputBlock data(*bsdf);

        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            for (const Vector3f& local : bsdf_test::outgoing_local_directions())
            {
                // The local directions are turned into each test frame, since these frames may
                // have shading normals other than +Y.
                const bsdf_test::AlbedoEstimate estimate =
                    bsdf_test::estimate_albedo(
                        *bsdf, data.data(), frame, frame.m_shading_basis.transform_to_parent(local), false, 15, 1000);

                // Value x cosine / probability is the reflectance for every sample but
                // the few dropped at grazing angles.
                EXPECT_FEQ_EPS(0.4f, estimate.m_albedo[0], 1.0e-3f);
                // The near-zero spread is a test of its own. Uniform sampling of the hemisphere
                // would also average 0.4, but its single samples would be 2 x 0.4 x cosine,
                // anywhere from 0 to 0.8.
                EXPECT_FEQ_EPS(0.0f, estimate.m_standard_error, 1.0e-4f);
            }
        }
    }

    TEST_CASE(Evaluate_GivesTheAnalyticValueAndDensity)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);

        // Outgoing and incoming angles from the normal, in degrees, and azimuths.
        const float rows[][4] =
        {
            {  0.0f,   0.0f,  0.0f,   0.0f },
            { 30.0f,  10.0f, 60.0f, 190.0f },
            { 80.0f, 100.0f, 45.0f, 100.0f },
            { 10.0f, 300.0f, 89.0f,  20.0f }
        };

        for (const auto& row : rows)
        {
            const Vector3f outgoing = direction_test::local_direction(row[0], row[1]);
            const Vector3f incoming = direction_test::local_direction(row[2], row[3]);
            // Taken from the angle in the table instead of from the vector, so the expected values
            // do not depend on the direction code.
            const float cos_in = std::cos(deg_to_rad(row[2]));

            DirectShadingComponents value;
            const float pdf = bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

            // For the row with an incoming angle of 60 degrees this is 0.5 / pi = 0.159. The
            // outgoing angle has no influence.
            EXPECT_FEQ(cos_in / Pi<float>(), pdf);
            EXPECT_FEQ(0.5f / Pi<float>(), value.m_diffuse[0]);
            EXPECT_FEQ(0.5f / Pi<float>(), value.m_beauty[2]);
            EXPECT_EQ(0.0f, value.m_glossy[0]);
            EXPECT_EQ(0.0f, value.m_emission[1]);

            DirectShadingComponents value_with_cosine;
            // Same pair with the cosine included: at 60 degrees the value drops from 0.5 / pi =
            // 0.159 to 0.25 / pi = 0.080.
            bsdf->evaluate(data.data(), false, true, Normal, Basis, outgoing, incoming, 15, value_with_cosine);
            EXPECT_FEQ(0.5f * cos_in / Pi<float>(), value_with_cosine.m_beauty[1]);

            EXPECT_FEQ(pdf, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, incoming, 15));
        }
    }

    TEST_CASE(Sample_SetsTheCosineDensityTheValueTheAlbedoAndTheRoughness)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.6f, 0.5f);
        bsdf_test::InputBlock data(*bsdf);

        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 100; ++k)
        {
            // The outgoing direction is the normal itself, so nothing here gives a reason to
            // reject a sample, and each draw is required to be diffuse.
            const BSDFSample sample =
                bsdf_test::draw_sample(*bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, Normal, false, false, 15, rng);

            ASSERT_EQ(ScatteringMode::Diffuse, sample.m_mode);

            const Vector3f& incoming = sample.m_incoming.get_value();
            EXPECT_FEQ(1.0f, norm(incoming));
            // The normal is +Y, so the y component of a unit vector is the cosine of its angle to
            // the normal. The check of the length just before makes this valid.
            EXPECT_FEQ(incoming.y / Pi<float>(), sample.m_probability);
            EXPECT_FEQ(0.3f / Pi<float>(), sample.m_value.m_diffuse[0]);
            EXPECT_FEQ(0.3f / Pi<float>(), sample.m_value.m_beauty[0]);
            EXPECT_EQ(0.0f, sample.m_value.m_glossy[0]);
            // The albedo includes the multiplier: 0.6 x 0.5 = 0.3.
            EXPECT_FEQ(0.3f, sample.m_aov_components.m_albedo[0]);
            EXPECT_EQ(1.0f, sample.m_min_roughness);
            EXPECT_FALSE(sample.m_incoming.has_derivatives());
        }
    }

    TEST_CASE(ModesWithoutDiffuse_SampleNothingAndEvaluateToZeroWithValueUntouched)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);
        Xoroshiro128plus rng;

        // One empty mask, and one with several modes but not the diffuse one.
        for (const int modes : { 0, ScatteringMode::Glossy | ScatteringMode::Specular | ScatteringMode::Volume })
        {
            const BSDFSample sample =
                bsdf_test::draw_sample(*bsdf, data.data(), bsdf_test::Frame{ "", Normal, Basis }, Normal, false, true, modes, rng);
            EXPECT_EQ(ScatteringMode::None, sample.m_mode);
            EXPECT_EQ(0.0f, sample.m_value.m_beauty[0]);

            DirectShadingComponents value = untouched_value();
            // Both directions are the normal, so the pair is not culled and its cosine is 1. Only
            // the mask can be the cause of the 0.
            EXPECT_EQ(0.0f, bsdf->evaluate(data.data(), false, true, Normal, Basis, Normal, Normal, modes, value));
            EXPECT_EQ(7.0f, value.m_beauty[0]);
            EXPECT_EQ(7.0f, value.m_diffuse[0]);
            EXPECT_EQ(0.0f, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, Normal, Normal, modes));
        }
    }

    // In the usual direction the incoming vector decides: below the surface it is culled, whatever
    // the outgoing one does. With the adjoint flag the roles are swapped, so { above, below } is
    // culled without the flag and kept with it.
    TEST_CASE(Culling_RejectsIncomingBelowTheShadingNormalOrOutgoingWhenAdjoint)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);

        const Vector3f above = direction_test::local_direction(40.0f, 0.0f);
        // At 120 degrees the cosine is -0.5, clearly under the surface.
        const Vector3f below = direction_test::local_direction(120.0f, 0.0f);
        // Written out instead of built from an angle of 90 degrees, whose cosine could round to a
        // tiny value of either sign. Here the dot product with the normal is exactly 0.
        const Vector3f tangent(1.0f, 0.0f, 0.0f);

        // The deciding direction in the tangent plane is not culled.
        struct Row { Vector3f m_outgoing; Vector3f m_incoming; bool m_adjoint; bool m_culled; };
        const Row rows[] =
        {
            { above, above, false, false },
            { above, below, false, true },
            { below, above, false, false },
            { below, above, true, true },
            { above, below, true, false },
            { above, tangent, false, false },
            { tangent, above, true, false }
        };

        for (const Row& row : rows)
        {
            DirectShadingComponents value = untouched_value();
            const float pdf =
                bsdf->evaluate(data.data(), row.m_adjoint, true, Normal, Basis, row.m_outgoing, row.m_incoming, 15, value);
            const float pdf_only =
                bsdf->evaluate_pdf(data.data(), row.m_adjoint, Normal, Basis, row.m_outgoing, row.m_incoming, 15);

            // An untouched 7 is what identifies a culled pair. The row with a tangent incoming
            // direction needs this: its value times cosine is 0, yet it was written and so counts
            // as not culled.
            EXPECT_EQ(row.m_culled, value.m_beauty[0] == 7.0f);
            EXPECT_EQ(pdf, pdf_only);

            // Tested one way only, because a density of 0 does not imply culling: a tangent
            // incoming direction has a cosine of 0 as well.
            if (row.m_culled)
                EXPECT_EQ(0.0f, pdf);
        }
    }

    TEST_CASE(Evaluate_InRGBModeUsesThreeBandsAndInSpectralModeAll)
    {
        const auto_release_ptr<BSDF> bsdf = create_lambertian(0.5f, 1.0f);

        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // Set before the values are filled, because DynamicSpectrum31f::size() depends on the
            // current mode.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            LambertianBRDFInputValues values;
            // Gives each active band its own value, 0.01, 0.02, 0.03 and so on, so that swapped or
            // skipped bands are noticed. The stored samples past size() are set to 0 so that none
            // is left uninitialized.
            for (std::size_t i = 0; i < DynamicSpectrum31f::StoredSamples; ++i)
                values.m_reflectance[i] = i < DynamicSpectrum31f::size() ? 0.01f * (i + 1) : 0.0f;
            values.m_reflectance_multiplier = 2.0f;

            DirectShadingComponents value;
            // Passes the structure directly as the input data, without an InputBlock. With a
            // multiplier of 2, band i gives 0.02 x (i + 1) / pi, so the third band is 0.06 / pi.
            bsdf->evaluate(&values, false, false, Normal, Basis, Normal, Normal, 15, value);

            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                EXPECT_FEQ(0.02f * (i + 1) / Pi<float>(), value.m_beauty[i]);
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("lambertian_brdf");
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("lambertian_brdf"), factory->get_model());
        EXPECT_EQ(std::string("Lambertian BRDF"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // Guards the indexed reads that follow.
        ASSERT_EQ(2, metadata.size());
        EXPECT_EQ(std::string("reflectance"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("required"), metadata[0].strings().get("use"));
        EXPECT_EQ(std::string("0.5"), metadata[0].strings().get("default"));
        EXPECT_EQ(std::string("Colors"), metadata[0].dictionaries().get("entity_types").strings().get("color"));
        EXPECT_EQ(std::string("reflectance_multiplier"), metadata[1].strings().get("name"));
        EXPECT_EQ(std::string("optional"), metadata[1].strings().get("use"));
        // The multiplier is a plain factor and offers no color entity, unlike the reflectance.
        EXPECT_FALSE(metadata[1].dictionaries().get("entity_types").strings().exist("color"));

        const auto_release_ptr<BSDF> bsdf = factory->create("floor", ParamArray());
        EXPECT_EQ(std::string("floor"), bsdf->get_name());
        EXPECT_EQ(BSDF::Reflective, bsdf->get_type());
        EXPECT_EQ(ScatteringMode::Diffuse, bsdf->get_modes());
        // The BSDF reads its input data as this structure, so the declared inputs, the reported
        // size and the structure must all agree. Adding an input to one of them alone would break
        // this.
        EXPECT_EQ(sizeof(LambertianBRDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());

        const InputArray& inputs = bsdf->get_inputs();
        EXPECT_EQ(InputRequired, inputs.find("reflectance").type());
        // A multiplier that is left out counts as 1, which leaves the reflectance unchanged.
        EXPECT_EQ(std::string("1.0"), inputs.find("reflectance_multiplier").default_value());
    }
}
