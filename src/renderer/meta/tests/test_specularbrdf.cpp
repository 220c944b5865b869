/*
 * Checks the specular_brdf model, a perfect mirror, through a shared harness fed with the expected
 * Dirac lobes, through albedo estimates, through single samples and through the factory's
 * metadata. Each sampling test creates a BSDF, evaluates its inputs into an InputBlock and passes
 * that block's data with each call, so the block has to live as long as the sampling does. The
 * single-sample tests draw from a default-constructed generator, which makes them repeatable.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/specularbrdf.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_SpecularBRDF)
{
    auto_release_ptr<BSDF> create_mirror(const float reflectance, const float multiplier)
    {
        return bsdf_test::create_bsdf("specular_brdf", { { "reflectance", reflectance }, { "reflectance_multiplier", multiplier } });
    }

    // A mirror returns reflectance x multiplier into the mirror direction of an outgoing
    // direction above the surface, and nothing for one below it.
    bsdf_test::HarnessOptions mirror_options(const float weight)
    {
        bsdf_test::HarnessOptions options;
        options.m_dirac_only = true;
        // A Dirac lobe has no finite density to hold against a histogram of samples, so the
        // chi-square check is left with no transport mode to run in.
        options.m_chi_square_adjoints.clear();
        // The weight is captured by value because the function returns the lambda inside the
        // options, where it outlives this call's parameter.
        options.m_dirac_lobes = [weight](const Vector3f& outgoing, const bool adjoint)
        {
            // The relative index is 1 and the refracted lobe is black. The comparison is strict,
            // so a direction lying exactly in the surface (y = 0) is expected to reflect nothing.
            return bsdf_test::DiracLobes{ 1.0f, DynamicSpectrum31f(outgoing.y > 0.0f ? weight : 0.0f), DynamicSpectrum31f(0.0f) };
        };
        return options;
    }

    TEST_CASE(PassesTheBSDFHarness)
    {
        // The first row loses no energy. The second expects a weight of 0.7 x 0.5 = 0.35, which
        // shows that the multiplier is applied, and applied once.
        const struct { float m_reflectance, m_multiplier; } rows[] = { { 1.0f, 1.0f }, { 0.7f, 0.5f } };

        for (const auto& row : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_mirror(row.m_reflectance, row.m_multiplier);
            bsdf_test::InputBlock data(*bsdf);

            // The harness returns its failures as text, so comparing with an empty string prints
            // what went wrong.
            EXPECT_EQ(
                std::string(),
                bsdf_test::run_bsdf_checks(*bsdf, data.data(), mirror_options(row.m_reflectance * row.m_multiplier)));
        }
    }

    TEST_CASE(WhiteFurnace_AWhiteMirrorReflectsEverything)
    {
        const auto_release_ptr<BSDF> bsdf = create_mirror(1.0f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);

        bsdf_test::HarnessOptions options = mirror_options(1.0f);
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];

        // The mask 15 includes the specular mode. Both transport modes are checked, since a mirror
        // does not change the medium and so scales radiance and importance alike.
        EXPECT_EQ(
            std::string(),
            bsdf_test::check_albedo(
                *bsdf, data.data(), flat, 15, bsdf_test::BothHemispheres, { false, true }, bsdf_test::UpperHemisphere, 100));

        // Every sample carries exactly the reflectance.
        for (const Vector3f& local : bsdf_test::outgoing_local_directions(bsdf_test::UpperHemisphere))
        {
            const bsdf_test::AlbedoEstimate estimate =
                bsdf_test::estimate_albedo(
                    *bsdf, data.data(), flat, flat.m_shading_basis.transform_to_parent(local), false, 15, 100);
            EXPECT_FEQ(1.0f, estimate.m_albedo[0]);
            // With a Dirac lobe each sample has the same weight, so the spread between samples is
            // zero and the tolerance only covers rounding.
            EXPECT_FEQ_EPS(0.0f, estimate.m_standard_error, 1.0e-6f);
        }
    }

    TEST_CASE(Sample_KeepsTheMirrorDirectionAboveTheGeometricSurface)
    {
        const auto_release_ptr<BSDF> bsdf = create_mirror(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);

        // A shading normal tilted 10 degrees away from the geometric one, about z.
        const Vector3f ng(0.0f, 1.0f, 0.0f);
        const Vector3f ns = direction_test::local_direction(10.0f, 0.0f);
        // The second vector is a tangent along z. It is perpendicular to the shading normal
        // because the tilt is about z.
        const bsdf_test::Frame frame{ "tilted", ng, Basis3f(ns, Vector3f(0.0f, 0.0f, 1.0f)) };

        // Outgoing directions in the plane of the tilt, at angles from the geometric
        // normal on the side the shading normal leans away from.
        // (Lifted, the mirror direction stays above the shading surface: it keeps its
        // cosine with the shading normal and gains some along the geometric one.)
        const struct { float m_theta; bool m_lifted; } rows[] =
        {
            { 30.0f, false },   // the mirror stays well above
            { 75.0f, true },    // the mirror dips under the surface and is lifted
            { 79.0f, true }
        };

        // An outgoing direction at angle t lies t + 10 degrees from the shading normal, so its
        // mirror lies t + 20 degrees from the geometric one. For 30 that is 50 degrees, well above
        // the surface; for 75 it is 95 degrees, a cosine of about -0.087; for 79 it is 99 degrees.
        // At 79 the outgoing direction is still 89 degrees from the shading normal, just on its
        // upper side.
        for (const auto& row : rows)
        {
            const Vector3f outgoing = direction_test::local_direction(row.m_theta, 180.0f);
            Xoroshiro128plus rng;
            const BSDFSample sample = bsdf_test::draw_sample(*bsdf, data.data(), frame, outgoing, false, true, 15, rng);

            const Vector3f mirror = 2.0f * dot(outgoing, ns) * ns - outgoing;
            // Guards the table itself: a row is marked as lifted exactly when its mirror direction
            // falls below the cosine of 1e-4 that the lift aims for.
            EXPECT_EQ(row.m_lifted, dot(mirror, ng) < 1.0e-4f);

            ASSERT_EQ(ScatteringMode::Specular, sample.m_mode);
            EXPECT_EQ(BSDF::DiracDelta, sample.m_probability);
            EXPECT_FEQ_EPS(1.0f, norm(sample.m_incoming.get_value()), 1.0e-5f);

            // Lifted along the geometric normal to a cosine of 1e-4, then renormalized.
            const Vector3f expected = row.m_lifted ? normalize(mirror + (1.0e-4f - dot(mirror, ng)) * ng) : mirror;
            // Adding (1e-4 - cosine) times the geometric normal brings the cosine to 1e-4 while
            // leaving the tangential part alone. For 75 degrees the step is about 0.0873.
            EXPECT_FEQ_EPS(expected, sample.m_incoming.get_value(), 1.0e-5f);

            // With the cosine, the tint, whatever the cosine of the lifted direction.
            EXPECT_FEQ(0.5f, sample.m_value.m_glossy[0]);
            EXPECT_FEQ(0.5f, sample.m_value.m_beauty[1]);
            // Specular energy is reported in the glossy component, so the diffuse one has to stay
            // exactly zero.
            EXPECT_EQ(0.0f, sample.m_value.m_diffuse[0]);
        }
    }

    TEST_CASE(Sample_WithoutTheSpecularModeOrFromBelow_SamplesNothing)
    {
        const auto_release_ptr<BSDF> bsdf = create_mirror(0.5f, 1.0f);
        bsdf_test::InputBlock data(*bsdf);
        const bsdf_test::Frame flat = bsdf_test::test_frames()[0];

        // The first row leaves out the specular mode only. The second allows it but looks from 120
        // degrees, a cosine of -0.5, which is below the surface.
        const struct { int m_modes; float m_theta; } rows[] =
        {
            { ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Volume, 30.0f },
            { 15, 120.0f }
        };

        for (const auto& row : rows)
        {
            Xoroshiro128plus rng;
            const BSDFSample sample =
                bsdf_test::draw_sample(
                    *bsdf, data.data(), flat,
                    flat.m_shading_basis.transform_to_parent(direction_test::local_direction(row.m_theta, 0.0f)),
                    false, true, row.m_modes, rng);

            // Absorption is signalled by the mode None, and the value must be black as well.
            EXPECT_EQ(ScatteringMode::None, sample.m_mode);
            EXPECT_EQ(0.0f, sample.m_value.m_beauty[0]);
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("specular_brdf");
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("specular_brdf"), factory->get_model());
        EXPECT_EQ(std::string("Specular BRDF"), factory->get_model_metadata().strings().get("label"));

        // The same two inputs as the Lambertian BRDF.
        const DictionaryArray metadata = factory->get_input_metadata();
        // Comparing whole dictionaries means that a changed label, default or range in one model
        // but not in the other fails here.
        const DictionaryArray lambertian = registrar.lookup("lambertian_brdf")->get_input_metadata();
        ASSERT_EQ(2, metadata.size());
        EXPECT_TRUE(lambertian[0] == metadata[0]);
        EXPECT_TRUE(lambertian[1] == metadata[1]);

        // No reflectance is bound, so this instance serves only to inspect its declarations and is
        // not sampled.
        const auto_release_ptr<BSDF> bsdf = factory->create("mirror", ParamArray());
        EXPECT_EQ(std::string("mirror"), bsdf->get_name());
        EXPECT_EQ(BSDF::Reflective, bsdf->get_type());
        EXPECT_EQ(ScatteringMode::Specular, bsdf->get_modes());
        // The struct, the BSDF's own answer and the declared inputs must agree on the size: a
        // field added to the struct without a matching input, or the reverse, breaks one of these
        // two checks.
        EXPECT_EQ(sizeof(SpecularBRDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("reflectance").type());
        EXPECT_EQ(std::string("1.0"), bsdf->get_inputs().find("reflectance_multiplier").default_value());
    }
}
