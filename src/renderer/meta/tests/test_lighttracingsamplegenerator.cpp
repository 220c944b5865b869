#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/directionallight.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostring.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace test_lighttracingsamplegenerator
{
    using namespace foundation;
    using namespace renderer;
    using cornell_box_test::CornellBoxRender;

    const std::size_t Size = 32;

    // Unlimited bounces on both sides, so that the two estimate the same image.
    ParamArray pt_params()
    {
        return
            ParamArray()
                .insert_path("pt.max_bounces", "-1")
                .insert_path("pt.max_diffuse_bounces", "-1");
    }

    ParamArray light_tracing_params()
    {
        return ParamArray().insert("sample_generator", "lighttracing");
    }

    // The frame of the render, with a noise seed and, when given, a crop window.
    std::function<void(Project&)> set_frame(const std::size_t seed, const char* crop_window = nullptr)
    {
        return [=](Project& project)
        {
            ParamArray params;
            params.insert("camera", "camera").insert("noise_seed", seed);
            if (crop_window != nullptr)
                params.insert("crop_window", crop_window);

            const std::string resolution = to_string(Size) + " " + to_string(Size);
            project.set_frame(rendering_test::create_frame(resolution.c_str(), "8 8", params));
        };
    }

    struct Region
    {
        const char* m_name;
        double      m_x0, m_y0, m_x1, m_y1;
    };

    const Region Walls[] =
    {
        { "left wall",  0.04, 0.30, 0.14, 0.60 },
        { "right wall", 0.86, 0.30, 0.96, 0.60 },
        { "back wall",  0.30, 0.25, 0.70, 0.55 },
        { "floor",      0.10, 0.90, 0.90, 0.97 },
        { "ceiling",    0.10, 0.03, 0.30, 0.08 }
    };

    // The mean colour of a region over independent renders (one per noise seed), and
    // the standard error of that mean. Renders take one thread, so that the outcome of
    // a test is the same at every run.
    struct Estimate
    {
        Color3f m_mean;
        Color3f m_standard_error;
    };

    Estimate estimate(const std::vector<CornellBoxRender>& renders, const Region& region)
    {
        const float n = static_cast<float>(renders.size());

        Color3f sum(0.0f), sum_of_squares(0.0f);
        for (const CornellBoxRender& render : renders)
        {
            const Color3f m = render.mean(region.m_x0, region.m_y0, region.m_x1, region.m_y1);
            sum += m;
            sum_of_squares += m * m;
        }

        Estimate result;
        result.m_mean = sum / n;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const float variance = (sum_of_squares[i] - n * result.m_mean[i] * result.m_mean[i]) / (n - 1.0f);
            result.m_standard_error[i] = std::sqrt(std::max(variance, 0.0f) / n);
        }

        return result;
    }

    std::vector<CornellBoxRender> render(
        const std::size_t           render_count,
        const std::size_t           samples,
        const ParamArray&           params,
        const CornellBoxRender::Mode mode,
        const char*                 crop_window = nullptr)
    {
        std::vector<CornellBoxRender> renders;
        for (std::size_t seed = 0; seed < render_count; ++seed)
            renders.emplace_back(Size, samples, "1", set_frame(seed, crop_window), nullptr, params, mode);
        return renders;
    }

    // A square of white glass (side 2, index 1.5) 100 units in front of a pinhole camera
    // whose view it fills, facing it, lit along the camera's axis by a directional light
    // of irradiance 1, in a black world. The camera sees the glint that the glass
    // reflects about the square's centre, about 97 times the irradiance on average over
    // the image when smooth (alpha 0.001). Light tracing joins a light direction to a
    // camera direction through the narrow lobe; here both are single directions, so
    // that most connections land in the lobe. Light from a spread of directions (an
    // area light, an environment, a wall) lands in such a lobe once in about 10^5
    // connections, which no test can wait for.
    const std::size_t GlintSize = 16;
    const double GlintDistance = 100.0;
    const double GlintIor = 1.5;

    auto_release_ptr<Project> glass_glint(const std::size_t seed, const char* roughness)
    {
        mesh_project_test::MeshProject mesh_project(GlintSize, GlintSize, "0.02 0.02");
        auto_release_ptr<Project> project = std::move(mesh_project.m_project);

        const std::string resolution = to_string(GlintSize) + " " + to_string(GlintSize);
        project->set_frame(
            rendering_test::create_frame(
                resolution.c_str(), "8 8", ParamArray().insert("camera", "camera").insert("noise_seed", seed)));

        Assembly& assembly = mesh_project.m_assembly;
        assembly.bsdfs().insert(
            GlassBSDFFactory().create(
                "glass",
                ParamArray()
                    .insert("surface_transmittance", "1.0")
                    .insert("roughness", roughness)
                    .insert("ior", GlintIor)
                    .insert("volume_parameterization", "transmittance")));
        assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "glass")));
        assembly.lights().insert(DirectionalLightFactory().create("light", ParamArray().insert("irradiance", "1.0")));
        mesh_project.add_square("tile", -100.0, true, Vector2f(0.0f), "material");

        return project;
    }

    // The mean over the image of the glint's red channel, over renders of independent
    // noise seeds, and the standard error of that mean. Pixels are unpremultiplied: the
    // pixel filter leaves those of the border partly transparent.
    struct GlintEstimate
    {
        double      m_mean;
        double      m_standard_error;
        std::string m_problems;
    };

    GlintEstimate render_glint(const ParamArray& params, const char* roughness, const std::size_t render_count)
    {
        GlintEstimate result{ 0.0, 0.0, std::string() };
        double sum_of_squares = 0.0;

        for (std::size_t seed = 0; seed < render_count; ++seed)
        {
            auto_release_ptr<Project> project = glass_glint(seed, roughness);
            const rendering_test::Render render = rendering_test::render(*project, params);
            if (render.m_result.m_status != MasterRenderer::RenderingResult::Succeeded)
                result.m_problems += "a render failed; ";
            result.m_problems += render.m_problems;

            double mean = 0.0;
            for (const Color4f& pixel : render.m_pixels)
                mean += pixel[3] > 0.0f ? pixel[0] / pixel[3] : 0.0f;
            mean /= static_cast<double>(render.m_pixels.size());

            result.m_mean += mean;
            sum_of_squares += mean * mean;
        }

        const double n = static_cast<double>(render_count);
        result.m_mean /= n;
        result.m_standard_error = std::sqrt(std::max(sum_of_squares / n - result.m_mean * result.m_mean, 0.0) / (n - 1.0));

        return result;
    }

    // The glint's mean over the image from the glass's formulas, for a GGX lobe of that
    // alpha: the radiance that the square reflects toward the camera, the Fresnel term
    // times D times the height-correlated G over 4 cos(theta_o) (the light comes along
    // the normal), over a grid of 2000 x 2000 points of the square, in double precision.
    double glint_integral(const double alpha)
    {
        const auto fresnel = [](const double eta, const double c)
        {
            const double k = 1.0 - eta * eta * (1.0 - c * c);
            const double t = std::sqrt(k);
            return 0.5 * (square((c - eta * t) / (c + eta * t)) + square((t - eta * c) / (t + eta * c)));
        };

        const auto lambda = [alpha](const double cos_theta)
        {
            const double tan2 = (1.0 - cos_theta * cos_theta) / (cos_theta * cos_theta);
            return (std::sqrt(1.0 + alpha * alpha * tan2) - 1.0) * 0.5;
        };

        const std::size_t n = 2000;
        double sum = 0.0;

        for (std::size_t j = 0; j < n; ++j)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                // The direction toward the camera and the half vector, the normal along z.
                const Vector3d p(-1.0 + (i + 0.5) * 2.0 / n, -1.0 + (j + 0.5) * 2.0 / n, -GlintDistance);
                const Vector3d wo = normalize(-p);
                const Vector3d h = normalize(wo + Vector3d(0.0, 0.0, 1.0));

                const double tan2 = (h.x * h.x + h.y * h.y) / (h.z * h.z);
                const double d = 1.0 / (Pi<double>() * alpha * alpha * std::pow(h.z, 4.0) * square(1.0 + tan2 / (alpha * alpha)));
                const double g = 1.0 / (1.0 + lambda(wo.z));

                sum += fresnel(1.0 / GlintIor, dot(wo, h)) * d * g / (4.0 * wo.z);
            }
        }

        return sum / static_cast<double>(n * n);
    }

    // A pinhole camera looking down -z at a point-like light 5 units in front of it,
    // slightly off its axis, in a world whose only object is a square behind the
    // camera; the light's transform turns it as given.
    const std::size_t LightViewSize = 16;

    std::vector<Color4f> render_light_in_view(
        const char*                 model,
        const ParamArray&           light_params,
        const Matrix4d&             rotation,
        const char*                 spectrum_mode,
        std::string&                problems)
    {
        mesh_project_test::MeshProject mesh_project(LightViewSize, LightViewSize, "1 1");
        mesh_project.m_assembly.bsdfs().insert(LambertianBRDFFactory().create("white", ParamArray().insert("reflectance", "1.0")));
        mesh_project.m_assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "white")));
        mesh_project.add_square("wall", 5.0, false, Vector2f(0.0f), "material");

        auto_release_ptr<Light> light = LightFactoryRegistrar(SearchPaths()).lookup(model)->create("light", light_params);
        light->set_transform(Transformd(Matrix4d::make_translation(Vector3d(0.1, 0.05, -5.0)) * rotation));
        mesh_project.m_assembly.lights().insert(light);

        ParamArray params = light_tracing_params();
        params
            .insert("spectrum_mode", spectrum_mode)
            .insert("frame_renderer", "progressive")
            .insert_path("progressive_frame_renderer.max_average_spp", "4");

        const rendering_test::Render render = rendering_test::render(*mesh_project.m_project, params);
        if (render.m_result.m_status != MasterRenderer::RenderingResult::Succeeded)
            problems += "a render failed; ";
        problems += render.m_problems;

        return render.m_pixels;
    }

    // Whether the two estimates agree within 4 standard errors of their difference.
    bool agree(const Estimate& a, const Estimate& b)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            const float se = std::sqrt(a.m_standard_error[i] * a.m_standard_error[i] + b.m_standard_error[i] * b.m_standard_error[i]);
            if (!(std::abs(a.m_mean[i] - b.m_mean[i]) <= 4.0f * se))
                return false;
        }

        return true;
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_LightTracing_LightTracingSampleGenerator)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_lighttracingsamplegenerator;

    TEST_CASE(Render_CornellBox_AgreesWithPathTracingOnEveryWall)
    {
        const std::vector<CornellBoxRender> pt = render(12, 8, pt_params(), CornellBoxRender::Tiled);
        const std::vector<CornellBoxRender> lt = render(12, 8, light_tracing_params(), CornellBoxRender::Progressive);

        for (const CornellBoxRender& r : lt)
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);

        for (const Region& wall : Walls)
        {
            const Estimate a = estimate(pt, wall);
            const Estimate b = estimate(lt, wall);

            // Not vacuous: the walls are lit and the estimates are tight.
            EXPECT_TRUE(b.m_mean[0] > 0.0f && b.m_standard_error[0] < 0.1f * b.m_mean[0]);
            EXPECT_TRUE(agree(a, b));
        }
    }

    TEST_CASE(Render_CornellBoxWithoutEmitter_EndsWithABlackImage)
    {
        const CornellBoxRender render(
            Size,
            4,
            "4",
            [](Project& project)
            {
                Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");
                assembly.materials().get_by_name("light_material")->get_parameters().strings().remove("edf");
            },
            nullptr,
            light_tracing_params(),
            CornellBoxRender::Progressive);

        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        EXPECT_EQ(std::vector<Color4f>(Size * Size, Color4f(0.0f, 0.0f, 0.0f, 1.0f)), render.m_pixels);
    }

    TEST_CASE(PrintSettings_GivenUnlimitedCountsAndAnInvalidBounceLimit_PrintsUnlimited)
    {
        // -2 would wrap around to a huge count: it is refused for the default, -1.
        const ParamArray params =
            ParamArray(light_tracing_params())
                .insert_path("lighttracing_sample_generator.max_bounces", "-2")
                .insert_path("lighttracing_sample_generator.rr_min_path_length", "0")
                .insert_path("lighttracing_sample_generator.enable_caustics", "false");

        const CornellBoxRender render(8, 1, "1", nullptr, nullptr, params, CornellBoxRender::Progressive);

        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

        const char* expected[] =
        {
            "invalid value \"-2\" for parameter \"max_bounces\"; continuing using value \"-1\".",
            "light tracing settings:",
            "  ibl                           on",
            "  caustics                      off",
            "  max bounces                   unlimited",
            "  russian roulette start bounce unlimited"
        };

        for (const char* message : expected)
            EXPECT_TRUE(render.m_log.find(message) != std::string::npos);
    }

    TEST_CASE(Render_GivenCropWindow_WritesOnlyTheWindowWithTheUncroppedMean)
    {
        // The floor's left half, with the lower left corner of the left wall.
        const char* CropWindow = "2 20 15 30";

        const std::vector<CornellBoxRender> full = render(4, 16, light_tracing_params(), CornellBoxRender::Progressive);
        const std::vector<CornellBoxRender> cropped = render(4, 64, light_tracing_params(), CornellBoxRender::Progressive, CropWindow);

        for (const CornellBoxRender& r : cropped)
        {
            for (std::size_t y = 0; y < Size; ++y)
            {
                for (std::size_t x = 0; x < Size; ++x)
                {
                    const bool inside = x >= 2 && x <= 15 && y >= 20 && y <= 30;
                    const Color4f& p = r.m_pixels[y * Size + x];
                    if (inside)
                        EXPECT_TRUE(p[0] > 0.0f && p[3] == 1.0f);
                    else EXPECT_EQ(Color4f(0.0f), p);
                }
            }
        }

        // Light paths are normalised by their count, whatever the window.
        const Region window = { "window", 2.0 / Size, 20.0 / Size, 16.0 / Size, 31.0 / Size };
        EXPECT_TRUE(agree(estimate(full, window), estimate(cropped, window)));
    }

    TEST_CASE(Render_GivenPointLikeLightsInView_ShowsTheIntensityEachSendsTowardTheCamera)
    {
        // The camera sees a point light as one pixel, of its intensity over the squared
        // distance and the pixel's solid angle; a spot light aimed at the camera looks
        // the same, one aimed away is not seen at all, whatever it sends along its paths.
        const Matrix4d toward_camera = Matrix4d::make_rotation_y(Pi<double>());
        const ParamArray spot = ParamArray().insert("intensity", "1.0").insert("inner_angle", "20").insert("outer_angle", "30");

        for (const char* spectrum_mode : { "rgb", "spectral" })
        {
            std::string problems;
            const std::vector<Color4f> point =
                render_light_in_view("point_light", ParamArray().insert("intensity", "1.0"), Matrix4d::identity(), spectrum_mode, problems);
            const std::vector<Color4f> spot_toward = render_light_in_view("spot_light", spot, toward_camera, spectrum_mode, problems);
            const std::vector<Color4f> spot_away = render_light_in_view("spot_light", spot, Matrix4d::identity(), spectrum_mode, problems);
            const std::vector<Color4f> max_spot_away =
                render_light_in_view(
                    "max_spot_light",
                    ParamArray(spot).insert("decay_start", "10"),
                    Matrix4d::identity(),
                    spectrum_mode,
                    problems);

            EXPECT_EQ(std::string(), problems);

            // The light's pixel: (0.5 + 0.1 / 5) x 16 = 8.32 across, (0.5 - 0.05 / 5) x 16 = 7.84 down.
            // Its solid angle is the pixel's area on the film of focal length 1 times the
            // cube of the cosine at the camera, to 0.1% at its size.
            const std::size_t light_pixel = 7 * LightViewSize + 8;
            const double squared_distance = 0.1 * 0.1 + 0.05 * 0.05 + 5.0 * 5.0;
            const double cos_at_camera = 5.0 / std::sqrt(squared_distance);
            const double solid_angle = std::pow(cos_at_camera, 3.0) / square(static_cast<double>(LightViewSize));
            const float seen = static_cast<float>(1.0 / (squared_distance * solid_angle));
            const Color4f black(0.0f, 0.0f, 0.0f, 1.0f);

            for (std::size_t i = 0; i < point.size(); ++i)
            {
                if (i == light_pixel)
                {
                    // In spectral mode, the readout of a flat spectrum of 1, within 0.3%.
                    for (std::size_t c = 0; c < 3; ++c)
                        EXPECT_FEQ_EPS(seen, point[i][c], 5.0e-3f);
                    EXPECT_FEQ_EPS(point[i], spot_toward[i], 1.0e-3f);
                }
                else
                {
                    EXPECT_EQ(black, point[i]);
                    EXPECT_EQ(black, spot_toward[i]);
                }

                EXPECT_EQ(black, spot_away[i]);
                EXPECT_EQ(black, max_spot_away[i]);
            }
        }
    }

    TEST_CASE(Render_GlassGlint_AgreesWithPathTracingAndWithTheIntegralOfTheLobe)
    {
        // The smooth glass (roughness 0, alpha 0.001) and a rough one (roughness 0.05,
        // alpha 0.0025). Their lobes are narrowest about the normal, where a float
        // normal's cosine keeps few digits: evaluated from it, the smooth one's D reads
        // 10% high over the image, the rough one's 1.7%. Each light-traced render of the
        // smooth one warns that what lies behind it is next to never seen.
        const struct { const char* m_roughness; double m_alpha; bool m_warns; } rows[] =
        {
            { "0.0", 0.001, true },
            { "0.05", 0.0025, false }
        };
        const std::size_t RenderCount = 8;

        for (const auto& row : rows)
        {
            const double integral = glint_integral(row.m_alpha);

            for (const char* spectrum_mode : { "rgb", "spectral" })
            {
                ParamArray pt_params;
                pt_params
                    .insert("spectrum_mode", spectrum_mode)
                    .insert_path("uniform_pixel_renderer.samples", "64")
                    .insert_path("pt.max_bounces", "-1");

                ParamArray lt_params = light_tracing_params();
                lt_params
                    .insert("spectrum_mode", spectrum_mode)
                    .insert("frame_renderer", "progressive")
                    .insert_path("progressive_frame_renderer.max_average_spp", "256");

                const GlintEstimate pt = render_glint(pt_params, row.m_roughness, RenderCount);
                const GlintEstimate lt = render_glint(lt_params, row.m_roughness, RenderCount);

                std::string warnings;
                for (std::size_t i = 0; row.m_warns && i < RenderCount; ++i)
                {
                    warnings +=
                        "warning: material \"/scene/assembly/material\" is a smooth or near-smooth interface, through "
                        "which light paths next to never reach the camera: light tracing shows what is seen only through "
                        "it black, or as rare bright pixels.\n";
                }

                EXPECT_EQ(std::string(), pt.m_problems);
                EXPECT_EQ(warnings, lt.m_problems);

                // Not vacuous: the glint is seen. A smooth glass without a density would
                // leave both images black, since neither a light sample nor a path meets a
                // directional light through a Dirac lobe.
                EXPECT_GT(50.0, pt.m_mean);

                const double se = std::sqrt(pt.m_standard_error * pt.m_standard_error + lt.m_standard_error * lt.m_standard_error);
                EXPECT_LT(4.0 * se, std::abs(pt.m_mean - lt.m_mean));

                // Within 4 standard errors and 0.5% for the pixel filter, whose weights
                // near the border make the image's mean differ slightly from the square's.
                const double expected =
                    integral * (std::string(spectrum_mode) == "spectral" ? rendering_test::flat_spectrum_readout()[0] : 1.0f);
                EXPECT_LT(4.0 * pt.m_standard_error + 5.0e-3 * expected, std::abs(pt.m_mean - expected));
                EXPECT_LT(4.0 * lt.m_standard_error + 5.0e-3 * expected, std::abs(lt.m_mean - expected));
            }
        }
    }
}
