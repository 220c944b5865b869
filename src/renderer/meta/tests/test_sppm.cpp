/*
 * Checks stochastic progressive photon mapping from its parameters up to whole renders. The
 * parameter tests read values and log messages, the photon map tests build the search structure
 * from hand-made photons, and the engine tests render small scenes and compare them with path
 * tracing or look for messages in the captured log. The helpers in test_sppm supply the settings
 * and the lit sphere that the engine tests share. Comparisons with path tracing are statistical,
 * while the one between thread counts is exact.
 */
#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmparameters.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/knn.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace test_sppm {

using renderer::cornell_box_test::CornellBoxRender;

// Photon and camera paths of at most 8 bounces, like the path-traced reference. The
// permanent framebuffer averages the passes; an ephemeral one would show the last pass
// alone.
inline renderer::ParamArray sppm_params(const std::size_t passes, const char* dl_mode = "rt")
{
    // Each pass traces 10000 photons in two packets of 5000, and none from the environment. The
    // initial radius is a percentage, well above the default of 0.1, because so few photons would
    // leave a smaller disc nearly empty.
    return renderer::ParamArray()
        .insert("lighting_engine", "sppm")
        .insert("passes", passes)
        .insert("shading_result_framebuffer", "permanent")
        .insert_path("sppm.dl_mode", dl_mode)
        .insert_path("sppm.light_photons_per_pass", "10000")
        .insert_path("sppm.env_photons_per_pass", "0")
        .insert_path("sppm.photon_packet_size", "5000")
        .insert_path("sppm.initial_radius", "2.0")
        .insert_path("sppm.path_tracing_max_bounces", "8")
        .insert_path("sppm.photon_tracing_max_bounces", "8");
}

// The regions of the engine comparisons, the back wall's below the filter's spread of the
// light seen directly: a pixel there sees the light in a few per cent of its samples, too
// rarely for the passes of a test to average.
const std::vector<renderer::cornell_box_test::Region> Regions =
{
    { "left wall",  0.02, 0.25, 0.16, 0.70 },
    { "right wall", 0.84, 0.25, 0.98, 0.70 },
    { "back wall",  0.35, 0.25, 0.65, 0.40 },
    { "floor",      0.05, 0.88, 0.40, 0.98 },
    { "ceiling",    0.10, 0.02, 0.35, 0.08 }
};

inline renderer::ParamArray pt_params(const char* max_bounces)
{
    // With 0 bounces only direct light remains, and with 8 the paths match the limits of the
    // photon settings above. The separate diffuse limit is set to -1 so that it does not cut paths
    // short.
    return renderer::ParamArray()
        .insert_path("pt.max_bounces", max_bounces)
        .insert_path("pt.max_diffuse_bounces", "-1");
}

// Into a project of a 16 x 16 frame: a sphere of the BSDF given in front of the
// orthographic camera, lit by an emitting square of radiance 1 beside the camera's view,
// between the camera and the sphere, facing away from the camera. The BSDFs are a white
// glossy lobe "glossy" of roughness 0.6 and an even blend "blend" of a white Lambertian
// BSDF and a dim, broad glossy lobe, none with Fresnel weight.
inline void add_lit_sphere(renderer::mesh_project_test::MeshProject& project, const char* bsdf)
{
    using namespace renderer;

    const BSDFFactoryRegistrar registrar{foundation::SearchPaths()};
    // The four BSDFs are inserted whichever one is asked for; the material picks one by name.
    BSDFContainer& bsdfs = project.m_assembly.bsdfs();
    bsdfs.insert(
        registrar.lookup("glossy_brdf")->create(
            "glossy", ParamArray().insert("reflectance", "1.0").insert("roughness", "0.6").insert("fresnel_weight", "0.0")));
    bsdfs.insert(registrar.lookup("lambertian_brdf")->create("white", ParamArray().insert("reflectance", "1.0")));
    bsdfs.insert(
        registrar.lookup("glossy_brdf")->create(
            "dim_glossy", ParamArray().insert("reflectance", "0.1").insert("roughness", "1.0").insert("fresnel_weight", "0.0")));
    // The blend refers to its two parts by name, so these have to match the names inserted above.
    // Its nominal reflectance is 0.5 x 1.0 + 0.5 x 0.1 = 0.55.
    bsdfs.insert(
        registrar.lookup("bsdf_blend")->create(
            "blend", ParamArray().insert("bsdf0", "white").insert("bsdf1", "dim_glossy").insert("weight", "0.5")));

    project.m_assembly.materials().insert(GenericMaterialFactory().create("sphere_material", ParamArray().insert("bsdf", bsdf)));
    project.m_assembly.edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", "1.0")));
    project.m_assembly.materials().insert(GenericMaterialFactory().create("light_material", ParamArray().insert("edf", "edf")));
    project.add_sphere("sphere", 1.0, -4.0, "sphere_material");
    // The shift of 2.5 along x takes the square out of the camera's view. Its depth of -1 is
    // between the camera and the sphere at -4.
    project.add_square("light", -1.0, false, foundation::Vector2f(0.0f), "light_material", foundation::Vector3d(2.5, 0.0, 0.0));
}

}   // namespace test_sppm

TEST_SUITE(Renderer_Kernel_Lighting_SPPMParameters)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(EmptyBlock_GivesTheDefaults)
    {
        // The spectrum and sampling modes are supplied here as in the other parameter tests.
        // Everything else is left out, so the values below are the defaults.
        const SPPMParameters params(ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc"));
        EXPECT_EQ(SPPMParameters::Poly, params.m_photon_type);
        EXPECT_EQ(SPPMParameters::RayTraced, params.m_dl_mode);
        EXPECT_TRUE(params.m_enable_ibl);
        EXPECT_TRUE(params.m_enable_caustics);
        EXPECT_EQ(1000000u, params.m_light_photon_count);
        EXPECT_EQ(1000000u, params.m_env_photon_count);
        EXPECT_EQ(100000u, params.m_photon_packet_size);
        EXPECT_EQ(SPPMParameters::Unlimited, params.m_photon_tracing_max_bounces);
        EXPECT_EQ(SPPMParameters::Unlimited, params.m_path_tracing_max_bounces);
        EXPECT_EQ(6u, params.m_photon_tracing_rr_min_path_length);
        EXPECT_FALSE(params.m_has_max_ray_intensity);
        EXPECT_FEQ(0.1f, params.m_initial_radius_percents);
        EXPECT_FEQ(0.7f, params.m_alpha);
        EXPECT_EQ(100u, params.m_max_photons_per_estimate);
        // The default number of light samples is 1, as a message in the next test shows, yet this
        // field is 0: it is not simply one over the count.
        EXPECT_EQ(0.0f, params.m_rcp_dl_light_sample_count);
        EXPECT_FALSE(params.m_view_photons);
    }

    TEST_CASE(Values_AreReadOrRefused)
    {
        struct Row
        {
            const char*     m_name;
            const char*     m_value;
            const char*     m_message;      // empty when accepted
        };

        // Refused values are replaced by the default, which the message names. The last rows sit
        // on or inside the accepted range: zero light samples are allowed while -1 is not, and
        // alpha may be as high as 1 at least, but not 0.
        const Row rows[] =
        {
            { "photon_type",        "Mono",     "invalid value \"Mono\" for parameter \"photon_type\"; continuing using value \"poly\"." },
            { "dl_mode",            "direct",   "invalid value \"direct\" for parameter \"dl_mode\"; continuing using value \"rt\"." },
            { "initial_radius",     "0",        "invalid value \"0\" for parameter \"initial_radius\"; continuing using value \"0.1\"." },
            { "initial_radius",     "-1",       "invalid value \"-1\" for parameter \"initial_radius\"; continuing using value \"0.1\"." },
            { "photon_packet_size", "0",        "invalid value \"0\" for parameter \"photon_packet_size\"; continuing using value \"100000\"." },
            { "max_photons_per_estimate", "0",  "invalid value \"0\" for parameter \"max_photons_per_estimate\"; continuing using value \"100\"." },
            { "dl_light_samples",   "-1",       "invalid value \"-1\" for parameter \"dl_light_samples\"; continuing using value \"1\"." },
            { "alpha",              "0",        "invalid value \"0\" for parameter \"alpha\"; continuing using value \"0.7\"." },
            { "alpha",              "-1",       "invalid value \"-1\" for parameter \"alpha\"; continuing using value \"0.7\"." },
            { "path_tracing_max_ray_intensity", "-1", "invalid value \"-1\" for parameter \"path_tracing_max_ray_intensity\"; continuing using value \"0\"." },
            { "max_iterations",     "0",        "invalid value \"0\" for parameter \"max_iterations\"; continuing using value \"100\"." },
            { "initial_radius",     "0.5",      "" },
            { "dl_light_samples",   "0",        "" },
            { "alpha",              "1",        "" }
        };

        for (const Row& row : rows)
        {
            // Runs the callable and returns what it logged. The parameters exist only inside it,
            // so their values are checked there too.
            const std::string log =
                global_log_test::logged([&]()
                {
                    const SPPMParameters params(
                        ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc").insert(row.m_name, row.m_value));
                    // These conditions hold for accepted and refused rows alike: whatever was
                    // asked for, the engine must end up with a usable radius, packet size and
                    // iteration count.
                    EXPECT_TRUE(params.m_initial_radius_percents > 0.0f);
                    EXPECT_TRUE(params.m_photon_packet_size > 0);
                    EXPECT_TRUE(params.m_max_photons_per_estimate > 0);
                    EXPECT_TRUE(params.m_dl_light_sample_count >= 0.0f);
                    EXPECT_TRUE(params.m_alpha > 0.0f);
                    EXPECT_TRUE(params.m_max_iterations > 0);
                    EXPECT_TRUE(params.m_max_ray_intensity >= 0.0f);
                });

            // A refused row needs its exact message somewhere in the log, whereas an accepted one
            // must cause no warnings or errors at all.
            if (*row.m_message != '\0')
                EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
            else EXPECT_EQ(std::string(), global_log_test::problems(log));
        }
    }

    TEST_CASE(DirectLightingMode_IsReadFromDlModeOnly)
    {
        const ParamArray base = ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc");
        // The base is copied for each case because insert changes the array it is called on.
        EXPECT_EQ(SPPMParameters::Off, SPPMParameters(ParamArray(base).insert("dl_mode", "off")).m_dl_mode);
        EXPECT_EQ(SPPMParameters::SPPM, SPPMParameters(ParamArray(base).insert("dl_mode", "sppm")).m_dl_mode);

        // The metadata offers the key that is read.
        const Dictionary metadata = SPPMLightingEngineFactory::get_params_metadata();
        EXPECT_TRUE(metadata.dictionaries().exist("dl_mode"));
        // A second, similar key in the metadata would offer users a setting that has no effect.
        EXPECT_FALSE(metadata.dictionaries().exist("dl_type"));
        EXPECT_EQ(std::string("rt|sppm|off"), std::string(metadata.dictionaries().get("dl_mode").strings().get("values")));
    }

    TEST_CASE(Print_ListsLimitsAndCounts)
    {
        const std::string log =
            global_log_test::logged([]()
            {
                // Zero is used with different meanings: a Russian roulette start of 0 has to print
                // as unlimited, while a bounce limit of 0 is a real limit and prints as 0.
                SPPMParameters(
                    ParamArray()
                        .insert("spectrum_mode", "rgb")
                        .insert("sampling_mode", "qmc")
                        .insert("photon_tracing_rr_min_path_length", "0")
                        .insert("path_tracing_max_bounces", "0")
                        .insert("path_tracing_max_ray_intensity", "0.0")
                        .insert("dl_light_samples", "0.5")).print();
            });

        EXPECT_TRUE(log.find("  russian roulette start bounce unlimited") != std::string::npos);
        // The photon bounce limit is left at its default, so the log holds two lines with this
        // label, one unlimited and one 0.
        EXPECT_TRUE(log.find("  max bounces                   unlimited") != std::string::npos);
        EXPECT_TRUE(log.find("  max bounces                   0") != std::string::npos);
        // An intensity limit given as 0.0 is still a limit and is printed as a number.
        EXPECT_TRUE(log.find("  max ray intensity             0.0") != std::string::npos);
        EXPECT_TRUE(log.find("  initial radius                0.100%") != std::string::npos);
        EXPECT_TRUE(log.find("  dl light samples              0.5") != std::string::npos);
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_SPPMPhotonMap)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(Build_MovesPositionsAndKeepsRecords)
    {
        SPPMPhotonVector photons;
        SPPMPolyPhoton photon;
        photon.m_flux.set(1.0f);
        photons.push_back(Vector3f(1.0f, 2.0f, 3.0f), photon);

        const std::string log = global_log_test::logged([&]()
        {
            // Building takes the positions out of the photon vector, so the vector cannot be used
            // for a second map. The photon records stay behind, and code that looks photons up
            // still needs the vector.
            const SPPMPhotonMap map(photons);
            EXPECT_EQ(1u, map.m_points.size());
        });

        EXPECT_TRUE(log.find("building sppm photon map from 1 photon...") != std::string::npos);
        // The size counts positions, which is why it drops to 0 while the one poly record is still
        // there.
        EXPECT_EQ(0u, photons.size());
        EXPECT_EQ(1u, photons.m_poly_photons.size());

        const std::size_t memory = photons.get_memory_size();
        // Clearing must keep the allocated memory, so that the next pass can store its photons
        // without allocating again.
        photons.clear_keep_memory();
        EXPECT_EQ(memory, photons.get_memory_size());
    }

    TEST_CASE(Build_WithoutPhotons_WarnsAndStaysEmpty)
    {
        SPPMPhotonVector photons;
        const std::string log = global_log_test::logged([&]()
        {
            // Having no photons is a normal outcome, for instance in a scene whose light hits
            // nothing. The map has to be constructible and report itself as empty.
            const SPPMPhotonMap map(photons);
            EXPECT_TRUE(map.empty());
        });
        EXPECT_TRUE(log.find("cannot build sppm photon map because no photon were stored by the photon tracing pass.") != std::string::npos);
    }

    TEST_CASE(DegenerateDistribution_BuildsAndAnswers)
    {
        // Every photon at one point, and every photon on one line.
        for (int layout = 0; layout < 2; ++layout)
        {
            // Identical points cannot be separated by any splitting plane, so a build that insists
            // on splitting would not end or would recurse far too deeply. The large count makes
            // such a build fail visibly.
            SPPMPhotonVector photons;
            const std::size_t Count = 200000;
            photons.reserve_mono_photons(Count);
            for (std::size_t i = 0; i < Count; ++i)
            {
                SPPMMonoPhoton photon = {};
                photon.m_flux = 1.0f;
                // On the line, x runs from 0 to about 0.2, while y and z stay constant, so one
                // axis alone can be split.
                const float x = layout == 0 ? 0.5f : static_cast<float>(i) * 1.0e-6f;
                photons.push_back(Vector3f(x, 0.5f, 0.5f), photon);
            }

            // The returned text is ignored; the capture merely keeps the build's messages out of
            // the test output.
            global_log_test::logged([&]()
            {
                const SPPMPhotonMap map(photons);
                ASSERT_EQ(Count, map.m_points.size());

                knn::Answer<float> answer(100);
                knn::Query<float, 3> query(map, answer);
                // In the line layout the nearest photon is about 0.3 from the query point and the
                // farthest 0.5, so the search range of 1 covers the whole set. The answer is then
                // limited by its capacity of 100.
                query.run(Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
                EXPECT_EQ(100u, answer.size());
            });
        }
    }

    TEST_CASE(Append_MergesStores)
    {
        SPPMPhotonVector a, b;
        SPPMMonoPhoton photon = {};
        a.push_back(Vector3f(0.0f), photon);
        b.push_back(Vector3f(1.0f), photon);
        b.push_back(Vector3f(2.0f), photon);
        a.append(b);
        EXPECT_EQ(3u, a.size());
        // Positions and records have to grow together, because a photon's record is found by the
        // index of its position.
        EXPECT_EQ(3u, a.m_mono_photons.size());
        // Appending keeps the order: index 0 is the photon of a, and index 2 is the second one of
        // b.
        EXPECT_EQ(2.0f, a.m_positions[2].x);
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_SPPMLightingEngine)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_sppm;

    TEST_CASE(TwoPasses_ShrinkTheRadiusAndLogEachPass)
    {
        // The capture has to start before the render, since the messages are written while it
        // runs.
        global_log_test::CapturedGlobalLog log;
        const CornellBoxRender render(16, 1, "auto", nullptr, nullptr, sppm_params(2));
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

        const std::string text = log.text();
        const std::size_t first = text.find("(100.000% of initial radius).");
        // After the first pass the squared radius is multiplied by alpha, 0.7 by default, so the
        // radius becomes sqrt(0.7) = 0.83666 of the initial one.
        const std::size_t second = text.find("(83.666% of initial radius).");
        EXPECT_TRUE(first != std::string::npos);
        // The positions are compared as well, so the full radius must be reported before the
        // reduced one.
        EXPECT_TRUE(second != std::string::npos && second > first);
        EXPECT_TRUE(text.find("sppm lookup radius is ") != std::string::npos);
        EXPECT_TRUE(text.find("sppm pass 1 completed in ") != std::string::npos);
        EXPECT_TRUE(text.find("sppm pass 2 completed in ") != std::string::npos);
    }

    // Photons are traced in packets by several jobs; the map must not depend on which
    // job ends first.
    TEST_CASE(CornellBox_AtOneAndEightThreads_GivesTheSameBits)
    {
        ParamArray params = sppm_params(2);
        // Packets of 250 make 10000 / 250 = 40 jobs per pass instead of 2, enough for eight
        // threads to finish them in changing order.
        params.insert_path("sppm.photon_packet_size", "250");
        const CornellBoxRender one(16, 2, "1", nullptr, nullptr, params);
        const CornellBoxRender eight(16, 2, "8", nullptr, nullptr, params);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, one.m_result.m_status);
        // The comparison has no tolerance. Photons stored in another order could be summed in
        // another order, and floating-point sums would then differ in their last bits.
        EXPECT_EQ(one.m_pixels, eight.m_pixels);
    }

    TEST_CASE(CornellBox_AgreesWithPathTracingOnEveryWall_ForEachDirectLightingMode)
    {
        using cornell_box_test::Difference;
        using cornell_box_test::Region;
        using cornell_box_test::disagreements;
        using cornell_box_test::mean_difference;

        // SPPM is consistent but biased at a finite number of passes: the photon
        // density is averaged over a disc of the lookup radius, which blurs the light
        // near corners and shadows. After 32 passes every region and channel must agree
        // with path tracing within 4 standard errors of the pixel differences plus a
        // bias of 3% of the mean.
        const double Bias = 0.03;
        const std::size_t Size = 24;

        // The full reference allows 8 bounces like the photon settings. The second one stops at
        // direct light and serves to complete the render without direct lighting.
        const CornellBoxRender pt(Size, 64, "auto", nullptr, nullptr, pt_params("8"));
        const CornellBoxRender pt_direct(Size, 64, "auto", nullptr, nullptr, pt_params("0"));

        // The mean absolute difference over the regions and channels.
        const auto total_difference = [&](const CornellBoxRender& sppm, double& total)
        {
            double sum = 0.0;
            // The total is reset on each call, so one variable can be passed again. It sums the
            // path-traced means and therefore does not depend on the render being compared.
            total = 0.0;
            for (const Region& region : Regions)
            {
                for (std::size_t c = 0; c < 3; ++c)
                {
                    const Difference d = mean_difference(pt.m_pixels, sppm.m_pixels, Size, region, c);
                    // The absolute value is taken per region and channel, so that a region that is
                    // too bright cannot cancel one that is too dark.
                    sum += std::abs(d.m_mean);
                    total += d.m_reference;
                }
            }
            // The sum is not divided by the number of terms. The caller divides it by the total,
            // which covers the same terms, so the count cancels out.
            return sum;
        };

        double difference_at_32_passes = 0.0, total = 0.0;

        for (const char* dl_mode : { "rt", "sppm", "off" })
        {
            // This render is not const because its pixels are completed in place for the mode
            // without direct lighting.
            CornellBoxRender sppm(Size, 1, "auto", nullptr, nullptr, sppm_params(32, dl_mode));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, sppm.m_result.m_status);

            // Only ray-traced direct lighting is kept for the convergence check below, which
            // renders its 2 passes in that same mode.
            if (std::string(dl_mode) == "rt")
                difference_at_32_passes = total_difference(sppm, total);

            // Without direct lighting, the photons carry the indirect light alone.
            if (std::string(dl_mode) == "off")
            {
                // Light adds up linearly, so the direct-only reference can be added pixel by
                // pixel. This has to come before the comparison with the full reference.
                for (std::size_t i = 0; i < sppm.m_pixels.size(); ++i)
                {
                    for (std::size_t c = 0; c < 3; ++c)
                        sppm.m_pixels[i][c] += pt_direct.m_pixels[i][c];
                }
            }

            // The predicate accepts each region, so no wall is exempt in any mode.
            const std::string failures = disagreements(pt, sppm, Regions, Bias, [](const Region&) { return true; });
            EXPECT_EQ(std::string(), failures.empty() ? failures : "dl_mode " + std::string(dl_mode) + ": " + failures);
        }

        // The difference shrinks as passes grow: relative to the reference's mean, it is
        // below 3% at 32 passes (ray-traced direct lighting) and larger at 2.
        const CornellBoxRender few(Size, 1, "auto", nullptr, nullptr, sppm_params(2));
        // The bound comes first: the difference at 32 passes has to be smaller than the one at 2.
        // The call writes the total again, but with the same reference sum as before.
        EXPECT_LT(total_difference(few, total), difference_at_32_passes);
        // Reads as a ratio below 0.03. With a reference sum of 6, for example, the summed
        // differences would have to stay below 0.18.
        EXPECT_LT(0.03, difference_at_32_passes / total);
    }

    // Direct light reaches a glossy vertex through the camera path that goes on from
    // it, which adds the emission it finds unweighted: light sampling there would count
    // it twice. That path goes on by the glossy part alone: the diffuse part is the
    // vertex's own (direct lighting and photons).
    TEST_CASE(SphereUnderAnAreaLight_AgreesWithPathTracing)
    {
        // The same 256 samples per pixel go to both engines, so that their noise is of a similar
        // order.
        const ParamArray samples = ParamArray().insert_path("uniform_pixel_renderer.samples", "256");
        std::string failures;

        for (const char* bsdf : { "glossy", "blend" })
        {
            mesh_project_test::MeshProject pt_project(16, 16);
            add_lit_sphere(pt_project, bsdf);
            const rendering_test::Render pt = rendering_test::render(*pt_project.m_project, samples);

            // Each engine renders a project of its own, built the same way, so nothing from the
            // first render carries over into the second.
            mesh_project_test::MeshProject sppm_project(16, 16);
            add_lit_sphere(sppm_project, bsdf);
            ParamArray params = sppm_params(1);
            // The sample count is merged on top of the photon settings; without it the two renders
            // would not sample pixels alike.
            params.merge(samples);
            const rendering_test::Render sppm = rendering_test::render(*sppm_project.m_project, params);

            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, pt.m_result.m_status);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, sppm.m_result.m_status);

            // The region covers the whole frame, and one channel is enough because the
            // reflectances and the radiance here are gray.
            const cornell_box_test::Difference d =
                cornell_box_test::mean_difference(
                    pt.m_pixels, sppm.m_pixels, 16, cornell_box_test::Region{ "frame", 0.0, 0.0, 1.0, 1.0 }, 0);

            // The sphere reflects the light; the renders agree within 4 standard errors.
            EXPECT_TRUE(d.m_reference > 0.01);
            // Written as a negated comparison so that a NaN, for which each comparison is false,
            // counts as a failure.
            if (!(std::abs(d.m_mean) <= 4.0 * d.m_standard_error))
            {
                // Failures are gathered rather than asserted one by one, so one run reports both
                // BSDFs.
                failures +=
                    std::string(bsdf) + " differs by " + std::to_string(d.m_mean) + " (se " + std::to_string(d.m_standard_error) +
                    ", mean " + std::to_string(d.m_reference) + "); ";
            }
        }

        EXPECT_EQ(std::string(), failures);
    }

    TEST_CASE(InitialRadiusZero_IsRefusedAndTheRenderGoesOn)
    {
        global_log_test::CapturedGlobalLog log;
        // The later insertion replaces the radius of 2.0 set by the helper. After the refusal the
        // default of 0.1 applies, not the helper's value.
        const CornellBoxRender render(8, 1, "auto", nullptr, nullptr, sppm_params(1).insert_path("sppm.initial_radius", "0"));
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        EXPECT_TRUE(log.contains("invalid value \"0\" for parameter \"initial_radius\"; continuing using value \"0.1\"."));
        // The first pass still runs at its full initial radius, which shows that the fallback
        // value reached the engine.
        EXPECT_TRUE(log.contains("(100.000% of initial radius)."));
    }

    TEST_CASE(ProgressiveFrameRenderer_IsRefused)
    {
        global_log_test::CapturedGlobalLog log;
        const CornellBoxRender render(
            8, 1, "1", nullptr, nullptr,
            sppm_params(1).insert("frame_renderer", "progressive").insert("sample_generator", "generic"));
        // The status alone would also fit some other failure, so the message is checked too, to
        // tie the refusal to this combination of frame renderer and engine.
        EXPECT_FALSE(render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded);
        EXPECT_TRUE(log.contains("cannot use the progressive frame renderer together with the sppm lighting engine."));
    }
}
