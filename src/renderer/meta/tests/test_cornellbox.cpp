/*
 * Renders the Cornell box and judges the image in two ways. One test compares mean colors of image
 * regions with loose bounds, which tolerate noise. The others compare two renders pixel by pixel
 * for exact equality, once with an additional material in the scene and once with different thread
 * counts.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace test_cornellbox
{
    // Weights the channels by the Rec. 709 luminance factors, which assume linear RGB. They add up
    // to 1, so a grey of 0.5 has luminance 0.5.
    float luminance(const foundation::Color3f& c)
    {
        return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_CornellBox)
{
    using namespace foundation;
    using namespace test_cornellbox;
    using renderer::cornell_box_test::CornellBoxRender;

    const std::size_t Size = 96;

    TEST_CASE(Render_GivesRedAndGreenWallsWhiteWallsAndTheLightAsBrightestRegion)
    {
        const CornellBoxRender render(Size, 16, "4");
        // The status and the pixel count are asserted first, because the region means below make
        // no sense on a failed or incomplete image.
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        ASSERT_EQ(static_cast<std::size_t>(Size * Size), render.m_pixels.size());

        for (const Color4f& p : render.m_pixels)
        {
            for (std::size_t i = 0; i < 4; ++i)
            {
                // Both checks are needed: positive infinity would pass the sign test, and negative
                // values are finite.
                EXPECT_TRUE(std::isfinite(p[i]));
                EXPECT_TRUE(p[i] >= 0.0f);
            }
        }

        // Regions are given as left, top, right and bottom in fractions of the image, with y
        // growing downwards, so they don't depend on Size. The strip for the light is very flat:
        // 0.01 of 96 pixels is less than one row.
        const Color3f left_wall = render.mean(0.04, 0.30, 0.14, 0.60);
        const Color3f right_wall = render.mean(0.86, 0.30, 0.96, 0.60);
        const Color3f back_wall = render.mean(0.55, 0.25, 0.75, 0.40);
        const Color3f floor = render.mean(0.10, 0.92, 0.25, 0.97);
        const Color3f light = render.mean(0.44, 0.13, 0.56, 0.14);

        // Channels are compared with each other and not with fixed values, so the test holds at
        // any overall brightness.
        EXPECT_TRUE(left_wall[0] > 3.0f * left_wall[1] && left_wall[0] > 3.0f * left_wall[2]);
        EXPECT_TRUE(right_wall[1] > 2.0f * right_wall[0] && right_wall[1] > 2.0f * right_wall[2]);

        // White walls reflect the light's own colour (a warm one): their channel ratios
        // are the light's, within the noise of few samples and the walls' colour bleeding.
        for (const Color3f& white : { back_wall, floor })
        {
            for (std::size_t i = 1; i < 3; ++i)
            {
                // Dividing by red removes brightness, which is why the loop starts at channel 1.
                // With a light of (1, 0.8, 0.5), a wall of (0.4, 0.32, 0.2) gives 0.8 / 0.8 = 1
                // for green and 0.5 / 0.5 = 1 for blue.
                const float ratio = (white[i] / white[0]) / (light[i] / light[0]);
                EXPECT_TRUE(ratio > 0.7f && ratio < 1.3f);
            }
        }

        for (const Color3f& region : { left_wall, right_wall, back_wall, floor })
            EXPECT_TRUE(luminance(light) > 2.0f * luminance(region));
    }

    // A material whose surface shader reads ray differentials, bound to nothing, has the
    // camera rays carry them; the image is the same to the bit, since nothing that the
    // box's shading computes depends on them.
    TEST_CASE(Render_WithRayDifferentialsCarried_GivesTheSameBitsAsWithout)
    {
        const auto add_spread_material = [](renderer::Project& project)
        {
            renderer::Assembly& assembly = *project.get_scene()->assemblies().begin();
            // The material below finds this shader by its name "spread", so the two strings must
            // match.
            assembly.surface_shaders().insert(
                renderer::DiagnosticSurfaceShaderFactory().create(
                    "spread", renderer::ParamArray().insert("mode", "ray_spread")));
            assembly.materials().insert(
                renderer::GenericMaterialFactory().create(
                    "unused_material", renderer::ParamArray().insert("surface_shader", "spread")));
        };

        const CornellBoxRender without(32, 8, "2");
        // Size, second argument and thread count equal those of the first render, which leaves the
        // added material as the sole difference.
        const CornellBoxRender with(32, 8, "2", add_spread_material);
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, without.m_result.m_status);
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, with.m_result.m_status);
        EXPECT_EQ(without.m_pixels, with.m_pixels);
    }

    TEST_CASE(Render_AtOneAndEightThreads_GivesTheSameBits)
    {
        const CornellBoxRender one(Size, 16, "1");
        const CornellBoxRender eight(Size, 16, "8");
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, one.m_result.m_status);
        // Floating-point sums depend on their order, so exact equality holds only if neither the
        // samples of a pixel nor the order of adding them depends on how work is shared among
        // threads.
        EXPECT_EQ(one.m_pixels, eight.m_pixels);
    }
}
