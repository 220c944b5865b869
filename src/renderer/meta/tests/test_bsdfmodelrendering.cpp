#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/oslmaterial.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

TEST_SUITE(Renderer_Kernel_Rendering_BSDFModels)
{
    using namespace foundation;
    using namespace renderer;

    // A BSDF "bsdf" of a model with its parameters.
    struct Model
    {
        const char* m_model;
        ParamArray  m_params;
    };

    const std::vector<Model>& models()
    {
        static const std::vector<Model> models =
        {
            { "lambertian_brdf", ParamArray().insert("reflectance", "0.8") },
            { "orennayar_brdf", ParamArray().insert("reflectance", "0.8").insert("roughness", "0.5") },
            { "sheen_brdf", ParamArray().insert("reflectance", "0.8") },
            { "glossy_brdf", ParamArray().insert("reflectance", "0.8").insert("roughness", "0.3").insert("anisotropy", "0.5") },
            { "metal_brdf", ParamArray().insert("normal_reflectance", "0.92").insert("edge_tint", "0.98").insert("roughness", "0.3") },
            { "plastic_brdf", ParamArray().insert("diffuse_reflectance", "0.5").insert("specular_reflectance", "1.0").insert("roughness", "0.3") },
            { "blinn_brdf", ParamArray().insert("exponent", "20").insert("ior", "1.5") },
            {
                "ashikhmin_brdf",
                ParamArray()
                    .insert("diffuse_reflectance", "0.5").insert("glossy_reflectance", "0.5")
                    .insert("shininess_u", "100").insert("shininess_v", "10")
            },
            { "kelemen_brdf", ParamArray().insert("matte_reflectance", "0.5").insert("specular_reflectance", "0.5").insert("roughness", "0.3") },
            {
                "disney_brdf",
                ParamArray()
                    .insert("base_color", "0.5").insert("roughness", "0.4").insert("metallic", "0.3")
                    .insert("sheen", "0.5").insert("clearcoat", "0.5")
            },
            { "specular_brdf", ParamArray().insert("reflectance", "1.0") },
            { "specular_btdf", ParamArray().insert("reflectance", "1.0").insert("transmittance", "1.0").insert("ior", "1.5") },
            { "glass_bsdf", ParamArray().insert("surface_transmittance", "1.0").insert("roughness", "0.2").insert("ior", "1.5") },
            { "glass_bsdf", ParamArray().insert("surface_transmittance", "1.0").insert("roughness", "0.0").insert("ior", "1.5") },
            { "diffuse_btdf", ParamArray().insert("transmittance", "0.8") },
            { "bsdf_blend", ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", "glossy").insert("weight", "0.25") },
            { "bsdf_mix", ParamArray().insert("bsdf0", "diffuse").insert("weight0", "1").insert("bsdf1", "glossy").insert("weight1", "3") }
        };

        return models;
    }

    // A sphere of radius 0.25 at the origin, seen by the default project's camera,
    // under a constant environment of radiance 1, with the material "material" given.
    // The blend and the mix find their components "diffuse" and "glossy".
    auto_release_ptr<Project> sphere_project(auto_release_ptr<Material> material)
    {
        auto_release_ptr<Project> project(DefaultProjectFactory::create());
        project->set_frame(rendering_test::create_frame("32 18", "8 8", ParamArray().insert("camera", "camera")));

        Scene& scene = *project->get_scene();
        scene_test::set_edf_environment(scene, "constant_environment_edf", ParamArray().insert("radiance", "1.0"));

        Assembly& assembly = *scene.assemblies().get_by_name("assembly");
        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));
        assembly.materials().insert(material);

        const BSDFFactoryRegistrar registrar{SearchPaths()};
        assembly.bsdfs().insert(registrar.lookup("lambertian_brdf")->create("diffuse", ParamArray().insert("reflectance", "0.5")));
        assembly.bsdfs().insert(
            registrar.lookup("glossy_brdf")->create("glossy", ParamArray().insert("reflectance", "0.9").insert("roughness", "0.4")));

        auto_release_ptr<MeshObject> sphere =
            create_primitive_mesh(
                "sphere",
                ParamArray().insert("primitive", "sphere").insert("radius", "0.25").insert("resolution_u", "16").insert("resolution_v", "8"));
        assembly.objects().insert(auto_release_ptr<Object>(sphere.release()));
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "sphere_inst", "sphere",
                StringDictionary().insert("default", "material"),
                StringDictionary().insert("default", "material")));

        return project;
    }

    // The pixels of the project path traced with 8 bounces on two threads with that
    // many samples per pixel and the further settings given, row by row; none when the
    // render fails.
    std::vector<Color4f> render(Project& project, const char* samples, const ParamArray& params = ParamArray())
    {
        const rendering_test::Render render =
            rendering_test::render(
                project,
                ParamArray()
                    .insert("rendering_threads", "2")
                    .insert_path("uniform_pixel_renderer.samples", samples)
                    .insert_path("pt.max_bounces", "8")
                    .merge(params));

        return render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded ? render.m_pixels : std::vector<Color4f>();
    }

    // What is wrong with the pixels of the project path traced with 4 samples per
    // pixel: a failed render, pixels that are NaN, infinite or negative, or an
    // environment that does not show.
    std::string check_render(Project& project)
    {
        const std::vector<Color4f> pixels = render(project, "4");
        if (pixels.empty())
            return "the render failed";

        std::size_t invalid = 0;
        for (const Color4f& p : pixels)
        {
            for (std::size_t i = 0; i < 4; ++i)
            {
                if (!std::isfinite(p[i]) || p[i] < 0.0f)
                {
                    ++invalid;
                    break;
                }
            }
        }

        if (invalid > 0)
            return std::to_string(invalid) + " pixels are NaN, infinite or negative";

        if (!(pixels.front()[0] > 0.5f))
            return "the environment does not show";

        return std::string();
    }

    // The sphere of a generic material over a BSDF "bsdf" of the model. Beside the
    // components of sphere_project, composites find a white Lambertian BSDF "white", a
    // white mirror "mirror" and a white, energy-compensated metal "metal".
    auto_release_ptr<Project> bsdf_sphere_project(const Model& model)
    {
        auto_release_ptr<Project> project =
            sphere_project(
                GenericMaterialFactory().create(
                    "material", ParamArray().insert("surface_shader", "physical_shader").insert("bsdf", "bsdf")));

        const BSDFFactoryRegistrar registrar{SearchPaths()};
        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
        assembly.bsdfs().insert(registrar.lookup(model.m_model)->create("bsdf", model.m_params));
        assembly.bsdfs().insert(registrar.lookup("lambertian_brdf")->create("white", ParamArray().insert("reflectance", "1.0")));
        assembly.bsdfs().insert(registrar.lookup("specular_brdf")->create("mirror", ParamArray().insert("reflectance", "1.0")));
        assembly.bsdfs().insert(
            registrar.lookup("metal_brdf")->create(
                "metal",
                ParamArray()
                    .insert("normal_reflectance", "1.0").insert("edge_tint", "1.0")
                    .insert("roughness", "0.1").insert("energy_compensation", "1.0")));

        return project;
    }

    TEST_CASE(Render_GivenASphereOfEachModelUnderAConstantEnvironment_GivesNoNaNInfiniteOrNegativePixel)
    {
        for (const Model& model : models())
        {
            auto_release_ptr<Project> project = bsdf_sphere_project(model);
            const std::string failure = check_render(*project);
            EXPECT_EQ(std::string(), failure.empty() ? failure : std::string(model.m_model) + ": " + failure);
        }
    }

    // The sphere of a Disney material of a base layer and a half-masked metallic coat.
    auto_release_ptr<Project> layered_disney_sphere_project()
    {
        auto_release_ptr<Material> material =
            DisneyMaterialFactory().create("material", ParamArray().insert("surface_shader", "physical_shader"));

        Dictionary base = DisneyMaterialLayer::get_default_values();
        base.insert("layer_number", "0").insert("base_color", "[0.9, 0.5, 0.2]").insert("roughness", "0.3");
        Dictionary coat = DisneyMaterialLayer::get_default_values();
        coat.insert("layer_number", "1").insert("mask", "0.5").insert("metallic", "1").insert("clearcoat", "1").insert("anisotropic", "0.5");

        static_cast<DisneyMaterial*>(material.get())->add_layer(base);
        static_cast<DisneyMaterial*>(material.get())->add_layer(coat);

        return sphere_project(material);
    }

    TEST_CASE(Render_GivenASphereOfALayeredDisneyMaterialUnderAConstantEnvironment_GivesNoNaNInfiniteOrNegativePixel)
    {
        auto_release_ptr<Project> project = layered_disney_sphere_project();
        EXPECT_EQ(std::string(), check_render(*project));
    }

    // The mean of the pixels of a square that fills the view of an orthographic camera
    // and faces it, under a constant environment of radiance 1, path traced with 64
    // samples per pixel; its shading normal leans by the angle (in degrees) away from its
    // geometric normal. Every pixel sees the same outgoing direction: their spread gives
    // the mean's standard error. Problems logged end up in the error.
    struct FurnaceReading
    {
        float       m_mean;
        float       m_standard_error;
        std::string m_problems;
    };

    FurnaceReading render_tilted_square(const float tilt, const char* model, const ParamArray& params)
    {
        mesh_project_test::MeshProject project(16, 16);
        scene_test::set_edf_environment(
            *project.m_project->get_scene(), "constant_environment_edf", ParamArray().insert("radiance", "1.0"));

        Assembly& assembly = project.m_assembly;
        assembly.bsdfs().insert(BSDFFactoryRegistrar(SearchPaths()).lookup(model)->create("bsdf", params));
        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));
        assembly.materials().insert(
            GenericMaterialFactory().create(
                "material", ParamArray().insert("surface_shader", "physical_shader").insert("bsdf", "bsdf")));

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("square", ParamArray());
        mesh->push_vertex(Vector3f(-2.0f, -2.0f, -1.0f));
        mesh->push_vertex(Vector3f(2.0f, -2.0f, -1.0f));
        mesh->push_vertex(Vector3f(2.0f, 2.0f, -1.0f));
        mesh->push_vertex(Vector3f(-2.0f, 2.0f, -1.0f));
        const float t = deg_to_rad(tilt);
        mesh->push_vertex_normal(Vector3f(0.0f, std::sin(t), std::cos(t)));
        mesh->push_tex_coords(Vector2f(0.0f));
        mesh->push_material_slot("material");
        mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 0, 0, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0, 0, 0, 0, 0, 0, 0));
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));
        project.add_instance("square", "square_inst", Vector3d(0.0), "material");

        const rendering_test::Render render =
            rendering_test::render(*project.m_project, ParamArray().insert_path("uniform_pixel_renderer.samples", "64"));

        const estimate_test::Estimate red = rendering_test::pixel_estimate(render.m_pixels, 0);

        return
            FurnaceReading{
                static_cast<float>(red.m_mean),
                static_cast<float>(red.m_standard_error),
                render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded
                    ? render.m_problems
                    : "the render failed; " + render.m_problems };
    }

    TEST_CASE(Render_GivenAWhiteCompensatedLobeUnderATiltedShadingNormal_ReflectsNoMoreThanItReceives)
    {
        // Reflections that fall below the geometric surface are lost: the square reflects
        // less than 1. Raised to its edge with the value of where they landed, they
        // brought it up to 1.15 at the roughest.
        const float TableAccuracy = 2.0e-3f;

        const ParamArray glossy =
            ParamArray().insert("reflectance", "1.0").insert("fresnel_weight", "0.0").insert("energy_compensation", "1.0");
        const ParamArray metal =
            ParamArray().insert("normal_reflectance", "1.0").insert("edge_tint", "1.0").insert("energy_compensation", "1.0");

        for (const char* roughness : { "0.3", "0.6", "1.0" })
        {
            for (const auto& model : { std::make_pair("glossy_brdf", glossy), std::make_pair("metal_brdf", metal) })
            {
                ParamArray params = model.second;
                params.insert("roughness", roughness);

                const FurnaceReading reading = render_tilted_square(30.0f, model.first, params);
                const std::string row = std::string(model.first) + " of roughness " + roughness;

                EXPECT_EQ(std::string(), reading.m_problems.empty() ? std::string() : row + ": " + reading.m_problems);
                EXPECT_EQ(
                    std::string(),
                    reading.m_mean <= 1.0f + 4.0f * reading.m_standard_error + TableAccuracy
                        ? std::string()
                        : row + " reflects " + std::to_string(reading.m_mean) + " +/- " + std::to_string(reading.m_standard_error));
            }
        }
    }

    // The sphere of an OSL material whose shader group, compiled by the render, runs
    // that body.
    auto_release_ptr<Project> osl_sphere_project(const char* body)
    {
        auto_release_ptr<Project> project =
            sphere_project(
                OSLMaterialFactory().create(
                    "material", ParamArray().insert("surface_shader", "physical_shader").insert("osl_surface", "surface")));

        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
        assembly.shader_groups().insert(shading_test::make_source_shader_group("surface", shading_test::shader_source(body).c_str()));

        return project;
    }

    // The frame of sphere_project, and its middle half in each dimension, all on the sphere.
    const std::size_t Width = 32, Height = 18;
    const cornell_box_test::Region MiddleHalf = { "middle half", 0.25, 0.25, 0.75, 0.75 };

    // The project path traced with 64 samples per pixel, with the environment sampled
    // that many times at each vertex, or without next event estimation.
    std::vector<Color4f> render_sphere(Project& project, const char* ibl_env_samples, const bool next_event_estimation = true)
    {
        return
            render(
                project,
                "64",
                ParamArray()
                    .insert_path("pt.ibl_env_samples", ibl_env_samples)
                    .insert_path("pt.next_event_estimation", next_event_estimation ? "true" : "false"));
    }

    const char* const EnvSampleCounts[] = { "0", "1", "4" };

    std::string describe(
        const char*         name,
        const char*         env_samples,
        const std::size_t   band,
        const double        received,
        const double        expected,
        const double        bound)
    {
        return
            std::string(name) + ", " + env_samples + " environment samples, band " + std::to_string(band) + ": " +
            std::to_string(received) + " instead of " + std::to_string(expected) + " +/- " + std::to_string(bound) + "; ";
    }

    // Multiple importance sampling weighs the environment found by BSDF sampling and
    // the environment samples with the same densities, the composite's, whether it
    // chose its Dirac component or the other, and not at all without environment
    // samples: a white furnace shows the composite's albedo of 1.
    TEST_CASE(Render_GivenAWhiteFurnace_CompositesOfALambertianAndAMirrorShowTheirAlbedoOf1)
    {
        struct Row
        {
            const char*                                 m_name;
            std::function<auto_release_ptr<Project>()>  m_project;
        };

        const Row rows[] =
        {
            {
                "blend 0.5",
                [] { return bsdf_sphere_project({ "bsdf_blend", ParamArray().insert("bsdf0", "white").insert("bsdf1", "mirror").insert("weight", "0.5") }); }
            },
            {
                "blend 0.25",
                [] { return bsdf_sphere_project({ "bsdf_blend", ParamArray().insert("bsdf0", "white").insert("bsdf1", "mirror").insert("weight", "0.25") }); }
            },
            {
                "mix 0.3 0.7",
                [] { return bsdf_sphere_project({ "bsdf_mix", ParamArray().insert("bsdf0", "white").insert("weight0", "0.3").insert("bsdf1", "mirror").insert("weight1", "0.7") }); }
            },
            {
                "osl diffuse + reflection",
                [] { return osl_sphere_project("Ci = 0.5 * diffuse(N) + 0.5 * reflection(N, 1.5);"); }
            }
        };

        const std::vector<Color4f> white(Width * Height, Color4f(1.0f));
        std::string failures;

        for (const Row& row : rows)
        {
            for (const char* env_samples : EnvSampleCounts)
            {
                auto_release_ptr<Project> project = row.m_project();
                const std::vector<Color4f> pixels = render_sphere(*project, env_samples);
                ASSERT_EQ(white.size(), pixels.size());

                for (std::size_t c = 0; c < 3; ++c)
                {
                    const cornell_box_test::Difference d = cornell_box_test::mean_difference(pixels, white, Width, MiddleHalf, c);

                    // 4 standard errors, and the facets of the mesh sphere.
                    const double bound = 4.0 * d.m_standard_error + 2.0e-3;
                    if (!(std::abs(d.m_mean) <= bound))
                        failures += describe(row.m_name, env_samples, c, d.m_reference, 1.0, bound);
                }
            }
        }

        EXPECT_EQ(std::string(), failures);
    }

    // The same agreement for materials whose albedo is not known: with next event
    // estimation the sphere shows what BSDF sampling alone shows, in every band, within 4
    // standard errors of the pixel differences.
    TEST_CASE(Render_GivenAConstantEnvironment_MaterialsShowWithEnvironmentSamplesWhatBSDFSamplingAloneShows)
    {
        struct Row
        {
            const char*                                 m_name;
            std::function<auto_release_ptr<Project>()>  m_project;
        };

        const Row rows[] =
        {
            { "layered disney", [] { return layered_disney_sphere_project(); } },
            {
                "blend of lambertian and compensated metal",
                [] { return bsdf_sphere_project({ "bsdf_blend", ParamArray().insert("bsdf0", "white").insert("bsdf1", "metal").insert("weight", "0.5") }); }
            }
        };

        std::string failures;

        for (const Row& row : rows)
        {
            auto_release_ptr<Project> reference_project = row.m_project();
            const std::vector<Color4f> reference = render_sphere(*reference_project, "1", false);
            ASSERT_EQ(Width * Height, reference.size());

            for (const char* env_samples : EnvSampleCounts)
            {
                auto_release_ptr<Project> project = row.m_project();
                const std::vector<Color4f> pixels = render_sphere(*project, env_samples);
                ASSERT_EQ(Width * Height, pixels.size());

                for (std::size_t c = 0; c < 3; ++c)
                {
                    const cornell_box_test::Difference d = cornell_box_test::mean_difference(pixels, reference, Width, MiddleHalf, c);

                    const double bound = 4.0 * d.m_standard_error;
                    if (!(std::abs(d.m_mean) <= bound))
                        failures += describe(row.m_name, env_samples, c, d.m_reference, d.m_reference - d.m_mean, bound);
                }
            }
        }

        EXPECT_EQ(std::string(), failures);
    }
}
