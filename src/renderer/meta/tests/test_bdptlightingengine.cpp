#include "renderer/kernel/lighting/bdpt/bdptlightingengine.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfblend.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bsdf/specularbrdf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace test_bdptlightingengine {

using renderer::cornell_box_test::CornellBoxRender;
using renderer::cornell_box_test::Region;
using renderer::cornell_box_test::Regions;
using renderer::cornell_box_test::disagreements;

// The same bounce limit for both engines; path tracing alone also limits diffuse bounces
// (to 3 by default), which is lifted.
inline renderer::ParamArray engine_params(const char* engine, const char* max_bounces = "8")
{
    return renderer::ParamArray()
        .insert("lighting_engine", engine)
        .insert_path("pt.max_bounces", max_bounces)
        .insert_path("pt.max_diffuse_bounces", "-1")
        .insert_path("bdpt.max_bounces", max_bounces);
}

// The box (in world units, a thousandth of its modelling units) lit by one point light below
// the ceiling instead of its emitting square.
inline void light_with_point_light(renderer::Project& project)
{
    using namespace foundation;
    using namespace renderer;

    Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");
    assembly.materials().get_by_name("light_material")->get_parameters().strings().remove("edf");

    auto_release_ptr<Light> light = PointLightFactory().create("point_light", ParamArray().insert("intensity", 0.1f));
    light->set_transform(Transformd(Matrix4d::make_translation(Vector3d(0.278, 0.5, 0.279))));
    assembly.lights().insert(light);
}

// The red wall half mirror, a blend of its Lambertian BSDF and a white mirror, and the
// green wall a mirror: the walks scatter at them by Dirac deltas or not.
inline void mirror_the_side_walls(renderer::Project& project)
{
    using namespace foundation;
    using namespace renderer;

    Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");
    assembly.bsdfs().insert(SpecularBRDFFactory().create("mirror", ParamArray().insert("reflectance", "1.0")));
    assembly.bsdfs().insert(
        BSDFBlendFactory().create(
            "half_mirror", ParamArray().insert("bsdf0", "red_material_brdf").insert("bsdf1", "mirror").insert("weight", "0.5")));
    assembly.materials().get_by_name("red_material")->get_parameters().insert("bsdf", "half_mirror");
    assembly.materials().get_by_name("green_material")->get_parameters().insert("bsdf", "mirror");
}

// A white Lambertian sphere in front of the camera, pinhole (of that film) or
// orthographic (none), in a constant environment of radiance 1 or in a black world, and
// no light: the render of the engine.
inline renderer::rendering_test::Render render_unlit_sphere(
    const char*     engine,
    const char*     pinhole_film,
    const bool      environment)
{
    using namespace renderer;

    mesh_project_test::MeshProject project(8, 8, pinhole_film);
    Assembly& assembly = project.m_assembly;
    assembly.bsdfs().insert(LambertianBRDFFactory().create("bsdf", ParamArray().insert("reflectance", "1.0")));
    assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("shader", ParamArray()));
    assembly.materials().insert(
        GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "bsdf").insert("surface_shader", "shader")));
    project.add_sphere("sphere", 0.5, -3.0, "material");

    if (environment)
        scene_test::set_edf_environment(*project.m_project->get_scene(), "constant_environment_edf", ParamArray().insert("radiance", "1.0"));

    return
        rendering_test::render(
            *project.m_project,
            ParamArray().insert("lighting_engine", engine).insert_path("uniform_pixel_renderer.samples", "4"));
}

}   // namespace test_bdptlightingengine

TEST_SUITE(Renderer_Kernel_Lighting_BDPTLightingEngine)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_bdptlightingengine;

    TEST_CASE(CornellBox_AgreesWithPathTracingOnEveryWall)
    {
        // Direct lighting alone (the ceiling is dark then), two bounces, eight bounces.
        for (const char* bounces : { "0", "2", "8" })
        {
            const CornellBoxRender pt(40, 64, "auto", nullptr, nullptr, engine_params("pt", bounces));
            const CornellBoxRender bdpt(40, 64, "auto", nullptr, nullptr, engine_params("bdpt", bounces));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, pt.m_result.m_status);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, bdpt.m_result.m_status);

            const std::string failures =
                disagreements(pt, bdpt, Regions, 0.0, [&](const Region& region)
                {
                    return std::string(bounces) != "0" || std::string(region.m_name) != "ceiling";
                });
            EXPECT_EQ(std::string(), failures.empty() ? failures : std::string(bounces) + " bounces: " + failures);
        }
    }

    // Bidirectional path tracing finds the caustics that path tracing finds only with
    // them enabled.
    TEST_CASE(CornellBox_WithMirrorsAndAHalfMirror_AgreesWithPathTracingOnEveryWall)
    {
        const CornellBoxRender pt(
            40, 64, "auto", mirror_the_side_walls, nullptr, engine_params("pt").insert_path("pt.enable_caustics", "true"));
        const CornellBoxRender bdpt(40, 64, "auto", mirror_the_side_walls, nullptr, engine_params("bdpt"));
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, pt.m_result.m_status);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, bdpt.m_result.m_status);

        EXPECT_EQ(std::string(), disagreements(pt, bdpt, Regions));
    }

    TEST_CASE(PointLight_IsCountedAndGivesNoLight)
    {
        std::string log;
        std::vector<Color4f> pixels;
        {
            global_log_test::CapturedGlobalLog captured;
            const CornellBoxRender render(16, 4, "auto", light_with_point_light, nullptr, engine_params("bdpt"));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            pixels = render.m_pixels;
            log = captured.text();
        }

        EXPECT_TRUE(log.find("found 1 non-physical light, 0 emitting shape.") != std::string::npos);
        EXPECT_TRUE(log.find("1 non-physical light will not contribute.") != std::string::npos);
        for (const Color4f& p : pixels)
        {
            EXPECT_EQ(0.0f, p[0]);
            EXPECT_EQ(0.0f, p[1]);
            EXPECT_EQ(0.0f, p[2]);
        }

        // Path tracing does light the box, and counts the light for its own sampler.
        global_log_test::CapturedGlobalLog captured;
        const CornellBoxRender render(16, 4, "auto", light_with_point_light, nullptr, engine_params("pt"));
        EXPECT_TRUE(captured.contains("found 1 non-physical light, 0 light-tree compatible light, 0 emitting shape."));
        EXPECT_TRUE(render.mean(0.0, 0.0, 1.0, 1.0)[0] > 0.0f);
    }

    // Nothing for the light sub-paths to start from: the sphere renders black, where
    // path tracing finds the environment's light, and the camera sees the environment
    // beside it, over the part of each pixel that the sphere leaves uncovered (the alpha
    // of the render in the black world).
    TEST_CASE(SceneWithoutLight_RendersBlackThroughEitherCamera)
    {
        for (const char* film : { "0.5 0.5", static_cast<const char*>(nullptr) })
        {
            const rendering_test::Render black_world = render_unlit_sphere("bdpt", film, false);
            const rendering_test::Render environment = render_unlit_sphere("bdpt", film, true);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, black_world.m_result.m_status);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, environment.m_result.m_status);

            float sphere_alpha = 0.0f;
            for (std::size_t i = 0; i < black_world.m_pixels.size(); ++i)
            {
                const Color4f& p = black_world.m_pixels[i];
                const Color4f& q = environment.m_pixels[i];
                EXPECT_EQ(Color4f(0.0f, 0.0f, 0.0f, p[3]), p);
                EXPECT_FEQ_EPS(Color4f(1.0f - p[3], 1.0f - p[3], 1.0f - p[3], 1.0f), q, 1.0e-5f);
                sphere_alpha = std::max(sphere_alpha, p[3]);
            }
            EXPECT_EQ(1.0f, sphere_alpha);

            const rendering_test::Render pt = render_unlit_sphere("pt", film, true);
            EXPECT_TRUE(rendering_test::pixel_estimate(pt.m_pixels, 0).m_mean > rendering_test::pixel_estimate(environment.m_pixels, 0).m_mean);
        }
    }

    TEST_CASE(MaxBounces_NegativeValueIsRefused)
    {
        global_log_test::CapturedGlobalLog log;
        const CornellBoxRender render(8, 1, "1", nullptr, nullptr, engine_params("bdpt").insert_path("bdpt.max_bounces", "-1"));
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

        EXPECT_TRUE(log.text().find("invalid value \"-1\" for parameter \"max_bounces\"; continuing using value \"8\".") != std::string::npos);
    }

    TEST_CASE(MaxBounces_Zero_GivesDirectLightingOnly)
    {
        // With no bounce, the walls only see the light: the shadowed side of the tall
        // block facing the back wall shows no light bleeding from the red wall onto the
        // floor, whose red and blue channels are in the light's own ratio.
        const CornellBoxRender direct(24, 16, "auto", nullptr, nullptr, engine_params("bdpt").insert_path("bdpt.max_bounces", "0"));
        const CornellBoxRender full(24, 16, "auto", nullptr, nullptr, engine_params("bdpt"));
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, direct.m_result.m_status);

        const Color3f direct_floor = direct.mean(0.05, 0.88, 0.40, 0.98);
        const Color3f full_floor = full.mean(0.05, 0.88, 0.40, 0.98);
        EXPECT_TRUE(direct_floor[0] > 0.0f);
        EXPECT_TRUE(full_floor[0] > 1.1f * direct_floor[0]);
    }

    TEST_CASE(ParamsMetadata_OffersNoUnlimitedBounces)
    {
        const Dictionary metadata = BDPTLightingEngineFactory::get_params_metadata();
        const Dictionary& max_bounces = metadata.dictionaries().get("max_bounces");
        EXPECT_EQ(std::string("8"), std::string(max_bounces.strings().get("default")));
        EXPECT_EQ(std::string("0"), std::string(max_bounces.strings().get("min")));
        EXPECT_FALSE(max_bounces.strings().exist("unlimited"));
    }
}
