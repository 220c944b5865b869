/*
 * Checks the specular_btdf model, a smooth dielectric interface that reflects or refracts, against
 * a small reference written here from the Fresnel reflectance and the relative index eta. Params
 * describes the material and Sides the crossings; side_eta combines the two into eta, and
 * expected_lobes turns eta into the two Dirac weights that the harness compares with. Eta depends
 * on the shading point, so an InputBlock is built from a point for each side before anything is
 * sampled. Further tests cover the prepared input values, ray differentials, volume absorption and
 * the factory's metadata.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/specularbtdf.h"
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

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_SpecularBTDF)
{
    // The tables below fill this struct by position, so a field that is moved or inserted changes
    // the meaning of their rows.
    struct Params
    {
        float   m_reflectance;
        float   m_transmittance;
        float   m_multiplier;           // of both
        float   m_fresnel_multiplier;
        float   m_ior;
    };

    auto_release_ptr<BSDF> create_btdf(const Params& params)
    {
        // Both multipliers get the same value, and the volume density is zero, so surface tests
        // see no absorption from the medium.
        return
            bsdf_test::create_bsdf(
                "specular_btdf",
                {
                    { "reflectance", params.m_reflectance },
                    { "reflectance_multiplier", params.m_multiplier },
                    { "transmittance", params.m_transmittance },
                    { "transmittance_multiplier", params.m_multiplier },
                    { "fresnel_multiplier", params.m_fresnel_multiplier },
                    { "ior", params.m_ior },
                    { "volume_density", 0.0f },
                    { "volume_scale", 1.0f }
                });
    }

    // What the interface does for an outgoing direction (local, the shading normal
    // being y) where eta is the index on the outgoing side over the other: it reflects
    // with the Fresnel reflectance times the multiplier, refracting otherwise, and keeps
    // the transmittance for total internal reflection. Refracted radiance is scaled by
    // eta^2, importance is not.
    bsdf_test::DiracLobes expected_lobes(const Params& params, const float eta, const Vector3f& outgoing, const bool adjoint)
    {
        const float reflectance = params.m_multiplier * params.m_reflectance;
        const float transmittance = params.m_multiplier * params.m_transmittance;

        Vector3f refracted;
        // A failed refraction means total internal reflection. With eta = 1.5 this starts at
        // asin(1 / 1.5), about 41.8 degrees from the normal. The whole energy then goes into the
        // reflected lobe, tinted by the transmittance.
        if (!bsdf_test::refracted_direction(outgoing, eta, refracted))
            return bsdf_test::DiracLobes{ eta, DynamicSpectrum31f(transmittance), DynamicSpectrum31f(0.0f) };

        // The multiplier may push the product above 1, and the clamp keeps the refracted share 1 -
        // p from going negative.
        const float p = std::min(1.0f, bsdf_test::fresnel_reflectance(outgoing.y, eta) * params.m_fresnel_multiplier);

        // For example, with reflectance 0.8, transmittance 0.6, both multipliers 0.5 and index
        // 1.5, entering from a vacuum along the normal: the Fresnel reflectance is 0.04, so p =
        // 0.02 and the reflected lobe weighs 0.02 x 0.4 = 0.008. The refracted lobe weighs 0.98 x
        // 0.3 = 0.294 for importance, and for radiance 0.294 x (1 / 1.5)^2, about 0.131.
        return
            bsdf_test::DiracLobes{
                eta,
                DynamicSpectrum31f(p * reflectance),
                DynamicSpectrum31f((1.0f - p) * transmittance * (adjoint ? 1.0f : eta * eta)) };
    }

    using Side = bsdf_test::MediaSide;

    // The index on the side the ray comes from over the other.
    float side_eta(const Side& side, const float ior)
    {
        // Entering from water into an index of 1.5 gives 1.33 / 1.5, about 0.887, while leaving
        // that index into 1.2 gives 1.5 / 1.2 = 1.25.
        return side.m_side == ObjectInstance::FrontSide ? side.m_outside_ior / ior : ior / side.m_outside_ior;
    }

    // The braced list holds the indices of the media at the point, the current one first. On the
    // front side the first entry is the outside medium, so 1.2 must be ignored when entering from
    // water. On the back side the first entry is the object being left and the second is what lies
    // beyond it. Where no outside medium is listed, the outside counts as a vacuum of index 1.
    const std::vector<Side> Sides =
    {
        { "entering from a vacuum", ObjectInstance::FrontSide, {}, 1.0f },
        { "entering from water", ObjectInstance::FrontSide, { 1.33f, 1.2f }, 1.33f },
        { "leaving into a vacuum", ObjectInstance::BackSide, { 1.5f }, 1.0f },
        { "leaving into another medium", ObjectInstance::BackSide, { 1.5f, 1.2f }, 1.2f }
    };

    TEST_CASE(PassesTheBSDFHarness)
    {
        // The first row loses nothing, the second scales the Fresnel term down, and the last
        // removes the index step for the vacuum sides while keeping one for water and for the 1.2
        // medium.
        const Params rows[] =
        {
            { 1.0f, 1.0f, 1.0f, 1.0f, 1.5f },
            { 0.8f, 0.6f, 0.5f, 0.5f, 1.5f },
            { 0.8f, 0.6f, 0.5f, 0.0f, 1.5f },   // reflects only by total internal reflection
            { 0.8f, 0.6f, 0.5f, 1.0f, 1.0f }    // the same index on both sides, or not
        };

        for (const Params& params : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_btdf(params);

            for (const Side& side : Sides)
            {
                // The block has to be rebuilt for each side, because the prepared values include
                // eta, which comes from the point's side and media.
                bsdf_test::InputBlock data(*bsdf, side.make_point());
                const float eta = side_eta(side, params.m_ior);

                // Radiance refracted into a less dense medium is scaled above 1.
                bsdf_test::HarnessOptions options;
                options.m_dirac_only = true;
                options.m_chi_square_adjoints.clear();
                // Leaving an index of 1.5 into a vacuum multiplies refracted radiance by 1.5^2 =
                // 2.25, so energy conservation can be demanded of importance only, whose two
                // weights sum to at most 1.
                options.m_conserving_adjoints = { true };
                // With unit weights the lobes sum to p + (1 - p) = 1. The condition looks at the
                // reflectance alone, so a row with reflectance 1 must also have a transmittance
                // and a multiplier of 1.
                options.m_lossless = params.m_reflectance == 1.0f ? bsdf_test::BothHemispheres : 0;
                // Capturing by reference works because the options are used up within this
                // iteration, while params and eta are still alive.
                options.m_dirac_lobes = [&](const Vector3f& outgoing, const bool adjoint)
                {
                    return expected_lobes(params, eta, outgoing, adjoint);
                };

                const std::string failures = bsdf_test::run_bsdf_checks(*bsdf, data.data(), options);
                // The side's name is added only to a real failure; a prefix on an empty result
                // would make the comparison fail.
                EXPECT_EQ(std::string(), failures.empty() ? failures : side.m_name + std::string(": ") + failures);
            }
        }
    }

    TEST_CASE(PrepareInputs_TakesEtaFromTheSideAndTheMedia)
    {
        const auto_release_ptr<BSDF> bsdf = create_btdf(Params{ 0.8f, 0.6f, 0.5f, 1.0f, 1.5f });

        for (const Side& side : Sides)
        {
            bsdf_test::InputBlock data(*bsdf, side.make_point());
            const SpecularBTDFInputValues* values = static_cast<const SpecularBTDFInputValues*>(data.data());

            EXPECT_FEQ(side_eta(side, 1.5f), values->m_eta);

            SamplingContext::RNGType rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            // The index handed out is the object's own, 1.5, whichever side the point is on and
            // whatever media surround it.
            EXPECT_EQ(1.5f, bsdf->sample_ior(sampling_context, data.data()));
        }
    }

    TEST_CASE(PrepareInputs_ReadsAnIndexOfRefractionThatIsNotPositiveAsOne)
    {
        // An index of zero would put a zero into the ratio that gives eta, and a negative one
        // would flip its sign.
        for (const float ior : { 0.0f, -1.5f })
        {
            const auto_release_ptr<BSDF> bsdf = create_btdf(Params{ 0.8f, 0.6f, 0.5f, 1.0f, ior });
            bsdf_test::InputBlock data(*bsdf, bsdf_test::make_hit_point(ObjectInstance::FrontSide, { 1.33f }));
            const SpecularBTDFInputValues* values = static_cast<const SpecularBTDFInputValues*>(data.data());

            EXPECT_EQ(1.0f, values->m_ior);
            // With the index read as 1, eta is 1.33 / 1 = 1.33.
            EXPECT_FEQ(1.33f, values->m_eta);
        }
    }

    TEST_CASE(Sample_DerivesTheDifferentialsOfTheReflectedOrRefractedDirection)
    {
        const auto_release_ptr<BSDF> bsdf = create_btdf(Params{ 0.8f, 0.6f, 0.5f, 1.0f, 1.5f });

        // From inside at 30 degrees: refraction or reflection; at 60 degrees: total
        // internal reflection.
        bsdf_test::InputBlock data(*bsdf, bsdf_test::make_hit_point(ObjectInstance::BackSide, { 1.5f }));
        const bsdf_test::Frame frame = bsdf_test::test_frames()[0];

        // From an index of 1.5, a ray at 30 degrees leaves at asin(0.75), about 48.6 degrees,
        // whereas 60 degrees is beyond the critical angle of 41.8.
        for (const float theta : { 30.0f, 60.0f })
        {
            const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(direction_test::local_direction(theta, 0.0f));
            // The two extra vectors are the screen-space derivatives of the outgoing direction.
            // Sampling is called directly here, so that the sample can be built from this dual
            // rather than from a plain direction.
            const Dual<Vector3f> dual(outgoing, Vector3f(0.01f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.01f));

            // The generator is declared outside the loop so that the draws differ. Restarted in
            // each iteration, it would repeat one choice 100 times.
            Xoroshiro128plus rng;
            std::size_t refracted = 0;

            for (std::size_t k = 0; k < 100; ++k)
            {
                SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                BSDFSample sample(nullptr, frame.m_geometric_normal, frame.m_shading_basis, dual);
                bsdf->sample(sampling_context, data.data(), false, true, 15, sample);

                ASSERT_EQ(ScatteringMode::Specular, sample.m_mode);
                EXPECT_TRUE(sample.m_incoming.has_derivatives());
                EXPECT_EQ(0.0f, sample.m_min_roughness);

                // The outgoing direction is on the side of the normal, so an incoming direction
                // with a negative cosine has crossed the interface.
                if (dot(sample.m_incoming.get_value(), frame.m_shading_basis.get_normal()) < 0.0f)
                    ++refracted;
            }

            // Demands no refraction at 60 degrees and at least one at 30. There the Fresnel
            // reflectance is only about 0.055, so 100 draws without a refraction are not to be
            // expected.
            EXPECT_EQ(theta == 60.0f, refracted == 0);
        }
    }

    TEST_CASE(Sample_WithoutTheSpecularMode_SamplesNothing)
    {
        const auto_release_ptr<BSDF> bsdf = create_btdf(Params{ 0.8f, 0.6f, 0.5f, 1.0f, 1.5f });
        bsdf_test::InputBlock data(*bsdf, bsdf_test::make_hit_point(ObjectInstance::FrontSide));
        const bsdf_test::Frame frame = bsdf_test::test_frames()[0];

        Xoroshiro128plus rng;
        // Looking straight along the normal, the interface would scatter if it were allowed to, so
        // the missing specular mode is the one reason for an empty sample.
        const BSDFSample sample =
            bsdf_test::draw_sample(
                *bsdf, data.data(), frame, frame.m_shading_basis.get_normal(), false, true,
                ScatteringMode::Diffuse | ScatteringMode::Glossy, rng);

        EXPECT_EQ(ScatteringMode::None, sample.m_mode);
    }

    TEST_CASE(ComputeAbsorption_AttenuatesByTheComplementOfTheTransmittance)
    {
        // The expected value is exp(-density x scale x (1 - transmittance x multiplier) x
        // distance). In the third row the coefficient is 2 x 0.5 x 0.6 = 0.6, giving exp(-1.8),
        // about 0.165. The fourth reaches the same number because 0.8 x 0.5 = 0.4.
        const struct
        {
            float   m_density, m_scale, m_distance, m_transmittance, m_multiplier;
            float   m_expected;
        } rows[] =
        {
            { 0.0f, 1.0f, 5.0f, 0.4f, 1.0f, 1.0f },                      // no volume
            { 2.0f, 1.5f, 5.0f, 1.0f, 1.0f, 1.0f },                      // a clear volume
            { 2.0f, 0.5f, 3.0f, 0.4f, 1.0f, std::exp(-0.6f * 3.0f) },
            { 2.0f, 0.5f, 3.0f, 0.8f, 0.5f, std::exp(-0.6f * 3.0f) },    // the multiplier applies
            { 1.0f, 1.0f, 0.0f, 0.4f, 1.0f, 1.0f }                       // no distance
        };

        const auto_release_ptr<BSDF> bsdf = create_btdf(Params{ 0.8f, 0.6f, 0.5f, 1.0f, 1.5f });

        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // The mode must be switched before the spectra below are created, since it decides how
            // many of their components are in use. The guard's scope ends with the iteration.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            for (const auto& row : rows)
            {
                // The values are filled by hand instead of being evaluated from inputs, so the
                // absorption has to depend on these four fields alone.
                SpecularBTDFInputValues values;
                values.m_transmittance.set(row.m_transmittance);
                values.m_transmittance_multiplier = row.m_multiplier;
                values.m_volume_density = row.m_density;
                values.m_volume_scale = row.m_scale;

                // Starting from zero exposes a call that returns without writing, as each expected
                // value is positive.
                DynamicSpectrum31f absorption(0.0f);
                bsdf->compute_absorption(&values, row.m_distance, absorption);

                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                    EXPECT_FEQ(row.m_expected, absorption[i]);
            }
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("specular_btdf");
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("specular_btdf"), factory->get_model());
        EXPECT_EQ(std::string("Specular BTDF"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // The order is checked along with the names, because the numeric indices used below rely
        // on it.
        EXPECT_EQ(
            (std::vector<std::string>{
                "reflectance", "reflectance_multiplier", "transmittance", "transmittance_multiplier",
                "fresnel_multiplier", "ior", "volume_density", "volume_scale" }),
            metadata_test::names_of(metadata));

        EXPECT_EQ(std::string("Transmittance Multiplier"), metadata[3].strings().get("label"));
        EXPECT_EQ(std::string("Fresnel Multiplier"), metadata[4].strings().get("label"));
        // The Fresnel multiplier is a plain number, so a color must not be offered for it.
        EXPECT_FALSE(metadata[4].dictionaries().get("entity_types").strings().exist("color"));
        EXPECT_EQ(std::string("numeric"), metadata[5].strings().get("type"));
        EXPECT_EQ(std::string("required"), metadata[5].strings().get("use"));
        EXPECT_EQ(std::string("1.5"), metadata[5].strings().get("default"));
        EXPECT_EQ(std::string("2.5"), metadata[5].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("soft"), metadata[6].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("1.0"), metadata[7].strings().get("default"));

        const auto_release_ptr<BSDF> bsdf = factory->create("water", ParamArray());
        EXPECT_EQ(BSDF::Transmissive, bsdf->get_type());
        EXPECT_EQ(ScatteringMode::Specular, bsdf->get_modes());
        // There is no comparison with the size of the declared inputs here, unlike in the mirror's
        // test: the struct also holds eta, which is derived and is not an input.
        EXPECT_EQ(sizeof(SpecularBTDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("ior").type());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("transmittance").type());
        EXPECT_EQ(std::string("1.0"), bsdf->get_inputs().find("fresnel_multiplier").default_value());
    }
}
