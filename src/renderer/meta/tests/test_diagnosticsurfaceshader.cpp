/*
 * Renders tiny 4 x 4 scenes through the diagnostic shading modes and compares the pixels with
 * colours worked out by hand, in several cases along with the exact text of the warnings and
 * errors. Each rendering case builds a MeshProject, adds squares and, where needed, a material,
 * and then renders it; render_override selects a mode for one render, while the ray spread case
 * also attaches the shader to a material. A square without a material is still shaded, but it adds
 * a warning that the expected text has to include. The last case renders nothing and checks the
 * mode tables, the input metadata and creation without parameters.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_SurfaceShader_DiagnosticSurfaceShader)
{
    using namespace foundation;
    using namespace renderer;
    using mesh_project_test::MeshProject;

    // A 4 x 4 render with the override shading of that mode.
    rendering_test::Render render_override(MeshProject& project, const char* mode)
    {
        // The mode travels in the parameters of this one call, so a project can be rendered again
        // in another mode, as the material case does with albedo and then materials. The frame
        // size comes from the project, not from here.
        return rendering_test::render(
            *project.m_project,
            ParamArray().insert_path("shading_engine.override_shading.mode", mode));
    }

    // What the binding says of an instance of a square without a material.
    std::string no_material_warning(const char* instance)
    {
        // The text names the instance and ends in a newline, so the warnings of several instances
        // can be joined in the order the instances were added. It is compared as a whole: one
        // changed word or one extra warning fails the case.
        return
            "warning: object instance \"/scene/assembly/" + std::string(instance) +
            "\": slot \"material\" of object \"square\" has no material on either side.\n";
    }

    // Every pixel of the render has that colour.
    bool all_pixels_are(const rendering_test::Render& render, const Color4f& expected)
    {
        for (const Color4f& p : render.m_pixels)
        {
            if (!feq(p, expected, 1.0e-6f))
                return false;
        }
        // An empty frame would get through the loop without a single comparison, so it is made to
        // count as a mismatch.
        return !render.m_pixels.empty();
    }

    TEST_CASE(OverrideShading_PaintsEveryHitByItsMode)
    {
        struct Row
        {
            const char*     m_mode;
            // False turns the square's back to the camera, which the sides and shading_normal rows
            // rely on.
            bool            m_facing_camera;
            Vector2f        m_uv;
            Color4f         m_expected;
        };

        // UVs wrap into 0 to 1: (1.25, -0.25) shows as (0.25, 0.75), yet exactly 1.0 stays 1
        // instead of becoming 0. A normal n shows as (n + 1) / 2, so (0, 0, 1) gives (0.5, 0.5,
        // 1); the shading_normal row expects this normal, which points to the camera, even from a
        // square that faces away. Magenta marks a hit without a material, black a square at rest,
        // and white occlusion a lone square with nothing around to block it.
        const Row rows[] =
        {
            { "coverage",   true,  Vector2f(0.0f),          Color4f(1.0f, 1.0f, 1.0f, 1.0f) },
            { "sides",      true,  Vector2f(0.0f),          Color4f(0.0f, 0.0f, 1.0f, 1.0f) },
            { "sides",      false, Vector2f(0.0f),          Color4f(1.0f, 0.0f, 0.0f, 1.0f) },
            { "uv",         true,  Vector2f(1.25f, -0.25f), Color4f(0.25f, 0.75f, 0.0f, 1.0f) },
            { "uv",         true,  Vector2f(1.0f, 0.0f),    Color4f(1.0f, 0.0f, 0.0f, 1.0f) },
            { "facing_ratio", true, Vector2f(0.0f),         Color4f(1.0f, 1.0f, 1.0f, 1.0f) },
            { "geometric_normal", true, Vector2f(0.0f),     Color4f(0.5f, 0.5f, 1.0f, 1.0f) },
            { "shading_normal", false, Vector2f(0.0f),      Color4f(0.5f, 0.5f, 1.0f, 1.0f) },
            { "materials",  true,  Vector2f(0.0f),          Color4f(1.0f, 0.0f, 1.0f, 1.0f) },
            { "world_space_velocity", true, Vector2f(0.0f), Color4f(0.0f, 0.0f, 0.0f, 1.0f) },
            { "screen_space_velocity", true, Vector2f(0.0f), Color4f(0.0f, 0.0f, 0.0f, 1.0f) },
            { "ambient_occlusion", true, Vector2f(0.0f),    Color4f(1.0f, 1.0f, 1.0f, 1.0f) },
            { "depth",      true,  Vector2f(0.0f),          Color4f(12.5f, 12.5f, 12.5f, 1.0f) }   // from the camera plane
        };

        for (const Row& row : rows)
        {
            // The square has no material: the override shades it all the same.
            MeshProject project(4, 4);
            // The square sits at z = -12.5, and the depth row expects the distance to it, a
            // positive 12.5.
            project.add_square("square", -12.5, row.m_facing_camera, row.m_uv);

            const rendering_test::Render render = render_override(project, row.m_mode);
            // The pixels mean nothing unless the render succeeded, so a failure ends the case here
            // instead of adding colour mismatches.
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            EXPECT_EQ(no_material_warning("square_inst"), render.m_problems);
            EXPECT_TRUE(all_pixels_are(render, row.m_expected));
        }
    }

    TEST_CASE(OverrideShading_Depth_IsTheHitDistance)
    {
        // A pinhole camera of a narrow field: every ray is within 1.3e-5 of the axis's
        // length to the plane.
        MeshProject project(4, 4, "0.01 0.01");
        project.add_square("square", -12.5, true);

        const rendering_test::Render render = render_override(project, "depth");
        EXPECT_EQ(no_material_warning("square_inst"), render.m_problems);
        // Off the axis a ray is longer than 12.5 by up to 12.5 * 1.3e-5, about 1.6e-4. That is too
        // much for the 1.0e-6 of all_pixels_are, hence a loop with a wider tolerance of its own.
        for (const Color4f& p : render.m_pixels)
            EXPECT_FEQ_EPS(Color4f(12.5f, 12.5f, 12.5f, 1.0f), p, 2.0e-4f);
    }

    TEST_CASE(OverrideShading_GivenAnUnknownMode_LogsTheErrorAndRendersCoverage)
    {
        MeshProject project(4, 4);
        project.add_square("square", -12.5, true);

        const rendering_test::Render render = render_override(project, "normals");
        // Both messages are compared as one string, so their order counts: the warning about the
        // material first, then the error about the mode.
        EXPECT_EQ(
            no_material_warning("square_inst") + "error: invalid shading mode \"normals\", using default value \"coverage\".\n",
            render.m_problems);
        // Coverage paints a hit opaque white, so the fallback shows as 1 in all four channels,
        // alpha included.
        EXPECT_TRUE(all_pixels_are(render, Color4f(1.0f)));
    }

    TEST_CASE(OverrideShading_GivesIdColoursPerEntityOfItsMode)
    {
        // Two instances of one square side by side: the left half of the frame sees the
        // first, the right half the second.
        const auto pixel = [](const rendering_test::Render& render, const std::size_t x, const std::size_t y)
        {
            // Pixels are stored row by row, 4 to a row: (3, 0) is index 3 and (0, 3) is index 12.
            return render.m_pixels[y * 4 + x];
        };

        struct Row
        {
            const char* m_mode;
            // Compares the same triangle seen through the two instances.
            bool        m_same_across_instances;
            // Compares the two triangles of the first instance.
            bool        m_same_across_triangles;
        };

        // Hits that share the entity of the mode share its colour. Both instances show one object
        // inside one assembly, so objects, assemblies and assembly_instances expect equal colours
        // throughout. The primitives mode separates the triangles of one instance and also the
        // same triangle in two instances.
        const Row rows[] =
        {
            { "objects",            true,  true },
            { "object_instances",   false, true },
            { "primitives",         false, false },
            { "assemblies",         true,  true },
            { "assembly_instances", true,  true }
        };

        for (const Row& row : rows)
        {
            MeshProject project(4, 4);
            // Shifting the instances by -1 and 1 along x puts them in the left and right halves of
            // the frame. Both refer to the one object "square", so only the instances differ.
            project.add_square("square", -2.0, true, Vector2f(0.0f), "", Vector3d(-1.0, 0.0, 0.0));
            project.add_instance("square", "square_inst2", Vector3d(1.0, 0.0, 0.0));

            const rendering_test::Render render = render_override(project, row.m_mode);
            EXPECT_EQ(no_material_warning("square_inst") + no_material_warning("square_inst2"), render.m_problems);

            // Pixels (0, 0) and (0, 3) lie in the two triangles of the first instance; pixel
            // (3, 0) in the same triangle of the second.
            EXPECT_EQ(row.m_same_across_instances, pixel(render, 0, 0) == pixel(render, 3, 0));
            EXPECT_EQ(row.m_same_across_triangles, pixel(render, 0, 0) == pixel(render, 0, 3));
            EXPECT_EQ(1.0f, pixel(render, 0, 0).a);
        }
    }

    TEST_CASE(OverrideShading_GivenAMaterial_ShowsItsAlbedoAndItsIdColour)
    {
        MeshProject project(4, 4);
        // The links are made by name: the material asks for "brdf" and the square for "material",
        // so these strings have to match the names given at creation.
        project.m_assembly.bsdfs().insert(LambertianBRDFFactory().create("brdf", ParamArray().insert("reflectance", 0.25f)));
        project.m_assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "brdf")));
        project.add_square("square", -2.0, true, Vector2f(0.0f), "material");

        // The albedo of a Lambertian BRDF is its reflectance, so 0.25 appears unchanged in red,
        // green and blue. With a material bound, the warning about the empty slot must be gone
        // too.
        const rendering_test::Render albedo = render_override(project, "albedo");
        EXPECT_EQ("", albedo.m_problems);
        EXPECT_TRUE(all_pixels_are(albedo, Color4f(0.25f, 0.25f, 0.25f, 1.0f)));

        // One material: one id colour, neither magenta nor black.
        const rendering_test::Render materials = render_override(project, "materials");
        EXPECT_TRUE(all_pixels_are(materials, materials.m_pixels[0]));
        // Magenta is what this mode shows for a hit without a material, so a lost binding would be
        // caught here.
        EXPECT_NEQ(Color4f(1.0f, 0.0f, 1.0f, 1.0f), materials.m_pixels[0]);
        EXPECT_NEQ(Color4f(0.0f, 0.0f, 0.0f, 1.0f), materials.m_pixels[0]);
    }

    TEST_CASE(OverrideShading_Wireframes_PaintTheEdgesWhite)
    {
        // The pixel centres on the square's diagonal, one per row, lie on an edge, in
        // world space and on the screen.
        for (const char* mode : { "world_space_wireframe", "screen_space_wireframe" })
        {
            MeshProject project(4, 4);
            project.add_square("square", -2.0, true);

            const rendering_test::Render render = render_override(project, mode);

            std::size_t edge_pixels = 0;
            for (const Color4f& p : render.m_pixels)
            {
                // An edge is exactly opaque white. The rest is blue 0.8 weighted by an alpha of
                // 0.5, that is (0, 0, 0.4, 0.5).
                if (p == Color4f(1.0f))
                    ++edge_pixels;
                else EXPECT_FEQ(Color4f(0.0f, 0.0f, 0.8f * 0.5f, 0.5f), p);
            }
            // The loop alone would accept a frame without edges or one that is all white. The
            // count rules out both: 4 rows with one diagonal pixel each give 4.
            EXPECT_EQ(4, edge_pixels);
        }
    }

    TEST_CASE(OverrideShading_WorldSpacePosition_NormalisesByTheSceneBox)
    {
        // The scene box is the square, flat along z: blue 0 everywhere; red and green
        // the pixel centre's place across the square.
        MeshProject project(4, 4);
        project.add_square("square", -2.0, true);

        const rendering_test::Render render = render_override(project, "world_space_position");

        for (std::size_t y = 0; y < 4; ++y)
        {
            for (std::size_t x = 0; x < 4; ++x)
            {
                const Color4f& p = render.m_pixels[y * 4 + x];
                // The box has no extent along z, so a plain division by its size would be 0 / 0.
                // The exact comparison with 0 also fails on a NaN.
                EXPECT_EQ(0.0f, p.b);
                // The centre of column x lies at (x + 0.5) / 4 of the width: 0.125 for x = 0 and
                // 0.875 for x = 3.
                EXPECT_FEQ_EPS(0.125f + 0.25f * x, p.r, 1.0e-5f);
                // Row 0 is the top of the frame while world y points up, so green falls as the row
                // number grows: 0.875 in row 0, 0.125 in row 3.
                EXPECT_FEQ_EPS(0.875f - 0.25f * y, p.g, 1.0e-5f);
            }
        }
    }

    // Camera rays carry differentials only where a shader reads them: the ray spread
    // mode, as the override or as a material's surface shader, sees those of a pinhole
    // camera's rays widened by a diffuse bounce, and so shows grey on every pixel.
    TEST_CASE(RaySpread_AsOverrideOrAsAMaterialsSurfaceShader_ShowsTheSpreadOfTheBouncedRay)
    {
        // The first pass uses the override on a material that names no surface shader; the second
        // sets no override and lets the material name "spread" itself.
        for (const bool as_override : { true, false })
        {
            MeshProject project(4, 4, "1 1");
            project.m_assembly.bsdfs().insert(LambertianBRDFFactory().create("brdf", ParamArray().insert("reflectance", 0.5f)));
            project.m_assembly.surface_shaders().insert(
                DiagnosticSurfaceShaderFactory().create("spread", ParamArray().insert("mode", "ray_spread")));
            project.m_assembly.materials().insert(
                GenericMaterialFactory().create(
                    "material",
                    as_override
                        ? ParamArray().insert("bsdf", "brdf")
                        : ParamArray().insert("bsdf", "brdf").insert("surface_shader", "spread")));
            project.add_square("square", -2.0, true, Vector2f(0.0f), "material");

            const rendering_test::Render render =
                as_override
                    ? render_override(project, "ray_spread")
                    : rendering_test::render(*project.m_project);
            EXPECT_EQ("", render.m_problems);
            // The loop below would pass on an empty frame, so the 4 * 4 pixels are asserted first.
            ASSERT_EQ(16, render.m_pixels.size());

            for (const Color4f& p : render.m_pixels)
            {
                // The amount of spread is left open: it only has to be above zero, which a ray
                // without differentials would not give, and equal in the three channels.
                EXPECT_TRUE(p.r > 0.0f);
                EXPECT_EQ(p.r, p.g);
                EXPECT_EQ(p.r, p.b);
            }
        }
    }

    TEST_CASE(Create_TakesTheModeFromTheTableAndTheAmbientOcclusionSettingsOnlyInThatMode)
    {
        // The enumerators index the tables directly, so the entries have to stay in the order of
        // the enum. The loop below checks this for each mode, and that both tables hold the same
        // key at the same index.
        EXPECT_EQ(std::string("coverage"), DiagnosticSurfaceShader::ShadingModeValues[DiagnosticSurfaceShader::Coverage].m_key);
        EXPECT_EQ(std::string("ray_spread"), DiagnosticSurfaceShader::ShadingModeValues[DiagnosticSurfaceShader::RaySpread].m_key);
        // The two tables share their keys, the mode names, but differ in their values: an
        // enumerator in ShadingModeValues, a label for display in ShadingModeNames.
        EXPECT_EQ(std::string("Barycentric Coordinates"), DiagnosticSurfaceShader::ShadingModeNames[3].m_value);

        for (std::size_t i = 0; i < DiagnosticSurfaceShader::ShadingModeCount; ++i)
        {
            EXPECT_EQ(i, static_cast<std::size_t>(DiagnosticSurfaceShader::ShadingModeValues[i].m_value));
            EXPECT_EQ(
                std::string(DiagnosticSurfaceShader::ShadingModeValues[i].m_key),
                std::string(DiagnosticSurfaceShader::ShadingModeNames[i].m_key));
        }

        // The metadata's items map every label to its name; the settings of the ambient
        // occlusion mode follow as a parameter set.
        const DictionaryArray metadata = DiagnosticSurfaceShaderFactory().get_input_metadata();
        // Entries 0 and 1 are read by index below, so a different count has to end the case here.
        ASSERT_EQ(2, metadata.size());
        EXPECT_EQ(std::string("ambient_occlusion"), metadata[1].get<std::string>("name"));
        EXPECT_EQ(std::string("dictionary"), metadata[1].get<std::string>("type"));
        EXPECT_TRUE(metadata[1].dictionary("parameters").strings().exist("max_distance"));
        EXPECT_TRUE(metadata[1].dictionary("parameters").strings().exist("samples"));
        // The items are keyed by label, so "World-Space Wireframe" leads to world_space_wireframe.
        // Adding or removing a mode in this list changes the count.
        EXPECT_EQ(25, metadata[0].dictionary("items").strings().size());
        EXPECT_EQ(std::string("world_space_wireframe"), metadata[0].dictionary("items").get<std::string>("World-Space Wireframe"));
        EXPECT_EQ(std::string("rebuild_form"), metadata[0].get<std::string>("on_change"));

        // The mode has a documented default: leaving it out is no error.
        const std::string log = global_log_test::logged([]() { DiagnosticSurfaceShaderFactory().create("d", ParamArray()); });
        // The parameters were empty, so a complaint about the absent mode would show up in this
        // text.
        EXPECT_EQ("", global_log_test::problems(log));
    }
}
