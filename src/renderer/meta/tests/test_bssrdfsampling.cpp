#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/bssrdftestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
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
#include "foundation/math/rng/distribution.h"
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
#include <vector>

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
    // The separable models: the density of their radii against the profile they evaluate,
    // and the spread of their estimator.
    //

    const char* SeparableModels[] =
    {
        "better_dipole_bssrdf", "directional_dipole_bssrdf", "gaussian_bssrdf",
        "normalized_diffusion_bssrdf", "standard_dipole_bssrdf"
    };

    // The radius beyond which the model's profile is zero, from its input block.
    float max_radius(const char* model, const void* data)
    {
        if (std::strcmp(model, "gaussian_bssrdf") == 0)
            return static_cast<const GaussianBSSRDFInputValues*>(data)->m_base_values.m_max_radius;
        if (std::strcmp(model, "normalized_diffusion_bssrdf") == 0)
            return static_cast<const NormalizedDiffusionBSSRDFInputValues*>(data)->m_base_values.m_max_radius;
        return static_cast<const DipoleBSSRDFInputValues*>(data)->m_base_values.m_max_radius;
    }

    // The integral of the radius density times 2 pi r over [r0, r1], by the midpoint
    // rule in t = sqrt(r), which crowds the points near the centre where the densities
    // peak.
    double integrate_density(const SeparableBSSRDF& bssrdf, const void* data, const double r0, const double r1)
    {
        const std::size_t n = 256;
        const double t0 = std::sqrt(r0), t1 = std::sqrt(r1);
        const double dt = (t1 - t0) / static_cast<double>(n);

        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = t0 + (static_cast<double>(i) + 0.5) * dt;
            const double r = t * t;
            sum += bssrdf.evaluate_profile_pdf(data, static_cast<float>(r)) * TwoPi<double>() * r * 2.0 * t * dt;
        }
        return sum;
    }

    // What is wrong with the radii that the model draws for a point of a flat surface:
    // a density that does not integrate to 1 over the disk, radii that do not follow it
    // (Pearson's test over 40 bins, fixed seed, significance 0.001), or a profile that
    // the density does not follow: then the profile over the density, at the points
    // where drawn radii reach the surface, spreads. Empty when nothing is.
    std::string check_radius_density(const char* model)
    {
        // A mean free path of 1/500 of the radius: the sphere is flat to the profile.
        const SubsurfaceSphere sphere(model, bssrdf_test::bssrdf_params("0.8", "0.002"));
        sphere.shading_context().get_arena().clear();
        const void* data = sphere.evaluate_inputs();
        const SeparableBSSRDF& bssrdf = static_cast<const SeparableBSSRDF&>(sphere.bssrdf());
        const double r_max = max_radius(model, data);
        std::string failures;

        const double total = integrate_density(bssrdf, data, 0.0, r_max);
        if (std::abs(total - 1.0) > 0.01)
            failures += "the density integrates to " + std::to_string(total) + "; ";

        // Bins of equal width in sqrt(r), and one for radii past the disk.
        const std::size_t BinCount = 40;
        std::vector<double> expected(BinCount + 1), observed(BinCount + 1, 0.0);
        for (std::size_t i = 0; i < BinCount; ++i)
        {
            const double t0 = static_cast<double>(i) / BinCount, t1 = static_cast<double>(i + 1) / BinCount;
            expected[i] = integrate_density(bssrdf, data, r_max * t0 * t0, r_max * t1 * t1);
        }
        expected[BinCount] = std::max(1.0 - total, 0.0);

        Xoroshiro128plus rng;
        const std::size_t SampleCount = 20000;
        Population<double> ratios;
        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            const float r = bssrdf.sample_profile(data, 0, rand_float2(rng));
            const std::size_t bin =
                r < r_max ? std::min(static_cast<std::size_t>(std::sqrt(r / r_max) * BinCount), BinCount - 1) : BinCount;
            observed[bin] += 1.0;

            // The profile at the point of the sphere seen straight down from the radius.
            if (i < 2000 && r < r_max)
            {
                const double phi = TwoPi<double>() * rand_double2(rng);
                const ShadingRay ray(Vector3d(r * std::cos(phi), r * std::sin(phi), 5.0), Vector3d(0.0, 0.0, -1.0));
                ShadingPoint incoming;
                sphere.shading_context().get_intersector().trace(ray, incoming);
                const float distance = static_cast<float>(norm(incoming.get_point() - sphere.top().get_point()));

                DynamicSpectrum31f profile;
                const Vector3f up(0.0f, 0.0f, 1.0f);
                bssrdf.evaluate_profile(data, sphere.top(), up, incoming, up, profile);
                ratios.insert(profile[0] / bssrdf.evaluate_profile_pdf(data, distance));
            }
        }

        double statistic = 0.0;
        std::size_t dof = 0;
        double pooled_expected = 0.0, pooled_observed = 0.0;
        for (std::size_t i = 0; i <= BinCount; ++i)
        {
            pooled_expected += expected[i] * SampleCount;
            pooled_observed += observed[i];
            if (pooled_expected >= 5.0)
            {
                statistic += square(pooled_observed - pooled_expected) / pooled_expected;
                ++dof;
                pooled_expected = pooled_observed = 0.0;
            }
        }
        const double p_value = direction_test::regularized_gamma_q(0.5 * static_cast<double>(dof - 1), 0.5 * statistic);
        if (p_value < 1.0e-3)
            failures += "the radii do not follow the density (p-value " + std::to_string(p_value) + "); ";

        // Constant for a density that is the profile; the directional dipole's profile
        // also depends on the directions, which a radial density cannot follow.
        const double spread = ratios.get_dev() / ratios.get_mean();
        if (!(spread < 0.5))
            failures += "the profile over the density spreads by " + std::to_string(spread) + "; ";

        return failures;
    }

    TEST_CASE(RadiusDensity_OfEachSeparableModel_IntegratesToOneAndFollowsItsSamplesAndItsProfile)
    {
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        for (const char* model : SeparableModels)
        {
            const std::string failures = check_radius_density(model);
            EXPECT_EQ(std::string(), failures.empty() ? failures : std::string(model) + ": " + failures);
        }

        DynamicSpectrum31f::set_mode(previous_mode);
    }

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
        return estimate_test::estimate(values);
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

    TEST_CASE(Estimator_OfEachSeparableModel_SpreadsAsLittleAsWithADensityThatIsItsProfile)
    {
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        // A mean free path of 1/20 of the radius, at which the probes of the dipoles and
        // of the normalized diffusion reach the far side of the sphere. The Gaussian
        // model draws its radii from its very profile: the others' estimates spread as
        // little, within a factor of 2 in relative variance.
        double gaussian_variance;
        estimate_top("gaussian_bssrdf", "0.05", 10000, gaussian_variance);
        for (const char* model : SeparableModels)
        {
            double relative_variance;
            estimate_top(model, "0.05", 10000, relative_variance);
            EXPECT_EQ(
                std::string(),
                relative_variance < 2.0 * gaussian_variance
                    ? std::string()
                    : std::string(model) + ": relative variance " + std::to_string(relative_variance) +
                      " against " + std::to_string(gaussian_variance));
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

        const estimate_test::Estimate e = estimate_test::estimate(contributions);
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
