#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bssrdftestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

TEST_SUITE(Renderer_Modeling_BSSRDF_Sampling)
{
    using namespace foundation;
    using namespace renderer;
    using bssrdf_test::SubsurfaceSphere;

    const char* Models[] =
    {
        "better_dipole_bssrdf", "directional_dipole_bssrdf", "gaussian_bssrdf",
        "normalized_diffusion_bssrdf", "randomwalk_bssrdf", "standard_dipole_bssrdf"
    };

    BSDFSample make_bsdf_sample(const ShadingPoint& point)
    {
        return BSDFSample(&point, Vector3f(0.0f, 0.0f, 1.0f), Basis3f(Vector3f(0.0f, 0.0f, 1.0f)), Dual<Vector3f>(Vector3f(0.0f, 0.0f, 1.0f)));
    }

    TEST_CASE(Sample_OnASphere_FindsAnEntryPointOfFiniteValue_WithEveryModel)
    {
        for (const char* model : Models)
        {
            const SubsurfaceSphere sphere(model, bssrdf_test::bssrdf_params("0.8", "0.1"));
            ASSERT_TRUE(sphere.top().hit_surface());

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

            std::size_t successes = 0;
            for (std::size_t i = 0; i < 200; ++i)
            {
                sphere.shading_context().get_arena().clear();
                const void* data = sphere.evaluate_inputs();

                BSSRDFSample bssrdf_sample(ScatteringMode::All);
                BSDFSample bsdf_sample = make_bsdf_sample(sphere.top());
                if (!sphere.sample(sampling_context, data, bssrdf_sample, bsdf_sample))
                    continue;

                ++successes;
                EXPECT_TRUE(bssrdf_sample.m_incoming_point.hit_surface());
                EXPECT_TRUE(bssrdf_sample.m_brdf != nullptr);
                EXPECT_TRUE(bssrdf_sample.m_probability > 0.0f);
                EXPECT_TRUE(std::isfinite(max_value(bssrdf_sample.m_value)));
                EXPECT_TRUE(bsdf_sample.m_shading_point == &bssrdf_sample.m_incoming_point);
            }

            EXPECT_LT(200u, successes);
            EXPECT_GT(40u, successes);
        }
    }

    //
    // The separable models' estimates.
    //

    const char* SeparableModels[] =
    {
        "better_dipole_bssrdf", "directional_dipole_bssrdf", "gaussian_bssrdf",
        "normalized_diffusion_bssrdf", "standard_dipole_bssrdf"
    };

    // The model's estimate value / probability in the first band at the top of the
    // sphere, for light leaving straight up, 0 for the samples that find no entry point.
    estimate_test::Estimate estimate_top(const char* model, const char* mfp, const std::size_t count, double& relative_variance)
    {
        const SubsurfaceSphere sphere(model, bssrdf_test::bssrdf_params("0.8", mfp));

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        Population<double> values;
        for (std::size_t i = 0; i < count; ++i)
        {
            sphere.shading_context().get_arena().clear();
            const void* data = sphere.evaluate_inputs();

            BSSRDFSample bssrdf_sample(ScatteringMode::All);
            BSDFSample bsdf_sample = make_bsdf_sample(sphere.top());
            values.insert(
                sphere.sample(sampling_context, data, bssrdf_sample, bsdf_sample)
                    ? bssrdf_sample.m_value[0] / bssrdf_sample.m_probability
                    : 0.0);
        }

        relative_variance = square(values.get_dev() / values.get_mean());
        return estimate_test::Estimate{ values.get_mean(), values.get_dev() / std::sqrt(static_cast<double>(count)) };
    }

    TEST_CASE(Estimator_OfEachSeparableModel_OnAFlatSurface_CarriesTheReflectanceItIsFittedTo)
    {
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        // A mean free path of 1/500 of the radius, which spans a few facets of the mesh
        // sphere. Light leaving straight up carries the diffuse reflectance 0.8 that the
        // models are fitted to, times the Fresnel transmission at normal incidence,
        // 1 - (0.3 / 2.3)^2 for an index of 1.3 (the transmission of the light entering
        // averages to the normalization). The directional dipole is not fitted to the
        // reflectance.
        const double expected = 0.8 * (1.0 - square(0.3 / 2.3));
        for (const char* model : SeparableModels)
        {
            if (std::strcmp(model, "directional_dipole_bssrdf") == 0)
                continue;

            double relative_variance;
            const estimate_test::Estimate e = estimate_top(model, "0.002", 10000, relative_variance);
            EXPECT_EQ(std::string(), e.agrees_with(expected) ? std::string() : std::string(model) + ": " + e.describe());
        }

        DynamicSpectrum31f::set_mode(previous_mode);
    }

    // The walk's throughput per band of RGB mode, for a record whose albedo is given.
    struct RandomWalkOutcome
    {
        bool    m_returned;
        float   m_value;
    };

    template <typename Visit>
    void walk_many(const float albedo, const std::size_t count, const Visit& visit)
    {
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        // A mean free path of 1/100 of the radius: the sphere is a half-space to the walk.
        const SubsurfaceSphere sphere(
            "randomwalk_bssrdf",
            bssrdf_test::bssrdf_params("0.5", "0.01").insert("fresnel_weight", "0.0").insert("ior", "1.0"));

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        for (std::size_t i = 0; i < count; ++i)
        {
            sphere.shading_context().get_arena().clear();
            RandomwalkBSSRDFInputValues* values = static_cast<RandomwalkBSSRDFInputValues*>(sphere.evaluate_inputs());
            values->m_albedo.set(albedo);
            values->m_reflectance.set(albedo);   // light that crosses without scattering

            BSSRDFSample bssrdf_sample(ScatteringMode::All);
            BSDFSample bsdf_sample = make_bsdf_sample(sphere.top());
            const bool returned = sphere.sample(sampling_context, values, bssrdf_sample, bsdf_sample);
            visit(RandomWalkOutcome{ returned, bssrdf_sample.m_value[0] });
        }

        DynamicSpectrum31f::set_mode(previous_mode);
    }

    TEST_CASE(RandomWalk_WithAlbedoZero_ReturnsNothing)
    {
        std::size_t returned_energy = 0;
        walk_many(0.0f, 1000, [&](const RandomWalkOutcome& outcome)
        {
            if (outcome.m_returned && outcome.m_value != 0.0f)
                ++returned_energy;
        });
        EXPECT_EQ(0, returned_energy);
    }

    // Without absorption every walk either leaves or reaches the limit of 255 events.
    // Russian roulette weighs the survivors by 1 / 0.99 per event from the fourth on,
    // so a walk stopped at the limit carries 0.99^-252 and one stopped by the roulette
    // at most 0.99^-251: the two are told apart by their value.
    TEST_CASE(RandomWalk_WithAlbedoOne_ReturnsAllEnergyButWhatTheEventLimitStops)
    {
        const float exit_normalization = 1.0f - fresnel_first_moment_x2(1.0f);
        const float limit_threshold = std::pow(0.99f, -251.5f);

        Population<double> contributions;
        std::size_t limit_count = 0;
        walk_many(1.0f, 4000, [&](const RandomWalkOutcome& outcome)
        {
            if (outcome.m_returned)
                contributions.insert(outcome.m_value * exit_normalization);
            else if (outcome.m_value > limit_threshold)
            {
                contributions.insert(outcome.m_value);
                ++limit_count;
            }
            else contributions.insert(0.0);
        });

        const estimate_test::Estimate e{
            contributions.get_mean(),
            contributions.get_dev() / std::sqrt(static_cast<double>(contributions.get_size())) };
        EXPECT_TRUE(e.agrees_with(1.0, 1.0e-4));
        EXPECT_GT(0u, limit_count);
    }

    //
    // Rendering: the built-in Cornell box with a subsurface sphere, path traced.
    //

    using cornell_box_test::CornellBoxRender;

    bool all_finite(const CornellBoxRender& render)
    {
        for (const Color4f& p : render.m_pixels)
        {
            if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])))
                return false;
        }
        return true;
    }

    TEST_CASE(Render_GivenSubsurfaceSphereInCornellBox_LightsTheSphereWithEveryModel)
    {
        for (const char* model : Models)
        {
            const CornellBoxRender render(32, 8, "auto", [model](Project& project)
            {
                bssrdf_test::add_sphere_to_cornell_box(project, model, bssrdf_test::bssrdf_params("0.8", "0.05"));
            });

            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            EXPECT_TRUE(all_finite(render));

            // The middle of the sphere's disk on the image.
            const Color3f sphere = render.mean(0.45, 0.45, 0.55, 0.55);
            EXPECT_GT(0.02f, sphere[0]);
        }
    }

    // A BSSRDF that fails while shading, as a closure with an unknown profile does.
    class ThrowingBSSRDF
      : public scene_test::InertBSSRDF
    {
      public:
        ThrowingBSSRDF() : InertBSSRDF("sss_bssrdf", ParamArray()) {}

        void release() override { delete this; }

        const char* get_model() const override { return "throwing_bssrdf"; }

        bool sample(
            const ShadingContext&, SamplingContext&, const void*, const ShadingPoint&,
            const Vector3f&, BSSRDFSample&, BSDFSample&) const override
        {
            throw Exception("unknown subsurface profile: nonsense");
        }
    };

    TEST_CASE(Render_GivenBSSRDFThatThrowsWhileShading_FailsWithTheMessage)
    {
        const CornellBoxRender render(16, 1, "auto", [](Project& project)
        {
            bssrdf_test::add_sphere_to_cornell_box(project, nullptr, ParamArray());
            Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");
            assembly.bssrdfs().insert(auto_release_ptr<BSSRDF>(new ThrowingBSSRDF()));
            assembly.materials().get_by_name("white_material")->get_parameters().insert("bssrdf", "sss_bssrdf");
        });

        EXPECT_EQ(MasterRenderer::RenderingResult::Failed, render.m_result.m_status);
        EXPECT_TRUE(render.m_log.find("unknown subsurface profile: nonsense") != std::string::npos);
    }
}
