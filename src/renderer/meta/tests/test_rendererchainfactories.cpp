/*
 * Checks how string parameters become a tiled rendering chain, from the pixel renderer factory
 * through the shading result framebuffer and tile renderer factories to the frame renderer. Chain
 * runs the four creation calls on a small frame and keeps the parts, the overall result and the
 * logged text. Its cases start from the working set given by generic_chain(), change or remove
 * entries, then compare the log, or render and look at pixels and sample counts. The last case
 * needs no chain and checks how a child parameter block takes values from its parent.
 */
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/rendererchainfactories.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

namespace test_rendererchainfactories
{
    // The parts of the tiled chain made from the parameters, over a position sample
    // renderer, and what their making logged.
    struct Chain
    {
        // Declared first because members are destroyed in reverse order: the frame then outlives
        // the factories and the renderer created with it.
        foundation::auto_release_ptr<renderer::Frame>                               m_frame;
        foundation::auto_release_ptr<renderer::rendering_test::PositionSampleRendererFactory> m_sample_renderer_factory;
        foundation::auto_release_ptr<renderer::IPixelRendererFactory>               m_pixel_renderer_factory;
        foundation::auto_release_ptr<renderer::IShadingResultFrameBufferFactory>    m_framebuffer_factory;
        foundation::auto_release_ptr<renderer::ITileRendererFactory>                m_tile_renderer_factory;
        foundation::auto_release_ptr<renderer::IFrameRenderer>                      m_frame_renderer;
        bool                                                                        m_succeeded;
        std::string                                                                 m_log;

        // Passing false leaves m_sample_renderer_factory null, and that null reaches the pixel and
        // tile renderer calls, which lets a case test their reports about a missing sample
        // renderer.
        explicit Chain(const renderer::ParamArray& params, const bool with_sample_renderer = true)
          : m_frame(renderer::rendering_test::create_frame("16 8", "8 8"))
        {
            if (with_sample_renderer)
                m_sample_renderer_factory.reset(new renderer::rendering_test::PositionSampleRendererFactory(*m_frame));

            // The caller's set stays unchanged because the two modes go into a copy. They are
            // inserted after the caller's entries, so they hold for every chain built here.
            renderer::ParamArray all = params;
            all.insert("spectrum_mode", "rgb");
            all.insert("sampling_mode", "qmc");

            // Capturing starts once the frame and the sample renderer factory exist, so m_log
            // holds only what the four creation calls report.
            const renderer::global_log_test::CapturedGlobalLog log;

            // The first call that fails stops the && sequence, and the members that later calls
            // would fill stay null. The order also follows the data: the tile renderer call takes
            // the pixel renderer and framebuffer factories filled in before it, and the frame
            // renderer call takes the tile renderer factory.
            m_succeeded =
                renderer::create_pixel_renderer_factory(all, *m_frame, m_sample_renderer_factory.get(), m_pixel_renderer_factory) &&
                renderer::create_shading_result_framebuffer_factory(all, *m_frame, m_framebuffer_factory) &&
                renderer::create_tile_renderer_factory(
                    all, *m_frame, m_sample_renderer_factory.get(), m_pixel_renderer_factory.get(),
                    m_framebuffer_factory.get(), m_tile_renderer_factory) &&
                renderer::create_frame_renderer(
                    all, *m_frame, m_framebuffer_factory.get(), m_tile_renderer_factory.get(), nullptr, nullptr, m_frame_renderer);

            // The text has to be copied out here, since the capturing object ends with the
            // constructor.
            m_log = log.text();
        }

        ~Chain()
        {
            // Drops the frame renderer ahead of every other member, while the factories and the
            // frame it was created with still exist.
            m_frame_renderer.reset();
        }
    };

    // Gives a set that is sufficient for a working chain, with two threads and two samples per
    // pixel. It is returned by value, so a case can chain more insert() calls; inserting an
    // existing key replaces its value.
    inline renderer::ParamArray generic_chain()
    {
        return
            renderer::ParamArray()
                .insert("pixel_renderer", "uniform")
                .insert("tile_renderer", "generic")
                .insert("frame_renderer", "generic")
                .insert("rendering_threads", "2")
                .insert("uniform_pixel_renderer", renderer::ParamArray().insert("samples", "2"));
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_RendererChainFactories)
{
    using namespace foundation;
    using namespace renderer;
    using test_rendererchainfactories::Chain;
    using test_rendererchainfactories::generic_chain;

    // Each row spoils one entry of a working set, so the failure can only come from that entry.
    TEST_CASE(Create_GivenBadValues_ReportsTheParameterAndTheValueAndMakesNoFrameRenderer)
    {
        struct Row
        {
            const char*     m_name;
            const char*     m_value;
            // The whole expected log, final newline included. One extra message from another step
            // would fail the comparison.
            const char*     m_message;
        };

        // In the first six rows the step that reads the parameter rejects the value; "Generic"
        // shows that case matters. In the last three a later step complains about a part it lacks:
        // frame renderer creation reports the "tile_renderer" row, and tile renderer creation
        // reports the "pixel_renderer" and "shading_result_framebuffer" rows.
        const Row rows[] =
        {
            { "pixel_renderer",             "unifrom",  "error: invalid value for \"pixel_renderer\" parameter: \"unifrom\"; the valid values are \"uniform\" and \"texture\".\n" },
            { "shading_result_framebuffer", "kept",     "error: invalid value for \"shading_result_framebuffer\" parameter: \"kept\"; the valid values are \"ephemeral\" and \"permanent\".\n" },
            { "tile_renderer",              "Generic",  "error: invalid value for \"tile_renderer\" parameter: \"Generic\"; the valid values are \"generic\", \"adaptive\", \"blank\" and \"debug\".\n" },
            { "frame_renderer",             "tiled",    "error: invalid value for \"frame_renderer\" parameter: \"tiled\"; the valid values are \"generic\" and \"progressive\".\n" },
            { "frame_renderer",             "",         "error: invalid value for \"frame_renderer\" parameter: \"\"; the valid values are \"generic\" and \"progressive\".\n" },
            { "pixel_renderer",             "adaptive", "error: invalid value for \"pixel_renderer\" parameter: \"adaptive\"; \"adaptive\" is a tile renderer, chosen by the \"tile_renderer\" parameter; the valid values are \"uniform\" and \"texture\".\n" },
            { "tile_renderer",              "",         "error: cannot use the generic frame renderer without a tile renderer.\n" },
            { "pixel_renderer",             "",         "error: cannot use the generic tile renderer without a pixel renderer.\n" },
            { "shading_result_framebuffer", "",         "error: cannot use the generic tile renderer without a shading result framebuffer.\n" }
        };

        for (const Row& row : rows)
        {
            const Chain chain(generic_chain().insert(row.m_name, row.m_value));

            EXPECT_FALSE(chain.m_succeeded);
            EXPECT_EQ(row.m_message, chain.m_log);
            // Holds for two reasons: most rows fail before the fourth call is reached, while the
            // others need that call to fail without filling in the pointer.
            EXPECT_TRUE(chain.m_frame_renderer.get() == nullptr);
        }
    }

    TEST_CASE(Create_GivenMissingParts_ReportsWhatIsMissing)
    {
        struct Row
        {
            const char*     m_pixel_renderer;
            const char*     m_file_path;
            const char*     m_message;
        };

        // The second row relies on the named image being absent from the test inputs; adding a
        // file with that name would change the outcome.
        const Row rows[] =
        {
            { "texture", "",                                            "error: no texture path was specified for the texture-controlled pixel renderer.\n" },
            { "texture", "unit tests/inputs/test_chain_missing.exr",    "error: could not read the texture specified for the texture-controlled pixel renderer.\n" }
        };

        for (const Row& row : rows)
        {
            // The file path belongs to the renderer's own nested block, not to the top level where
            // the renderer is chosen.
            const Chain chain(
                generic_chain()
                    .insert("pixel_renderer", row.m_pixel_renderer)
                    .insert("texture_controlled_pixel_renderer", ParamArray().insert("file_path", row.m_file_path)));

            EXPECT_FALSE(chain.m_succeeded);
            EXPECT_EQ(row.m_message, chain.m_log);
            EXPECT_TRUE(chain.m_pixel_renderer_factory.get() == nullptr);
        }

        // Only the sample renderer is withheld here. The parameters are valid, so the message
        // comes from the uniform pixel renderer's need for one.
        const Chain without_sample_renderer(generic_chain(), false);
        EXPECT_EQ("error: cannot use the uniform pixel renderer without a sample renderer.\n", without_sample_renderer.m_log);
    }

    // A missing entry is treated differently from an invalid one: it is logged as an error, yet
    // creation goes on with "generic" and succeeds.
    TEST_CASE(Create_GivenFrameRendererWithoutItsParameter_ReportsItAndMakesTheGenericOne)
    {
        ParamArray params = generic_chain();
        params.strings().remove("frame_renderer");

        const Chain chain(params);

        EXPECT_TRUE(chain.m_succeeded);
        EXPECT_EQ("error: required parameter \"frame_renderer\" not found; continuing using value \"generic\".\n", chain.m_log);
        EXPECT_TRUE(chain.m_frame_renderer.get() != nullptr);
    }

    TEST_CASE(Create_GivenDiagnosticTileRenderer_RendersWithoutPixelRenderer)
    {
        ParamArray params = generic_chain().insert("tile_renderer", "debug");
        // With this entry gone, success shows that the "debug" tile renderer does not depend on a
        // chosen pixel renderer.
        params.strings().remove("pixel_renderer");

        Chain chain(params);
        // Stops the case on failure, because the next statements dereference m_frame_renderer,
        // which would be null.
        ASSERT_TRUE(chain.m_succeeded);

        chain.m_frame_renderer->render();
        chain.m_frame_renderer->stop_rendering();

        Color4f c;
        // Column 15, row 7 is the last pixel of the 16 by 8 frame, so rendering has to have
        // covered the far corner too.
        chain.m_frame->image().get_pixel(15, 7, c);
        EXPECT_EQ(Color4f(0.0f, 0.0f, 1.0f, 1.0f), c);
    }

    TEST_CASE(Create_GivenGenericChain_RendersTheFrame)
    {
        // Names the framebuffer kind explicitly. generic_chain() leaves it out, and creation
        // accepts that without a report, unlike a missing "frame_renderer".
        Chain chain(generic_chain().insert("shading_result_framebuffer", "permanent"));
        ASSERT_TRUE(chain.m_succeeded);
        EXPECT_EQ("", chain.m_log);

        chain.m_frame_renderer->render();
        chain.m_frame_renderer->stop_rendering();

        for (std::size_t y = 0; y < 8; ++y)
        {
            // Two is the "samples" value from the "uniform_pixel_renderer" block, so this also
            // proves that the nested block reaches the renderer. Over 16 * 8 = 128 pixels it adds
            // up to 256 samples.
            for (std::size_t x = 0; x < 16; ++x)
                EXPECT_EQ(2, chain.m_sample_renderer_factory->get_sample_count(x, y));
        }
    }

    TEST_CASE(Create_GivenAdaptiveTileRenderer_RendersWithoutPixelRendererUpToItsMaximum)
    {
        // With batches of 4, a minimum of 4 and a maximum of 12, a pixel that never meets the very
        // low noise threshold takes three batches: 4, 8, then 12 samples.
        ParamArray params =
            generic_chain()
                .insert("tile_renderer", "adaptive")
                .insert(
                    "adaptive_tile_renderer",
                    ParamArray()
                        .insert("batch_size", "4")
                        .insert("min_samples", "4")
                        .insert("max_samples", "12")
                        .insert("noise_threshold", "0.0001"));
        params.strings().remove("pixel_renderer");

        Chain chain(params);
        ASSERT_TRUE(chain.m_succeeded);
        EXPECT_EQ("", chain.m_log);

        // The text that logged() gathers is dropped, so this case makes no demand on what
        // rendering itself logs.
        global_log_test::logged([&]()
        {
            chain.m_frame_renderer->render();
            chain.m_frame_renderer->stop_rendering();
        });

        // The sample renderer's colours are noisy: every pixel takes all its samples.
        for (std::size_t y = 0; y < 8; ++y)
        {
            for (std::size_t x = 0; x < 16; ++x)
                EXPECT_EQ(12, chain.m_sample_renderer_factory->get_sample_count(x, y));
        }

        const Chain without_sample_renderer(params, false);
        EXPECT_EQ("error: cannot use the adaptive tile renderer without a sample renderer.\n", without_sample_renderer.m_log);

        // Inserts into a copy, which leaves params as it was for the chains above.
        const Chain without_framebuffer(ParamArray(params).insert("shading_result_framebuffer", ""));
        EXPECT_EQ(
            "error: cannot use the adaptive tile renderer without a shading result framebuffer.\n",
            without_framebuffer.m_log);
    }

    TEST_CASE(GetChildAndInheritGlobals_WritesTheGlobalsOverTheBlock)
    {
        // "rendering_threads" is in both places with different values, so the result shows which
        // one wins. "passes" is only in the parent and "samples" only in the block.
        const ParamArray params =
            ParamArray()
                .insert("rendering_threads", "4")
                .insert("passes", "3")
                .insert("lighting_engine", "pt")
                .insert("block", ParamArray().insert("rendering_threads", "1").insert("samples", "8"));

        const ParamArray block = get_child_and_inherit_globals(params, "block");

        // The parent's 4 replaces the block's own 1, "passes" is added as 3, and the block's 8
        // samples survive.
        EXPECT_EQ(std::string("4"), block.strings().get("rendering_threads"));
        EXPECT_EQ(std::string("3"), block.strings().get("passes"));
        EXPECT_EQ(std::string("8"), block.strings().get("samples"));
        // Not everything in the parent is inherited: "lighting_engine" is set there but must not
        // show up in the block. "spectrum_mode" is set in neither place and must not be made up.
        EXPECT_FALSE(block.strings().exist("lighting_engine"));
        EXPECT_FALSE(block.strings().exist("spectrum_mode"));

        // A block that does not exist is no error; the result then still carries the inherited
        // values.
        EXPECT_EQ(std::string("4"), get_child_and_inherit_globals(params, "missing").strings().get("rendering_threads"));
    }
}
