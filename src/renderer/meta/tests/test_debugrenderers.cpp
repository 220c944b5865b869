/*
 * Checks the renderers that draw fixed patterns instead of a scene. Tile renderers run over a
 * small frame whose pixels are then read back, while sample renderers run at one position and
 * their shading result is returned. Two helpers do the running: each creates a renderer from the
 * factory it is given, calls it once and releases it. Where it matters, pixels and AOVs hold known
 * values beforehand, so that a test can tell what a renderer wrote from what it left alone.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/debug/blanksamplerenderer.h"
#include "renderer/kernel/rendering/debug/blanktilerenderer.h"
#include "renderer/kernel/rendering/debug/debugsamplerenderer.h"
#include "renderer/kernel/rendering/debug/debugtilerenderer.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <cstddef>

namespace test_debugrenderers
{
    // Renders the sample at that position, the result's AOV 0 set to 0.5 beforehand.
    inline renderer::ShadingResult render_sample(renderer::ISampleRendererFactory& factory, const foundation::Vector2d& position)
    {
        // The factory returns a plain pointer that the caller has to give back with release(), as
        // is done once the sample is rendered.
        renderer::ISampleRenderer* sample_renderer = factory.create(3);

        foundation::Xoroshiro128plus rng;
        renderer::SamplingContext sampling_context(rng, renderer::SamplingContext::QMCMode, 2, 0);
        renderer::AOVAccumulatorContainer aov_accumulators;

        renderer::ShadingResult result;
        result.m_aov_count = 1;
        // None of the tests expects a main colour of 0.3, so a renderer that forgets to write it
        // is noticed. The different value in the AOV shows whether the renderer touched that too.
        result.m_main = foundation::Color4f(0.3f);
        result.m_aovs[0] = foundation::Color4f(0.5f);

        sample_renderer->render_sample(
            sampling_context,
            renderer::PixelContext(foundation::Vector2i(0, 0), position),
            position,
            aov_accumulators,
            result);

        sample_renderer->release();
        return result;
    }

    inline void render_tile(renderer::ITileRendererFactory& factory, const renderer::Frame& frame, const std::size_t x, const std::size_t y)
    {
        // Nothing sets this switch, so the renderer has no reason to stop before the tile is
        // complete.
        foundation::AbortSwitch abort_switch;
        renderer::ITileRenderer* tile_renderer = factory.create(0);
        tile_renderer->render_tile(frame, x, y, 0, abort_switch);
        tile_renderer->release();
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_Debug_BlankAndDebugRenderers)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(BlankTileRenderer_FillsTheWholeTileWithOpaqueBlackWhateverTheCropWindow)
    {
        // A width of 6 with tiles of 4 leaves the second tile just columns 4 and 5. The crop
        // window ends at pixel (1, 1), inside the first tile, so none of the pixels checked below
        // belongs to it.
        const auto_release_ptr<Frame> frame =
            rendering_test::create_frame("6 4", "4 4", ParamArray().insert("crop_window", "0 0 1 1"));
        // Grey beforehand, so that the opaque black found later can only come from the renderer.
        frame->image().tile(1, 0).clear(Color4f(0.5f));

        BlankTileRendererFactory factory;
        test_debugrenderers::render_tile(factory, *frame, 1, 0);

        for (std::size_t y = 0; y < 4; ++y)
        {
            for (std::size_t x = 4; x < 6; ++x)
            {
                Color4f c;
                frame->image().get_pixel(x, y, c);
                EXPECT_EQ(Color4f(0.0f, 0.0f, 0.0f, 1.0f), c);
            }
        }
    }

    TEST_CASE(DebugTileRenderer_DrawsACheckerboardWithMarkedCorners)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("3 2", "3 2");

        DebugTileRendererFactory factory;
        test_debugrenderers::render_tile(factory, *frame, 0, 0);

        // Indexed by row and then column. The corners are red at (0, 0), green at (2, 0), white at
        // (0, 1) and blue at (2, 1). A width of 3 leaves one column between them, where the two
        // greys of the board show: 0.8 in the first row and 0.6 in the second.
        const Color4f expected[2][3] =
        {
            { Color4f(1.0f, 0.0f, 0.0f, 1.0f), Color4f(0.8f, 0.8f, 0.8f, 1.0f), Color4f(0.0f, 1.0f, 0.0f, 1.0f) },
            { Color4f(1.0f, 1.0f, 1.0f, 1.0f), Color4f(0.6f, 0.6f, 0.6f, 1.0f), Color4f(0.0f, 0.0f, 1.0f, 1.0f) }
        };

        for (std::size_t y = 0; y < 2; ++y)
        {
            for (std::size_t x = 0; x < 3; ++x)
            {
                Color4f c;
                frame->image().get_pixel(x, y, c);
                EXPECT_FEQ(expected[y][x], c);
            }
        }
    }

    // The only pixel is all four corners at once, so the marks overwrite one another. Blue, the
    // mark at the largest x and y, has to be the one that remains, which ties the test to the
    // order in which the marks are drawn.
    TEST_CASE(DebugTileRenderer_GivenOnePixelTile_EndsBlue)
    {
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("1 1", "1 1");

        DebugTileRendererFactory factory;
        test_debugrenderers::render_tile(factory, *frame, 0, 0);

        Color4f c;
        frame->image().get_pixel(0, 0, c);
        EXPECT_EQ(Color4f(0.0f, 0.0f, 1.0f, 1.0f), c);
    }

    TEST_CASE(BlankSampleRenderer_GivesATransparentBlackMainColourAndKeepsTheAOVs)
    {
        BlankSampleRendererFactory factory;
        const ShadingResult result = test_debugrenderers::render_sample(factory, Vector2d(0.3, 0.7));

        // Alpha is 0 as well, unlike the blank tile renderer, whose black is opaque.
        EXPECT_EQ(Color4f(0.0f), result.m_main);
        EXPECT_EQ(Color4f(0.5f), result.m_aovs[0]);
        EXPECT_TRUE(result.is_valid());
    }

    TEST_CASE(DebugSampleRenderer_DrawsACrossAndACircleInBlackOnWhite)
    {
        struct Row
        {
            double  m_x;
            double  m_y;
            bool    m_black;
        };

        // The lines have a thickness: y = 0.503 is 0.003 away from the horizontal line and still
        // black. The last two rows lie about 0.424 and 0.633 from the centre, on either side of
        // the circle and away from both lines, so they are white.
        const Row rows[] =
        {
            { 0.5,      0.5,    true },     // centre
            { 0.25,     0.25,   false },    // 0.354 from the centre, inside the circle
            { 0.5,      0.1,    true },     // on the vertical line
            { 0.9,      0.503,  true },     // on the horizontal line
            { 0.8517876, 0.8517876, true },  // on the circle of radius 0.4975, off the lines
            { 0.5,      0.003,  true },
            { 0.2,      0.8,    false },
            { 0.99,     0.1,    false }
        };

        DebugSampleRendererFactory factory;

        for (const Row& row : rows)
        {
            const ShadingResult result = test_debugrenderers::render_sample(factory, Vector2d(row.m_x, row.m_y));

            // Color4f(1.0f) sets all four channels, so the white is as opaque as the black.
            EXPECT_EQ(row.m_black ? Color4f(0.0f, 0.0f, 0.0f, 1.0f) : Color4f(1.0f), result.m_main);
            EXPECT_EQ(Color4f(0.5f), result.m_aovs[0]);
        }
    }

    TEST_CASE(DiagnosticRenderers_HaveNoStatistics)
    {
        BlankTileRendererFactory blank_tile;
        DebugTileRendererFactory debug_tile;
        BlankSampleRendererFactory blank_sample;
        DebugSampleRendererFactory debug_sample;

        // The two kinds of renderers have no common type here, hence two arrays and two loops. The
        // arrays hold plain pointers, so each loop must release its renderers after asking for
        // their statistics.
        ITileRenderer* tile_renderers[] = { blank_tile.create(0), debug_tile.create(1) };
        ISampleRenderer* sample_renderers[] = { blank_sample.create(0), debug_sample.create(1) };

        for (ITileRenderer* r : tile_renderers)
        {
            EXPECT_EQ("", r->get_statistics().to_string());
            r->release();
        }

        for (ISampleRenderer* r : sample_renderers)
        {
            EXPECT_EQ("", r->get_statistics().to_string());
            r->release();
        }
    }
}
