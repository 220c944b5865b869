/*
 * Checks the diffuse transmission model, which scatters light to the side opposite the outgoing
 * direction with a constant value and a density proportional to the cosine. One case runs the
 * shared harness over sampling and evaluation, others call evaluate, evaluate_pdf and draw_sample
 * and compare the results with closed formulas, and the last inspects the factory and the inputs
 * of a model it creates. The cases that evaluate or sample first create the model, then an
 * InputBlock from it, whose data goes into each call. The shared normal is +y, so the sign of a
 * direction's y tells its side.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/diffusebtdf.h"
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

TEST_SUITE(Renderer_Modeling_BSDF_DiffuseBTDF)
{
    // The two inputs multiply: the 0.6 and 0.5 used below give a transmittance of 0.3, and so an
    // expected value of 0.3 / pi, about 0.0955.
    auto_release_ptr<BSDF> create_diffuse_btdf(const float transmittance, const float multiplier)
    {
        return
            bsdf_test::create_bsdf(
                "diffuse_btdf", { { "transmittance", transmittance }, { "transmittance_multiplier", multiplier } });
    }

    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);
    // Packs the normal and basis for draw_sample; evaluate and evaluate_pdf take the same two as
    // separate arguments.
    const bsdf_test::Frame Flat{ "flat", Normal, Basis };

    // An angle of 40 degrees is under the 90 of the surface plane and 110 is over it, so Above and
    // Below lie on opposite sides.
    const Vector3f Above = direction_test::local_direction(40.0f, 30.0f);
    const Vector3f Below = direction_test::local_direction(110.0f, 200.0f);
    // With y = 0 this direction lies in the surface itself and belongs to neither side.
    const Vector3f Tangent(1.0f, 0.0f, 0.0f);

    TEST_CASE(PassesTheBSDFHarness)
    {
        // Sampling and evaluation agree from both sides and in both transport
        // directions; a white transmitter passes all the light on.
        const struct { float m_transmittance, m_multiplier; int m_lossless; } rows[] =
        {
            { 1.0f, 1.0f, bsdf_test::BothHemispheres },
            { 0.6f, 0.5f, 0 }
        };

        for (const auto& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_diffuse_btdf(row.m_transmittance, row.m_multiplier);
            // The block is built from the model, so the model has to exist first and has to stay
            // alive while the data is in use.
            bsdf_test::InputBlock data(*bsdf);

            bsdf_test::HarnessOptions options;
            // Only 1.0 * 1.0 passes on all the light, so only that row asks for the lossless
            // check. The other keeps 0.6 * 0.5 = 0.3 of it and would fail.
            options.m_lossless = row.m_lossless;
            options.m_chi_square_adjoints = { false, true };

            // The harness reports in text: an empty string means that no check failed, and
            // otherwise the mismatch prints what went wrong.
            EXPECT_EQ(std::string(), bsdf_test::run_bsdf_checks(*bsdf, data.data(), options));
        }
    }

    TEST_CASE(Evaluate_TransmitsBetweenOppositeSidesOnly)
    {
        const auto_release_ptr<BSDF> bsdf = create_diffuse_btdf(0.6f, 0.5f);
        bsdf_test::InputBlock data(*bsdf);

        // The adjoint flag selects the transport direction. The expected numbers do not depend on
        // it, so the rows just repeat the directions with either flag.
        struct Row { Vector3f m_outgoing; Vector3f m_incoming; bool m_adjoint; bool m_transmits; };
        const Row rows[] =
        {
            { Above, Below, false, true },
            { Below, Above, false, true },      // from the other side as well
            { Above, Below, true, true },
            { Below, Above, true, true },
            { Above, Above, false, false },
            { Below, Below, true, false },
            { Above, Tangent, false, false },
            { Tangent, Below, false, false }
        };

        for (const Row& row : rows)
        {
            DirectShadingComponents value;
            // The 7 is a marker that no expected result equals: a component that still holds it
            // afterwards was not written by evaluate.
            value.set(7.0f);

            const float pdf =
                bsdf->evaluate(data.data(), row.m_adjoint, false, Normal, Basis, row.m_outgoing, row.m_incoming, 15, value);
            const float pdf_only =
                bsdf->evaluate_pdf(data.data(), row.m_adjoint, Normal, Basis, row.m_outgoing, row.m_incoming, 15);

            // The comparison is exact and also covers the rows without transmission. Code that
            // weights light samples against BSDF samples relies on both functions giving the same
            // density.
            EXPECT_EQ(pdf, pdf_only);

            if (!row.m_transmits)
            {
                // Without transmission evaluate returns 0 and leaves the value as it was, so a
                // caller has to look at the density before using the value.
                EXPECT_EQ(0.0f, pdf);
                EXPECT_EQ(7.0f, value.m_beauty[0]);
                continue;
            }

            // The density follows the cosine and the value does not: for a y of -0.5 the density
            // is 0.5 / pi, about 0.159, and the value stays 0.3 / pi.
            const float cos_in = std::abs(row.m_incoming.y);
            EXPECT_FEQ(cos_in / Pi<float>(), pdf);
            EXPECT_FEQ(0.3f / Pi<float>(), value.m_diffuse[0]);
            EXPECT_FEQ(0.3f / Pi<float>(), value.m_beauty[2]);
            // A call that transmits leaves the glossy part alone, so the marker survives here as
            // well.
            EXPECT_EQ(7.0f, value.m_glossy[0]);

            // The third argument, now true, folds the cosine into the value: for a y of -0.5 that
            // is 0.3 * 0.5 / pi, about 0.0477. The call above passed false.
            DirectShadingComponents with_cosine;
            bsdf->evaluate(data.data(), row.m_adjoint, true, Normal, Basis, row.m_outgoing, row.m_incoming, 15, with_cosine);
            EXPECT_FEQ(0.3f * cos_in / Pi<float>(), with_cosine.m_beauty[0]);
        }
    }

    TEST_CASE(Sample_DrawsOnTheSideOppositeTheOutgoingDirection)
    {
        const auto_release_ptr<BSDF> bsdf = create_diffuse_btdf(0.6f, 0.5f);
        bsdf_test::InputBlock data(*bsdf);

        // The last member is the sign that y of a sampled direction must have, with 0 for a row
        // where no sample may come back.
        const struct { Vector3f m_outgoing; bool m_adjoint; float m_side; } rows[] =
        {
            { Above, false, -1.0f },
            { Below, false, 1.0f },
            { Above, true, -1.0f },
            { Below, true, 1.0f },
            { Tangent, false, 0.0f }    // no side to leave from
        };

        for (const auto& row : rows)
        {
            // A new generator for each row gives every row the same random sequence, whatever rows
            // stand before it.
            Xoroshiro128plus rng;

            for (std::size_t k = 0; k < 100; ++k)
            {
                const BSDFSample sample =
                    bsdf_test::draw_sample(
                        *bsdf, data.data(), Flat, row.m_outgoing, row.m_adjoint, false, 15,
                        rng);

                if (row.m_side == 0.0f)
                {
                    // A mode of None is how sampling says that it has no direction to offer, so
                    // the other fields of the sample are not looked at.
                    EXPECT_EQ(ScatteringMode::None, sample.m_mode);
                    continue;
                }

                ASSERT_EQ(ScatteringMode::Diffuse, sample.m_mode);

                const Vector3f& incoming = sample.m_incoming.get_value();
                // The bound comes first: the product must be greater than 0. Leaving from Above, a
                // sampled y of -0.5 times the side -1 gives 0.5.
                EXPECT_GT(0.0f, incoming.y * row.m_side);
                EXPECT_FEQ(1.0f, norm(incoming));
                // The density cancels the cosine in the usual estimator: (0.3 / pi) * cos / (cos /
                // pi) = 0.3 for every draw, so all samples carry equal weight.
                EXPECT_FEQ(std::abs(incoming.y) / Pi<float>(), sample.m_probability);
                EXPECT_FEQ(0.3f / Pi<float>(), sample.m_value.m_diffuse[0]);
                EXPECT_FEQ(0.3f / Pi<float>(), sample.m_value.m_beauty[0]);
                EXPECT_EQ(0.0f, sample.m_value.m_glossy[0]);
                EXPECT_EQ(1.0f, sample.m_min_roughness);
                EXPECT_FALSE(sample.m_incoming.has_derivatives());
            }
        }
    }

    TEST_CASE(ModesWithoutDiffuse_SampleNothingAndEvaluateToZero)
    {
        const auto_release_ptr<BSDF> bsdf = create_diffuse_btdf(0.6f, 0.5f);
        bsdf_test::InputBlock data(*bsdf);
        // Above to Below would transmit if Diffuse were in this mask, so the zeros that follow
        // come from the mask and not from the directions.
        const int modes = ScatteringMode::Glossy | ScatteringMode::Specular | ScatteringMode::Volume;

        Xoroshiro128plus rng;
        const BSDFSample sample = bsdf_test::draw_sample(*bsdf, data.data(), Flat, Above, false, true, modes, rng);
        EXPECT_EQ(ScatteringMode::None, sample.m_mode);

        DirectShadingComponents value;
        value.set(7.0f);
        EXPECT_EQ(0.0f, bsdf->evaluate(data.data(), false, true, Normal, Basis, Above, Below, modes, value));
        // A call ruled out by its modes behaves like one on the wrong side: the density is 0 and
        // the value keeps its marker.
        EXPECT_EQ(7.0f, value.m_beauty[0]);
        EXPECT_EQ(0.0f, bsdf->evaluate_pdf(data.data(), false, Normal, Basis, Above, Below, modes));
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("diffuse_btdf");
        // The pointer is dereferenced from here on, so a model name missing from the registrar has
        // to end the case.
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("diffuse_btdf"), factory->get_model());
        EXPECT_EQ(std::string("Diffuse BTDF"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // The entries are read by position, so their order is fixed as well: transmittance first,
        // then its multiplier.
        ASSERT_EQ(2, metadata.size());
        EXPECT_EQ(std::string("transmittance"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("Transmittance"), metadata[0].strings().get("label"));
        EXPECT_EQ(std::string("required"), metadata[0].strings().get("use"));
        EXPECT_EQ(std::string("0.5"), metadata[0].strings().get("default"));
        EXPECT_EQ(std::string("Colors"), metadata[0].dictionaries().get("entity_types").strings().get("color"));
        EXPECT_EQ(std::string("transmittance_multiplier"), metadata[1].strings().get("name"));
        EXPECT_EQ(std::string("Transmittance Multiplier"), metadata[1].strings().get("label"));
        EXPECT_EQ(std::string("optional"), metadata[1].strings().get("use"));
        EXPECT_EQ(std::string("1.0"), metadata[1].strings().get("default"));
        // A colour entity may feed the transmittance but not the multiplier.
        EXPECT_FALSE(metadata[1].dictionaries().get("entity_types").strings().exist("color"));

        // Creation accepts empty parameters even though the transmittance is marked as required.
        const auto_release_ptr<BSDF> bsdf = factory->create("paper", ParamArray());
        EXPECT_EQ(std::string("paper"), bsdf->get_name());
        EXPECT_EQ(BSDF::Transmissive, bsdf->get_type());
        EXPECT_EQ(ScatteringMode::Diffuse, bsdf->get_modes());
        // The struct and the declared inputs have to describe the same block of data. An input
        // added to one but not the other makes the sizes differ in these two checks.
        EXPECT_EQ(sizeof(DiffuseBTDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("transmittance").type());
        EXPECT_EQ(std::string("1.0"), bsdf->get_inputs().find("transmittance_multiplier").default_value());
    }
}
