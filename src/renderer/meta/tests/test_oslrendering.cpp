/*
 * Renders a small sphere with OSL materials through the complete renderer and judges the pixels or
 * the log. A test builds the project, adds a material under the name that the sphere already
 * refers to, and then renders. Noisy results are compared through the mean of the central pixels,
 * with a tolerance taken from their own spread, while flat colours are compared pixel by pixel.
 * Entities are tied together by name, so the strings used by the helpers and the tests have to
 * agree.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/oslmaterial.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace osl_rendering_test
{
    using namespace foundation;
    using namespace renderer;

    // A unit sphere at the origin whose material, "material", the caller adds, under an
    // environment (constant, of radiance 1, unless said otherwise), seen along -z by an
    // orthographic camera whose film, 2.2 wide, frames the sphere in a frame of 16 x 16
    // pixels.
    auto_release_ptr<Project> make_sphere_project(
        const char*         environment_model = "constant_environment_edf",
        const ParamArray&   environment_params = ParamArray().insert("radiance", "1.0"))
    {
        auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->set_scene(SceneFactory::create());
        Scene& scene = *project->get_scene();

        auto_release_ptr<Camera> camera =
            OrthographicCameraFactory().create("camera", ParamArray().insert("film_dimensions", "2.2 2.2"));
        // The sphere has radius 1, so its nearest point is 4 units in front of the camera. With an
        // orthographic camera this distance does not affect its size in the frame.
        camera->get_transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0))));
        scene.cameras().insert(camera);
        // The width of 16 is repeated as a plain number wherever the tests index pixels, so a
        // change of resolution must be carried there too.
        project->set_frame(rendering_test::create_frame("16 16", "16 16", ParamArray().insert("camera", "camera")));

        scene.environment_edfs().insert(
            EnvironmentEDFFactoryRegistrar(SearchPaths()).lookup(environment_model)->create(
                "environment_edf", environment_params));
        // The EDF lights the sphere, while this shader makes the same environment visible to
        // camera rays that miss it. The tests that read the corner pixel depend on it.
        scene.environment_shaders().insert(
            EDFEnvironmentShaderFactory().create("environment_shader", ParamArray().insert("environment_edf", "environment_edf")));
        scene.set_environment(
            EnvironmentFactory::create(
                "environment",
                ParamArray().insert("environment_edf", "environment_edf").insert("environment_shader", "environment_shader")));

        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));

        auto_release_ptr<MeshObject> sphere =
            create_primitive_mesh(
                "sphere",
                ParamArray().insert("primitive", "sphere").insert("radius", "1.0").insert("resolution_u", "32").insert("resolution_v", "16"));
        // The container takes a pointer to the base class, so ownership is released from the mesh
        // pointer and wrapped again. The sphere variable must not be used after this.
        assembly->objects().insert(auto_release_ptr<Object>(sphere.release()));
        // The slot is bound to the name "material", not to an object, which is what lets the
        // caller add the material after this function has returned.
        assembly->object_instances().insert(
            scene_test::make_object_instance(
                "sphere_inst", "sphere",
                StringDictionary().insert("default", "material"),
                StringDictionary().insert("default", "material")));

        // The scene takes ownership here, so the assembly is filled first; later additions fetch
        // it again through assembly_of().
        scene.assemblies().insert(assembly);
        scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

        return project;
    }

    // The result of the lookup is dereferenced at once, so the project must contain an assembly
    // named "assembly", as those from make_sphere_project() do.
    Assembly& assembly_of(Project& project)
    {
        return *project.get_scene()->assemblies().get_by_name("assembly");
    }

    // An OSL material "material" over a group "group" whose shader runs that body.
    void add_osl_material(Project& project, const std::string& body)
    {
        // A body that does not compile raises nothing here. The group carries its source, and the
        // error comes out in the log of the render.
        Assembly& assembly = assembly_of(project);
        assembly.shader_groups().insert(shading_test::make_source_shader_group("group", shading_test::shader_source(body).c_str()));

        assembly.materials().insert(
            OSLMaterialFactory().create(
                "material", ParamArray().insert("surface_shader", "physical_shader").insert("osl_surface", "group")));
    }

    // The project path traced on two threads with that many samples per pixel and bounces.
    rendering_test::Render render(Project& project, const char* samples = "16", const char* bounces = "8")
    {
        // The default of 16 samples gives 16 x 64 = 1024 camera samples over the central pixels
        // that centre_mean() reads. Tests of flat colours pass 1 or 4 instead, as they have no
        // noise to average out.
        return
            rendering_test::render(
                project,
                ParamArray()
                    .insert("rendering_threads", "2")
                    .insert_path("uniform_pixel_renderer.samples", samples)
                    .insert_path("pt.max_bounces", bounces));
    }

    // The mean of a channel over the pixels of the frame's centre half, which see the
    // sphere, and the standard error of that mean.
    struct Mean
    {
        double m_mean;
        double m_error;
    };

    // Rows and columns 4 to 11 make 64 pixels. A pixel is 2.2 / 16 = 0.1375 wide, so the block
    // reaches 0.55 from the centre along each axis and 0.78 at its corners, well inside the
    // sphere's radius of 1. No background gets into the mean.
    Mean centre_mean(const std::vector<Color4f>& pixels, const std::size_t channel = 0)
    {
        double sum = 0.0, sum2 = 0.0;
        std::size_t count = 0;

        for (std::size_t y = 4; y < 12; ++y)
        {
            for (std::size_t x = 4; x < 12; ++x)
            {
                const double value = pixels[y * 16 + x][channel];
                sum += value;
                sum2 += value * value;
                ++count;
            }
        }

        const double mean = sum / count;
        // Rounding can push the difference slightly below zero when the pixels are nearly equal,
        // and the square root would then give NaN, hence the clamp. The factor 64 / 63 turns the
        // variance of these pixels into an unbiased estimate.
        const double variance = std::max(sum2 / count - mean * mean, 0.0) * count / (count - 1);
        // If half the pixels were 0.9 and half 1.1, the mean would be 1, the variance 0.01016 and
        // the error sqrt(0.01016 / 64) = 0.0126. Real shading differences between pixels count as
        // spread too, and widen the error.
        return Mean{ mean, std::sqrt(variance / count) };
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_OSLShaders)
{
    using namespace foundation;
    using namespace renderer;
    using namespace osl_rendering_test;

    // Each row is rendered twice, once through the closure and once through the built-in model,
    // and the two means must agree. Under an environment of constant radiance 1 the mean is the
    // share of light that the surface returns, so a lost or doubled weight shows directly.
    TEST_CASE(WhiteFurnace_OSLClosuresGiveTheMeanOfTheirBuiltInModelsWithTheSameInputs)
    {
        struct Row
        {
            const char* m_closure;
            const char* m_body;
            // Null when the row compares a subsurface model; this is what selects the branch that
            // builds the reference material.
            const char* m_bsdf_model;
            // Read only when m_bsdf_model is null, so a row must name one of the two.
            const char* m_bssrdf_model;
            // Inputs of the built-in model. They repeat the numbers written in m_body, so the two
            // must be edited together: the 0.3 and 1.5 of lw_glossy, for instance, return as
            // roughness and ior.
            ParamArray  m_params;
        };

        const Row Rows[] =
        {
            { "diffuse", "Ci = diffuse(N);", "lambertian_brdf", nullptr, ParamArray().insert("reflectance", "1.0") },
            {
                "reflection", "Ci = reflection(N, 1.5);", "glossy_brdf", nullptr,
                ParamArray().insert("reflectance", "1.0").insert("roughness", "0.0").insert("ior", "1.5").insert("fresnel_weight", "0.0")
            },
            { "translucent", "Ci = translucent(N);", "diffuse_btdf", nullptr, ParamArray().insert("transmittance", "1.0") },
            {
                "lw_glossy", "Ci = lw_glossy(N, dPdu, 0.3, 0, 1.5);", "glossy_brdf", nullptr,
                ParamArray().insert("reflectance", "1.0").insert("roughness", "0.3").insert("ior", "1.5")
            },
            {
                "lw_metal", "Ci = lw_metal(N, dPdu, color(0.92), color(0.98), 0.3, 0);", "metal_brdf", nullptr,
                ParamArray().insert("normal_reflectance", "0.92").insert("edge_tint", "0.98").insert("roughness", "0.3")
            },
            {
                "lw_glass", "Ci = lw_glass(N, dPdu, color(1), color(1), color(1), 0.2, 0, 1.5, color(1), 0);", "glass_bsdf", nullptr,
                ParamArray().insert("surface_transmittance", "1.0").insert("roughness", "0.2").insert("ior", "1.5")
            },
            {
                "lw_subsurface", "Ci = lw_subsurface(\"normalized_diffusion\", N, color(0.8), color(0.2), 1.3);", nullptr,
                "normalized_diffusion_bssrdf",
                ParamArray().insert("reflectance", "0.8").insert("mfp", "0.2").insert("ior", "1.3")
            }
        };

        // Mismatches are gathered as text and checked once after the loop, so one run reports
        // every row that is out of bounds instead of stopping at the first.
        std::string failures;
        for (const Row& row : Rows)
        {
            auto_release_ptr<Project> osl = make_sphere_project();
            add_osl_material(*osl, row.m_body);
            const rendering_test::Render osl_render = render(*osl);

            // The reference scene comes from the same helper, so the two renders differ in nothing
            // but the material.
            auto_release_ptr<Project> builtin = make_sphere_project();
            Assembly& assembly = assembly_of(*builtin);
            ParamArray material_params = ParamArray().insert("surface_shader", "physical_shader");
            if (row.m_bsdf_model != nullptr)
            {
                // The model's name and the material parameter set next to it must match, and the
                // parameter must suit the container: "bsdf" here, "bssrdf" in the other branch.
                assembly.bsdfs().insert(BSDFFactoryRegistrar(SearchPaths()).lookup(row.m_bsdf_model)->create("model", row.m_params));
                material_params.insert("bsdf", "model");
            }
            else
            {
                assembly.bssrdfs().insert(BSSRDFFactoryRegistrar(SearchPaths()).lookup(row.m_bssrdf_model)->create("model", row.m_params));
                material_params.insert("bssrdf", "model");
            }
            assembly.materials().insert(GenericMaterialFactory().create("material", material_params));
            const rendering_test::Render builtin_render = render(*builtin);

            // The pixels are worth comparing only if both renders finished, so these checks end
            // the test instead of letting it go on.
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, osl_render.m_result.m_status);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, builtin_render.m_result.m_status);
            EXPECT_EQ(std::string(), global_log_test::problems(osl_render.m_log));

            // Within four standard errors of the difference, and the rounding of the renders.
            const Mean a = centre_mean(osl_render.m_pixels);
            const Mean b = centre_mean(builtin_render.m_pixels);
            // The errors of the two renders combine as a root of squares: 0.003 and 0.004 give
            // 0.005, hence a bound of 0.0201. The added 1e-4 matters where a render has almost no
            // noise, since the bound would otherwise shrink to nearly zero and rounding alone
            // would fail the row.
            const double bound = 4.0 * std::sqrt(a.m_error * a.m_error + b.m_error * b.m_error) + 1.0e-4;
            // The test is written as a negated <= because a comparison with NaN is false: a NaN
            // mean is then reported as a failure, whereas a plain > would let it through.
            if (!(std::abs(a.m_mean - b.m_mean) <= bound))
            {
                failures +=
                    std::string(row.m_closure) + ": " + std::to_string(a.m_mean) + " against " +
                    std::to_string(b.m_mean) + ", bound " + std::to_string(bound) + "\n";
            }
        }

        EXPECT_EQ(std::string(), failures);
    }

    // Each body is rendered beside a reference that should look the same, differing only in the
    // tangent or in the length of the normal. Agreement means that the awkward input still led to
    // a valid shading frame.
    TEST_CASE(WhiteFurnace_GivenClosureFramesOfNoUsableTangentOrOfHugeNormals_GivesTheMeanOfTheUsualFrame)
    {
        struct Row
        {
            // The awkward input: a tangent parallel to the normal, which leaves nothing
            // perpendicular to build from, or a scaled normal. In single precision the square of
            // 1e30 overflows and that of 1e-25 underflows to zero, so dividing by a length
            // computed from plain squares would not work.
            const char* m_body;
            // The same closure with an ordinary input in that place. In the last row both bodies
            // have a zero tangent, so that row tests the length of the normal alone.
            const char* m_reference_body;
        };

        // Isotropic lobes: the tangent does not matter, the normal's length neither.
        const Row Rows[] =
        {
            { "Ci = lw_metal(N, N, color(0.9), color(0.9), 0.3, 0);", "Ci = lw_metal(N, dPdu, color(0.9), color(0.9), 0.3, 0);" },
            { "Ci = reflection(N * 1e30, 1.5);", "Ci = reflection(N, 1.5);" },
            { "Ci = lw_glossy(N * 1e-25, vector(0), 0.3, 0, 1.5);", "Ci = lw_glossy(N, vector(0), 0.3, 0, 1.5);" }
        };

        std::string failures;
        for (const Row& row : Rows)
        {
            // Index 0 holds the body under test and index 1 its reference, in the order of the
            // bodies array.
            Mean means[2];
            const char* bodies[2] = { row.m_body, row.m_reference_body };
            for (std::size_t i = 0; i < 2; ++i)
            {
                auto_release_ptr<Project> project = make_sphere_project();
                add_osl_material(*project, bodies[i]);
                const rendering_test::Render result = render(*project);
                ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
                EXPECT_EQ(std::string(), global_log_test::problems(result.m_log));
                means[i] = centre_mean(result.m_pixels);
            }

            // Within four standard errors of the difference, and the rounding of the renders.
            const double bound = 4.0 * std::sqrt(means[0].m_error * means[0].m_error + means[1].m_error * means[1].m_error) + 1.0e-4;
            // Negated for the same reason as in the previous test: a frame that turned into NaN
            // must count as a mismatch.
            if (!(std::abs(means[0].m_mean - means[1].m_mean) <= bound))
            {
                failures +=
                    std::string(row.m_body) + ": " + std::to_string(means[0].m_mean) + " against " +
                    std::to_string(means[1].m_mean) + ", bound " + std::to_string(bound) + "\n";
            }
        }

        EXPECT_EQ(std::string(), failures);
    }

    TEST_CASE(Render_GivenASourceThatDoesNotCompile_FailsNamingTheGroupTheShaderAndTheCompilersError)
    {
        auto_release_ptr<Project> project = make_sphere_project();
        // The semicolon after diffuse(N) is left out on purpose; it is the syntax error that the
        // log must report.
        add_osl_material(*project, "Ci = diffuse(N)");

        const rendering_test::Render result = render(*project);

        // The test asks only that the render did not succeed, without fixing which failure status
        // it returns.
        EXPECT_NEQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
        // The compiler's message is looked for in two pieces, so that the position printed between
        // them is not pinned down.
        EXPECT_NEQ(std::string::npos, result.m_log.find("error: osl: <buffer>:"));
        EXPECT_NEQ(std::string::npos, result.m_log.find(": error: Syntax error: syntax error\n"));
        // The renderer's own message must follow the compiler's with the full path of the group,
        // so that a user with many groups can tell which one failed.
        EXPECT_NEQ(
            std::string::npos,
            result.m_log.find(
                "error: failed to setup shader group \"/scene/assembly/group\": "
                "the source of shader \"group\" for layer \"layer\" did not compile.\n"));
    }

    TEST_CASE(Render_GivenACompiledShaderOnTheProjectsSearchPaths_RunsIt)
    {
        // The path is made absolute, so finding the shader does not depend on how the project
        // resolves relative search paths.
        const std::string directory = boost::filesystem::absolute("unit tests/outputs/test_oslrendering").string();
        boost::filesystem::create_directories(directory);
        APIString code;
        // The shader is compiled here to text in memory, and the render later meets nothing but
        // the resulting file. Ke defaults to black, so a parameter that failed to arrive would
        // show in the pixel.
        ASSERT_TRUE(
            shading_test::make_shader_compiler()->compile_buffer(
                "surface lw_glowing(color Ke = 0) { Ci = Ke * emission(); }", code));
        {
            // The inner block closes the file, and so flushes it, before the render looks for it.
            // Its name must be the shader's name with the extension .oso, because OSL searches by
            // that name.
            std::ofstream file(directory + "/lw_glowing.oso");
            file << code.c_str();
        }

        auto_release_ptr<Project> project = make_sphere_project();
        project->search_paths().push_back_explicit_path(directory.c_str());
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");
        // The value is text that starts with its type, followed by one number for each component.
        group->add_shader("surface", "lw_glowing", "layer", ParamArray().insert("Ke", "color 0.5 2 4"));
        assembly_of(*project).shader_groups().insert(group);
        assembly_of(*project).materials().insert(
            OSLMaterialFactory().create(
                "material", ParamArray().insert("surface_shader", "physical_shader").insert("osl_surface", "group")));

        const rendering_test::Render result = render(*project, "1");
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
        EXPECT_EQ(std::string(), global_log_test::problems(result.m_log));
        // Row 7, column 7 lies next to the centre of the sphere. The expected 2 and 4 also show
        // that emission above 1 reaches the frame without being clamped.
        EXPECT_FEQ(Color4f(0.5f, 2.0f, 4.0f, 1.0f), result.m_pixels[7 * 16 + 7]);
    }

    TEST_CASE(Render_GivenAnOSLEnvironment_ShowsItsColourAndLightsTheSceneWithIt)
    {
        auto_release_ptr<Project> project =
            make_sphere_project("osl_environment_edf", ParamArray().insert("osl_background", "sky"));
        // This group goes into the scene, beside the environment EDF that names it, while the
        // material's group goes into the assembly. The EDF was created before the group existed,
        // which works because the link is a name.
        project->get_scene()->shader_groups().insert(
            shading_test::make_source_shader_group("sky", shading_test::shader_source("Ci = color(0.2, 0.4, 0.6) * background();").c_str()));
        add_osl_material(*project, "Ci = diffuse(N);");

        const rendering_test::Render result = render(*project);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
        EXPECT_EQ(std::string(), global_log_test::problems(result.m_log));

        // Camera rays that leave the scene see the colour; the white sphere reflects it.
        EXPECT_FEQ(Color4f(0.2f, 0.4f, 0.6f, 1.0f), result.m_pixels[0]);
        // A convex white diffuse surface under uniform light of radiance L receives pi x L and
        // sends back L, so the sphere should match the background: 0.2 in red, for example.
        const float Expected[] = { 0.2f, 0.4f, 0.6f };
        for (std::size_t channel = 0; channel < 3; ++channel)
        {
            const Mean mean = centre_mean(result.m_pixels, channel);
            // These macros take the reference first, so this requires the deviation to be below
            // the bound. Each channel has its own error, as brighter channels are also noisier.
            EXPECT_LT(4.0 * mean.m_error + 1.0e-4, std::abs(mean.m_mean - Expected[channel]));
        }
    }

    // The shading colour has no red and the contour colour has nothing but red, so the red channel
    // by itself tells whether the line was drawn.
    TEST_CASE(Render_GivenNPRClosures_PaintsTheShadingColourAndContourLinesAtTheSilhouette)
    {
        auto_release_ptr<Project> project = make_sphere_project();
        add_osl_material(
            *project,
            "Ci = color(0, 1, 0) * lw_npr_shading() + lw_npr_contour(color(1, 0, 0), 1, 1, 1, 0, 0, 0, 0, 0);");

        const rendering_test::Render result = render(*project, "4");
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
        EXPECT_EQ(std::string(), global_log_test::problems(result.m_log));

        // Inside, the flat shading colour; near the rim, the red line drawn over it.
        EXPECT_FEQ(Color4f(0.0f, 1.0f, 0.0f, 1.0f), result.m_pixels[7 * 16 + 7]);
        // Columns 1 to 3 of row 7 lie on the sphere, just inside its left edge. Column 0 is left
        // out because it reaches past the edge to the white environment, whose own red would pass
        // the test without a contour.
        float rim_red = 0.0f;
        for (std::size_t x = 1; x < 4; ++x)
            rim_red = std::max(rim_red, result.m_pixels[7 * 16 + x][0]);
        // With the reference first, this requires more than 0.2 of red in at least one of the
        // three pixels. The maximum is used so that the line may fall in whichever column it
        // likes.
        EXPECT_LT(rim_red, 0.2f);
    }

    TEST_CASE(Render_GivenHoldoutMatteOrTransparency_PutsTheirColourAndAlphaOverTheSphere)
    {
        struct Row
        {
            const char* m_body;
            // Expected colour and alpha near the centre of the sphere. A holdout clears the alpha
            // as well as the colour, while the matte keeps its red at 1 beside an alpha of 0.5, so
            // the colour is not multiplied by the alpha.
            Color4f     m_centre;
        };

        const Row Rows[] =
        {
            { "Ci = holdout();", Color4f(0.0f) },
            { "Ci = lw_matte(color(1, 0, 0), 0.5);", Color4f(1.0f, 0.0f, 0.0f, 0.5f) },
            // Wholly transparent, the sphere shows the environment.
            { "Ci = transparent();", Color4f(1.0f) }
        };

        for (const Row& row : Rows)
        {
            auto_release_ptr<Project> project = make_sphere_project();
            add_osl_material(*project, row.m_body);

            // These closures give the same value for each sample, so 4 samples are enough for an
            // exact comparison.
            const rendering_test::Render result = render(*project, "4");
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_result.m_status);
            EXPECT_FEQ(row.m_centre, result.m_pixels[7 * 16 + 7]);
            // The corner pixel misses the sphere and must stay white and opaque, which shows that
            // the closure changed only the pixels its surface covers.
            EXPECT_FEQ(Color4f(1.0f), result.m_pixels[0]);
        }
    }
}
