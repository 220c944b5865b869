/*
 * Tests the uniform and the texture-controlled pixel renderers by replacing the real sample
 * renderer with one that records its calls. Fixture owns a 4 x 4 frame, a framebuffer and a
 * Capture; its sample renderer factory and the renderers created from it share that Capture by
 * reference. A test sets the Capture's thresholds, renders single pixels through Fixture, then
 * inspects the recorded samples, the developed colour, the log or the statistics. The Capture and
 * the framebuffer keep their contents between renders, so tests that loop over several cases reset
 * them before each one. White samples make the expected colour independent of the sample count, so
 * a pixel comes out white if at least one valid sample was kept, and empty otherwise.
 */
#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/hash.h"
#include "foundation/math/qmc.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace test_pixelrenderers
{
    // What a CapturingSampleRenderer saw of one sample.
    struct CapturedSample
    {
        foundation::Vector2i    m_pixel;
        // Position in the whole image, with 0 to 1 spanning its full width and height, not in
        // pixels.
        foundation::Vector2d    m_position;
        // Instance number of the sampling context at the time of the call, which shows where in
        // its sequence the pixel renderer was.
        std::size_t             m_instance;
    };

    // State shared between a test and the sample renderers, acting as both input and output: the
    // test sets the thresholds and the renderers add to the counts.
    struct Capture
    {
        // The size of this list is also the running sample number that the two thresholds are
        // compared with. Clearing it therefore restarts both the invalid samples and the abort
        // countdown.
        std::vector<CapturedSample>     m_samples;
        std::size_t                     m_invalid_samples = 0;     // the first ones are NaN
        std::size_t                     m_renderer_count = 0;
        // The same switch is passed to the pixel renderer, so an abort raised inside a sample is
        // seen by the loop that requested it.
        foundation::AbortSwitch         m_abort_switch;
        std::size_t                     m_abort_at = 0;             // the sample that aborts, 0 for none
    };

    // Captures every sample and answers opaque white, after the first invalid ones.
    class CapturingSampleRenderer
      : public renderer::ISampleRenderer
    {
      public:
        explicit CapturingSampleRenderer(Capture& capture)
          : m_capture(capture)
        {
        }

        // Destroys the object itself, so an instance must have been created with new, as the
        // factory below does.
        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
            LOG_INFO(renderer::global_logger(), "capturing sample renderer");
        }

        void render_sample(
            renderer::SamplingContext&      sampling_context,
            const renderer::PixelContext&   pixel_context,
            const foundation::Vector2d&     image_point,
            renderer::AOVAccumulatorContainer& aov_accumulators,
            renderer::ShadingResult&        shading_result) override
        {
            // Recorded before anything else, so the sample numbers used below start at 1 and
            // include the current sample.
            m_capture.m_samples.push_back({ pixel_context.get_pixel_coords(), image_point, sampling_context.m_instance });

            // Since the count is at least 1 here, a threshold of 0 never matches. The aborting
            // sample still returns its colour, so it counts as a sample taken.
            if (m_capture.m_samples.size() == m_capture.m_abort_at)
                m_capture.m_abort_switch.abort();

            // Three more dimensions.
            sampling_context.split_in_place(3, 1);

            // With a threshold of 3, samples 1 to 3 are NaN and sample 4 onward is opaque white. A
            // threshold of 0 makes no sample invalid.
            shading_result.m_main =
                m_capture.m_samples.size() <= m_capture.m_invalid_samples
                    ? foundation::Color4f(std::numeric_limits<float>::quiet_NaN())
                    : foundation::Color4f(1.0f);
        }

        foundation::StatisticsVector get_statistics() const override
        {
            foundation::Statistics stats;
            // The count comes from the shared Capture, so it covers the samples of all the
            // renderers attached to it, not just this one.
            stats.insert("captured", m_capture.m_samples.size());
            return foundation::StatisticsVector::make("capturing sample renderer statistics", stats);
        }

      private:
        Capture& m_capture;
    };

    class CapturingSampleRendererFactory
      : public renderer::ISampleRendererFactory
    {
      public:
        explicit CapturingSampleRendererFactory(Capture& capture)
          : m_capture(capture)
        {
        }

        // Fixture holds its factory as a plain member, which must not be released this way; this
        // is for factories created with new.
        void release() override
        {
            delete this;
        }

        // Counts the renderers handed out, so a test can tell how many a pixel renderer factory
        // asked for. The caller has to release the returned object. The thread index plays no
        // part.
        renderer::ISampleRenderer* create(const std::size_t thread_index) override
        {
            ++m_capture.m_renderer_count;
            return new CapturingSampleRenderer(m_capture);
        }

      private:
        Capture& m_capture;
    };

    // A pixel renderer of a factory over a 4 x 4 frame with a box filter of radius 0.5,
    // rendering into a framebuffer of the whole frame.
    struct Fixture
    {
        foundation::auto_release_ptr<renderer::Frame>   m_frame;
        // Declared before the factory that keeps a reference to it, so it is destroyed after that
        // factory.
        Capture                                         m_capture;
        CapturingSampleRendererFactory                  m_sample_renderer_factory;
        // Left empty, for the tests that do not look at accumulators.
        renderer::AOVAccumulatorContainer               m_aov_accumulators;
        renderer::ShadingResultFrameBuffer              m_framebuffer;
        renderer::TileStack                             m_aov_tiles;

        Fixture()
          : m_frame(
                renderer::rendering_test::create_frame(
                    "4 4",
                    "4 4",
                    renderer::ParamArray().insert("filter", "box").insert("filter_size", "0.5")))
          , m_sample_renderer_factory(m_capture)
          , m_framebuffer(4, 4, 0)
        {
            m_framebuffer.clear();
        }

        // The factory lives only until this function returns, while the tests go on using the
        // renderer it created. The auto_release_ptr releases that renderer at the end of the test,
        // before the fixture's members are destroyed.
        foundation::auto_release_ptr<renderer::IPixelRenderer> create_uniform(const renderer::ParamArray& params)
        {
            renderer::UniformPixelRendererFactory factory(*m_frame, &m_sample_renderer_factory, params);
            return foundation::auto_release_ptr<renderer::IPixelRenderer>(factory.create(0));
        }

        // Shorthand that renders with the fixture's empty accumulators. The pass hash defaults to
        // 0, which makes the sample positions of a given pixel repeatable.
        void render_pixel(
            renderer::IPixelRenderer&           pixel_renderer,
            const int                           x,
            const int                           y,
            const std::uint32_t                 pass_hash = 0)
        {
            render_pixel(pixel_renderer, x, y, pass_hash, m_aov_accumulators);
        }

        void render_pixel(
            renderer::IPixelRenderer&           pixel_renderer,
            const int                           x,
            const int                           y,
            const std::uint32_t                 pass_hash,
            renderer::AOVAccumulatorContainer&  aov_accumulators)
        {
            // The frame is one 4 x 4 tile, so tile (0, 0) covers it entirely and a pixel has the
            // same coordinates in the image and in the tile. That is why the same x and y are
            // passed twice. The bounds are inclusive, hence a maximum of (3, 3).
            pixel_renderer.render_pixel(
                *m_frame,
                m_frame->image().tile(0, 0),
                m_aov_tiles,
                foundation::AABB2i(foundation::Vector2i(0, 0), foundation::Vector2i(3, 3)),
                pass_hash,
                foundation::Vector2i(x, y),
                foundation::Vector2i(x, y),
                aov_accumulators,
                m_framebuffer,
                m_capture.m_abort_switch);
        }

        // The developed pixel.
        foundation::Color4f developed(const std::size_t x, const std::size_t y)
        {
            // Develops the whole framebuffer into a temporary four-channel float tile and picks
            // one pixel from it. The accumulated values in the framebuffer are not what a test
            // should compare with a colour; the developed ones are.
            foundation::Tile tile(4, 4, 4, foundation::PixelFormatFloat);
            renderer::TileStack no_aovs;
            m_framebuffer.develop_to_tile(tile, no_aovs);

            foundation::Color4f c;
            tile.get_pixel(x, y, c);
            return c;
        }
    };

    // Writes a grey image of that value for a sample-count texture.
    inline std::string write_grey_image(const char* name, const float value)
    {
        // The path is relative to the working directory, so the tests must run from the directory
        // that contains the unit tests folder.
        const std::string path = std::string("unit tests/outputs/") + name;

        foundation::Image image(8, 8, 8, 8, 3, foundation::PixelFormatFloat);
        // A constant image gives the same value wherever it is looked up, so its 8 x 8 size does
        // not have to match the 4 x 4 frame.
        image.clear(foundation::Color3f(value));

        foundation::GenericImageFileWriter writer(path.c_str());
        writer.append_image(&image);
        writer.write();

        return path;
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_Final_UniformPixelRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;
    using test_pixelrenderers::Fixture;

    TEST_CASE_F(RenderPixel_GivenOneSampleWithoutForcedAntialiasing_SamplesThePixelCenter, Fixture)
    {
        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "1"));

        // Pixel (1, 2) has different coordinates in x and y, so a swap of the two would be caught.
        render_pixel(*pixel_renderer, 1, 2);

        // Asserted instead of merely expected, because the next lines index the first sample.
        ASSERT_EQ(1, m_capture.m_samples.size());
        EXPECT_EQ(Vector2i(1, 2), m_capture.m_samples[0].m_pixel);
        // The centre of pixel (1, 2) is (1.5, 2.5) in pixels, or (0.375, 0.625) of the image.
        // These values are exact in binary, so exact equality is possible.
        EXPECT_EQ(Vector2d(1.5 / 4.0, 2.5 / 4.0), m_capture.m_samples[0].m_position);
        EXPECT_EQ(Color4f(1.0f), developed(1, 2));
    }

    TEST_CASE_F(RenderPixel_GivenForcedAntialiasing_TakesTheSampleFromThePixelsSequence, Fixture)
    {
        auto_release_ptr<IPixelRenderer> pixel_renderer =
            create_uniform(ParamArray().insert("samples", "1").insert("force_antialiasing", "true"));

        const std::uint32_t pass_hash = 12345;
        render_pixel(*pixel_renderer, 3, 1, pass_hash);

        // The pixel's sequence starts at the hash of the pass hash and the pixel index;
        // the box filter of radius 0.5 maps u to an offset of -u or u - 0.5.
        const std::uint32_t instance = hash_uint32(pass_hash + 1 * 4 + 3);
        const double u = radical_inverse_base2<double>(instance);
        const double v = fast_radical_inverse<double>(1, instance);
        // The two halves of the unit interval cover the two sides of the pixel centre: u = 0.25
        // gives -0.25 and u = 0.75 gives 0.25. The offset stays within half a pixel.
        const double dx = u < 0.5 ? -u : u - 0.5;
        const double dy = v < 0.5 ? -v : v - 0.5;

        ASSERT_EQ(1, m_capture.m_samples.size());
        EXPECT_FEQ_EPS(Vector2d((3.5 + dx) / 4.0, (1.5 + dy) / 4.0), m_capture.m_samples[0].m_position, 1.0e-6);
        // The context has already moved on when the sample renderer is called: the position was
        // drawn from this instance, and the recorded number is that of the following one.
        EXPECT_EQ(instance + 1, m_capture.m_samples[0].m_instance);
    }

    TEST_CASE_F(RenderPixel_PlacesTheSamplesOfAPixelTheSameWayForTheSamePassOnly, Fixture)
    {
        const ParamArray params = ParamArray().insert("samples", "8");
        auto_release_ptr<IPixelRenderer> first = create_uniform(params);
        // A second renderer with equal settings shows that the positions depend on the pixel and
        // the pass, and not on what a particular renderer did before.
        auto_release_ptr<IPixelRenderer> second = create_uniform(params);

        render_pixel(*first, 2, 2, 7);
        render_pixel(*second, 2, 2, 7);
        render_pixel(*second, 2, 2, 8);

        // Samples 0 to 7 come from the first renderer in pass 7, 8 to 15 from the second in pass
        // 7, and 16 to 23 from the second in pass 8.
        ASSERT_EQ(24, m_capture.m_samples.size());

        for (std::size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(m_capture.m_samples[i].m_position, m_capture.m_samples[8 + i].m_position);
            EXPECT_NEQ(m_capture.m_samples[i].m_position, m_capture.m_samples[16 + i].m_position);

            // Inside the pixel's filter support.
            const Vector2d& p = m_capture.m_samples[i].m_position;
            // Pixel 2 has its centre at 2.5 and the filter reaches 0.5 to either side, so
            // positions lie between 2 / 4 and 3 / 4 of the image.
            EXPECT_TRUE(p[0] >= 2.0 / 4.0 && p[0] <= 3.0 / 4.0);
            EXPECT_TRUE(p[1] >= 2.0 / 4.0 && p[1] <= 3.0 / 4.0);
        }
    }

    TEST_CASE_F(RenderPixel_GivenAnAbortDuringThePixel_StopsAtTheNextPollAndKeepsTheSamplesTaken, Fixture)
    {
        struct Row
        {
            std::size_t     m_abort_at;
            std::size_t     m_taken;
        };

        // The abort switch is polled every 16 samples. An abort during sample 1 is noticed after
        // 16 samples, one during sample 16 is noticed at once, and one during sample 17 has to
        // wait until 32. The last row never aborts and takes the full 1000.
        const Row rows[] =
        {
            { 1, 16 },
            { 16, 16 },
            { 17, 32 },
            { 0, 1000 },
        };

        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "1000"));

        for (const Row& row : rows)
        {
            m_capture.m_samples.clear();
            // An abort stays set until it is cleared, so without this the rows after the first
            // would start out aborted.
            m_capture.m_abort_switch.clear();
            m_capture.m_abort_at = row.m_abort_at;
            m_framebuffer.clear();

            render_pixel(*pixel_renderer, 1, 1);

            EXPECT_EQ(row.m_taken, m_capture.m_samples.size());
            // The developed colour is an average over the samples actually taken, so a pixel cut
            // short at 16 of 1000 samples is still pure white and not darkened.
            EXPECT_EQ(Color4f(1.0f), developed(1, 1));
        }
    }

    TEST_CASE_F(RenderPixel_GivenZeroSamples_LeavesThePixelEmpty, Fixture)
    {
        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "0"));

        render_pixel(*pixel_renderer, 0, 0);

        // No sample is requested at all, and developing a pixel without any samples yields
        // transparent black.
        EXPECT_TRUE(m_capture.m_samples.empty());
        EXPECT_EQ(Color4f(0.0f), developed(0, 0));
    }

    TEST_CASE_F(RenderPixel_GivenInvalidSamples_IgnoresThemAndReportsThePixel, Fixture)
    {
        struct Row
        {
            std::size_t     m_invalid;
            const char*     m_message;
        };

        const Row rows[] =
        {
            { 3, "warning: 3 samples at pixel (1, 0) had nan, negative or infinite components and were ignored.\n" },
            { 1, "warning: 1 sample at pixel (1, 0) had nan, negative or infinite components and was ignored.\n" }
        };

        for (const Row& row : rows)
        {
            // A new renderer for each row starts with a fresh count of reported pixels, so the
            // limit on warnings cannot affect the result.
            auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "4"));
            m_capture.m_samples.clear();
            // The invalid samples come first, so valid ones follow in the same pixel and must
            // still be accumulated.
            m_capture.m_invalid_samples = row.m_invalid;
            m_framebuffer.clear();

            // The capture has to exist before the pixel is rendered, since the warning is written
            // during that call.
            const CapturedGlobalLog log;
            render_pixel(*pixel_renderer, 1, 0);

            EXPECT_EQ(row.m_message, log.text());
            // The first float of a framebuffer pixel holds the accumulated sample weight, which is
            // 1 per sample with this filter. Of 4 samples, 1 remains after 3 invalid ones and 3
            // remain after a single one.
            EXPECT_EQ(4.0f - row.m_invalid, reinterpret_cast<const float*>(m_framebuffer.pixel(1, 0))[0]);
        }
    }

    TEST_CASE_F(RenderPixel_ReportsTheFirstFivePixelsWithInvalidSamplesThenOnceThatMoreFollow, Fixture)
    {
        // One renderer is used for all the pixels because it carries the count of reported pixels
        // from one to the next.
        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "1"));

        std::vector<std::string> messages;

        for (int i = 0; i < 8; ++i)
        {
            // Restarts the sample numbering, so that the single sample of this pixel is number 1
            // and falls within the invalid ones.
            m_capture.m_samples.clear();
            m_capture.m_invalid_samples = 1;

            // A separate capture per iteration keeps the messages of each pixel apart. The eight
            // pixels fill the first two rows of the frame.
            const CapturedGlobalLog log;
            render_pixel(*pixel_renderer, i % 4, i / 4);
            messages.push_back(log.text());
        }

        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(messages[i].find("1 sample at pixel") != std::string::npos);

        // Index 5 is the sixth bad pixel: it triggers the notice in place of its own warning, and
        // the pixels after it log nothing.
        EXPECT_EQ("warning: more invalid samples found, omitting warning messages for brevity.\n", messages[5]);
        EXPECT_EQ("", messages[6]);
        EXPECT_EQ("", messages[7]);
    }

    TEST_CASE_F(Create_GivenNoSampleCount_TakesTheDefault64WithoutAMessage, Fixture)
    {
        // The parameters hold a sampling mode but no sample count, so the count has to come from
        // the default.
        UniformPixelRendererFactory factory(*m_frame, &m_sample_renderer_factory, ParamArray().insert("sampling_mode", "qmc"));

        const CapturedGlobalLog log;
        // Two renderers for two thread indices, as a multithreaded render would request them. Both
        // creations fall within the captured log, so a message from either one would be seen.
        IPixelRenderer* first = factory.create(0);
        IPixelRenderer* second = factory.create(1);

        EXPECT_EQ("", log.text());
        EXPECT_EQ(64, first->get_max_samples_per_pixel());
        // Each pixel renderer asked the factory for one sample renderer of its own.
        EXPECT_EQ(2, m_capture.m_renderer_count);

        // These are raw pointers without an auto_release_ptr around them, so they must be released
        // by hand.
        first->release();
        second->release();
    }

    TEST_CASE_F(PrintSettings_LogsTheSettingsThenTheSampleRenderers, Fixture)
    {
        // A count above 999 shows that the number is printed with a thousands separator.
        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "1024"));

        const CapturedGlobalLog log;
        pixel_renderer->print_settings();

        // The whole text is compared, so this also fixes the order: the pixel renderer's own
        // settings first, then the line of the sample renderer it uses.
        EXPECT_EQ(
            "info: uniform pixel renderer settings:\n"
            "info:   samples                       1,024\n"
            "info:   force anti-aliasing           off\n"
            "info: capturing sample renderer\n",
            log.text());
    }

    TEST_CASE_F(GetStatistics_HoldsTheSamplingDimensionsThenTheSampleRenderers, Fixture)
    {
        auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "2"));
        render_pixel(*pixel_renderer, 0, 0);

        const std::string text = pixel_renderer->get_statistics().to_string();

        EXPECT_TRUE(text.find("generic sample generator statistics:") != std::string::npos);
        EXPECT_TRUE(text.find("max sampling dimension") != std::string::npos);
        // A sample uses two dimensions for its position in the pixel and three more that the
        // capturing renderer splits off, which makes an average of 5.
        EXPECT_TRUE(text.find("avg 5.0") != std::string::npos);
        // A larger offset in the text means that the sample renderer's statistics come after the
        // sampling dimensions.
        EXPECT_TRUE(text.find("capturing sample renderer statistics:") > text.find("max sampling dimension"));
    }

    TEST_CASE_F(RenderPixel_FramesThePixelForTheAccumulators, Fixture)
    {
        // Declared outside the inner block because the accumulator still writes to it when it is
        // released at the end of that block.
        aov_test::Journal journal;

        {
            AOVAccumulatorContainer aov_accumulators;
            // The container takes over the accumulator, so destroying the container is what
            // produces the released entry.
            aov_accumulators.insert(auto_release_ptr<AOVAccumulator>(new aov_test::JournalAccumulator("aov", journal)));

            auto_release_ptr<IPixelRenderer> pixel_renderer = create_uniform(ParamArray().insert("samples", "2"));
            // The pass hash must be spelled out here to reach the overload that accepts other
            // accumulators.
            render_pixel(*pixel_renderer, 2, 3, 0, aov_accumulators);
        }

        // With two samples in the pixel there is still one begin and one end, so the pair frames
        // the pixel and not its samples.
        const std::vector<std::string> expected = { "aov pixel_begin 2 3", "aov pixel_end 2 3", "aov released" };
        EXPECT_EQ(expected, journal);
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_Final_TextureControlledPixelRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using test_pixelrenderers::Fixture;

    TEST_CASE_F(RenderPixel_TakesTheSampleCountBlendedByTheTexture, Fixture)
    {
        struct Row
        {
            float           m_value;
            const char*     m_min;
            const char*     m_max;
            std::size_t     m_expected;
        };

        // The count is min + value x (max - min), rounded to the nearest integer. For the second
        // row this is 1 + 0.25 x 3 = 1.75, hence 2. The values 0 and 1 give exactly the minimum
        // and the maximum.
        const Row rows[] =
        {
            { 0.5f,  "0", "64", 32 },
            { 0.25f, "1", "4",  2 },        // 1.75 rounds up
            { 0.0f,  "0", "64", 0 },
            { 1.0f,  "3", "5",  5 }
        };

        for (const Row& row : rows)
        {
            TextureControlledPixelRendererFactory factory(
                *m_frame,
                &m_sample_renderer_factory,
                ParamArray().insert("min_samples", row.m_min).insert("max_samples", row.m_max));

            // The rows reuse one file name, so the image is rewritten and then loaded into this
            // row's new factory. The texture is loaded before the factory creates its renderer.
            ASSERT_TRUE(factory.load_texture(test_pixelrenderers::write_grey_image("test_pixelrenderers_grey.exr", row.m_value).c_str()));

            IPixelRenderer* pixel_renderer = factory.create(0);
            m_capture.m_samples.clear();
            m_framebuffer.clear();

            render_pixel(*pixel_renderer, 2, 1);

            EXPECT_EQ(row.m_expected, m_capture.m_samples.size());
            // A texture value that leads to a count of 0 leaves the pixel empty, just as a uniform
            // count of 0 does.
            EXPECT_EQ(row.m_expected > 0 ? Color4f(1.0f) : Color4f(0.0f), developed(2, 1));

            // Released by hand while the factory of this row still exists, since the pointer is a
            // raw one.
            pixel_renderer->release();
        }
    }

    TEST_CASE_F(LoadTexture_GivenMissingFile_ReturnsFalse, Fixture)
    {
        TextureControlledPixelRendererFactory factory(*m_frame, &m_sample_renderer_factory, ParamArray());

        // A file that cannot be found is reported through the return value, which the caller has
        // to check.
        EXPECT_FALSE(factory.load_texture("unit tests/inputs/test_pixelrenderers_missing.exr"));
    }

    TEST_CASE_F(GetMaxSamplesPerPixel_ReturnsTheMaximumCount, Fixture)
    {
        TextureControlledPixelRendererFactory factory(
            *m_frame,
            &m_sample_renderer_factory,
            ParamArray().insert("min_samples", "2").insert("max_samples", "9"));
        ASSERT_TRUE(factory.load_texture(test_pixelrenderers::write_grey_image("test_pixelrenderers_grey.exr", 0.5f).c_str()));

        IPixelRenderer* pixel_renderer = factory.create(0);
        // The upper limit is returned whatever the texture holds: a value of 0.5 would blend to 2
        // + 0.5 x 7 = 5.5, yet the answer is 9.
        EXPECT_EQ(9, pixel_renderer->get_max_samples_per_pixel());
        pixel_renderer->release();
    }
}
