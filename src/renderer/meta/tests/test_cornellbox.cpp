#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace test_cornellbox
{
    const int Size = 96;

    // The built-in Cornell box on a small frame, path traced with few samples.
    struct Render
    {
        std::vector<foundation::Color4f>    m_pixels;
        renderer::MasterRenderer::RenderingResult m_result;

        explicit Render(const char* thread_count)
        {
            foundation::auto_release_ptr<renderer::Project> project(renderer::CornellBoxProjectFactory::create());
            project->set_frame(
                renderer::rendering_test::create_frame(
                    "96 96", "32 32", renderer::ParamArray().insert("camera", "camera")));

            renderer::ParamArray params;
            params
                .insert("lighting_engine", "pt")
                .insert("sample_renderer", "generic")
                .insert("pixel_renderer", "uniform")
                .insert("tile_renderer", "generic")
                .insert("frame_renderer", "generic")
                .insert("rendering_threads", thread_count)
                .insert("spectrum_mode", "rgb")
                .insert("sampling_mode", "qmc")
                .insert_path("uniform_pixel_renderer.samples", "16")
                .insert_path("pt.max_bounces", "8");

            const foundation::SearchPaths search_paths;
            renderer::MasterRenderer master(*project, params, search_paths);
            renderer::DefaultRendererController controller;
            global_log_test::logged([&]() { m_result = master.render(controller); });

            m_pixels = renderer::rendering_test::read_image(*project->get_frame());
        }

        // The mean colour of a rectangle given in fractions of the frame.
        foundation::Color3f mean(const double x0, const double y0, const double x1, const double y1) const
        {
            foundation::Color3f sum(0.0f);
            std::size_t count = 0;
            for (int y = static_cast<int>(y0 * Size); y < static_cast<int>(y1 * Size); ++y)
            {
                for (int x = static_cast<int>(x0 * Size); x < static_cast<int>(x1 * Size); ++x)
                {
                    const foundation::Color4f& p = m_pixels[y * Size + x];
                    sum += foundation::Color3f(p[0], p[1], p[2]);
                    ++count;
                }
            }
            return sum / static_cast<float>(count);
        }
    };

    float luminance(const foundation::Color3f& c)
    {
        return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_CornellBox)
{
    using namespace foundation;
    using namespace test_cornellbox;

    TEST_CASE(Render_GivesRedAndGreenWallsWhiteWallsAndTheLightAsBrightestRegion)
    {
        const Render render("4");
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        ASSERT_EQ(static_cast<std::size_t>(Size * Size), render.m_pixels.size());

        for (const Color4f& p : render.m_pixels)
        {
            for (std::size_t i = 0; i < 4; ++i)
            {
                EXPECT_TRUE(std::isfinite(p[i]));
                EXPECT_TRUE(p[i] >= 0.0f);
            }
        }

        const Color3f left_wall = render.mean(0.04, 0.30, 0.14, 0.60);
        const Color3f right_wall = render.mean(0.86, 0.30, 0.96, 0.60);
        const Color3f back_wall = render.mean(0.55, 0.25, 0.75, 0.40);
        const Color3f floor = render.mean(0.10, 0.92, 0.25, 0.97);
        const Color3f light = render.mean(0.44, 0.13, 0.56, 0.14);

        EXPECT_TRUE(left_wall[0] > 3.0f * left_wall[1] && left_wall[0] > 3.0f * left_wall[2]);
        EXPECT_TRUE(right_wall[1] > 2.0f * right_wall[0] && right_wall[1] > 2.0f * right_wall[2]);

        // White walls reflect the light's own colour (a warm one): their channel ratios
        // are the light's, within the noise of few samples and the walls' colour bleeding.
        for (const Color3f& white : { back_wall, floor })
        {
            for (std::size_t i = 1; i < 3; ++i)
            {
                const float ratio = (white[i] / white[0]) / (light[i] / light[0]);
                EXPECT_TRUE(ratio > 0.7f && ratio < 1.3f);
            }
        }

        for (const Color3f& region : { left_wall, right_wall, back_wall, floor })
            EXPECT_TRUE(luminance(light) > 2.0f * luminance(region));
    }

    TEST_CASE(Render_AtOneAndEightThreads_GivesTheSameBits)
    {
        const Render one("1");
        const Render eight("8");
        ASSERT_EQ(renderer::MasterRenderer::RenderingResult::Succeeded, one.m_result.m_status);
        EXPECT_EQ(one.m_pixels, eight.m_pixels);
    }
}
