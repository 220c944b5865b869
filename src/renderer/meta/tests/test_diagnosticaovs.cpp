/*
 * Checks the AOVs that show how a frame was rendered: invalid samples, pixel error, sample count,
 * time and variation. Accumulators or the tests themselves first store raw values in the first
 * channel of an AOV image. Frame::post_process_aov_images() then replaces them in place by
 * colours, so raw values have to be read before that call and colours after it. Pixels outside the
 * crop window must keep what they held. Most colours come from a palette of 256 entries, and a
 * value between two entries is interpolated.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/diagnosticaovs.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_AOV_DiagnosticAOVs)
{
    using namespace foundation;
    using namespace renderer;

    // The colour map is a flat table of three floats per entry, so entry i starts at 3 * i. The
    // tests use 0 as the first entry and 255 as the last.
    std::vector<float> palette_entry(const std::size_t i)
    {
        return
            std::vector<float>{
                InfernoColorMapLinearRGB[3 * i + 0],
                InfernoColorMapLinearRGB[3 * i + 1],
                InfernoColorMapLinearRGB[3 * i + 2] };
    }

    std::vector<float> rgb(const float r, const float g, const float b)
    {
        return std::vector<float>{ r, g, b };
    }

    // Stores a raw value in the form the accumulators leave it, in the first channel with the
    // others at 0. This lets the remapping be tested without rendering any sample.
    void set_first_channel(const Frame& frame, const char* name, const std::size_t x, const std::size_t y, const float value)
    {
        frame.aovs().get_by_name(name)->get_image().set_pixel(x, y, Color3f(value, 0.0f, 0.0f));
    }

    // Used for the computed grey of valid pixels, where rounding may differ; the fixed colours are
    // compared exactly. Vectors of different lengths are never near, which also keeps the loop
    // within both of them.
    bool near(const std::vector<float>& expected, const std::vector<float>& actual)
    {
        if (expected.size() != actual.size())
            return false;

        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            if (std::abs(expected[i] - actual[i]) > 1.0e-6f)
                return false;
        }

        return true;
    }

    // Each model name has to lead to a factory whose metadata, entity and default image agree with
    // the row. These AOVs take an output file name as their one input.
    TEST_CASE(Factories_DescribeAndCreateTheirModels)
    {
        const struct { const char* m_model; const char* m_label; const char* m_entity_name; } rows[] =
        {
            { "invalid_samples_aov",    "Invalid Samples",      "invalid_samples" },
            { "pixel_error_aov",        "Pixel Error",          "pixel_error" },
            { "pixel_sample_count_aov", "Pixel Sample Count",   "pixel_sample_count" },
            { "pixel_time_aov",         "Pixel Time",           "pixel_time" },
            { "pixel_variation_aov",    "Pixel Variation",      "pixel_variation" }
        };

        const AOVFactoryRegistrar registrar{SearchPaths()};

        for (const auto& row : rows)
        {
            const IAOVFactory* factory = registrar.lookup(row.m_model);
            ASSERT_TRUE(factory != nullptr);

            const Dictionary metadata = factory->get_model_metadata();
            EXPECT_EQ(std::string(row.m_model), metadata.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), metadata.strings().get("label"));
            EXPECT_FALSE(metadata.strings().exist("default_model"));
            EXPECT_EQ(std::vector<std::string>{ "output_filename" }, metadata_test::names_of(factory->get_input_metadata()));

            // A frame of 3 x 3 in tiles of 2 x 2 has incomplete tiles at its edges. Pixel (2, 2)
            // lies in the last of them, so reading it shows that the image covers the whole frame
            // and starts out black.
            auto_release_ptr<Frame> frame = aov_test::create_frame_with_aovs("3 3", "2 2", { row.m_model });
            const AOV* aov = frame->aovs().get_by_name(row.m_entity_name);
            ASSERT_TRUE(aov != nullptr);
            EXPECT_EQ(std::string(row.m_model), aov->get_model());
            EXPECT_EQ(3, aov->get_channel_count());
            EXPECT_FALSE(aov->has_color_data());
            EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, row.m_entity_name, 2, 2));
        }

        auto_release_ptr<Frame> frame = aov_test::create_frame_with_aovs("3 3", "2 2", { "pixel_sample_count_aov" });
        // The model name alone does not prove the class of the entity, so the concrete type is
        // checked as well.
        EXPECT_TRUE(dynamic_cast<PixelSampleCountAOV*>(frame->aovs().get_by_name("pixel_sample_count")) != nullptr);
    }

    TEST_CASE(InvalidSamples_MarksPixelsByTheirSamples_AndPaintsTheCropWindow)
    {
        auto_release_ptr<Frame> frame =
            aov_test::create_frame_with_aovs("4 4", "4 4", { "invalid_samples_aov" }, ParamArray().insert("crop_window", "0 0 2 2"));
        // Three different channels, so that a wrong weight or a swapped channel changes the
        // luminance expected after the post-processing.
        frame->image().set_pixel(0, 0, Color4f(1.0f, 0.5f, 0.25f, 1.0f));

        auto_release_ptr<AOVAccumulator> accumulator = frame->aovs().get_by_name("invalid_samples")->create_accumulator();
        accumulator->on_tile_begin(*frame, 0, 0, 3);

        ShadingResult valid, invalid;
        valid.clear(0);
        invalid.clear(0);
        // One NaN channel is enough to make the whole sample invalid.
        invalid.m_main[1] = std::numeric_limits<float>::quiet_NaN();

        // Pixel (0, 0): three valid samples; (1, 0): one invalid among three; (3, 3)
        // lies outside the crop window.
        const struct { Vector2i m_pi; bool m_one_invalid; } pixels[] =
        {
            { Vector2i(0, 0), false }, { Vector2i(1, 0), true }, { Vector2i(3, 3), true }
        };

        for (const auto& pixel : pixels)
        {
            accumulator->on_pixel_begin(pixel.m_pi);
            for (std::size_t s = 0; s < 3; ++s)
            {
                const PixelContext pixel_context(pixel.m_pi, Vector2d(0.5, 0.5));
                // The invalid sample comes second of three, with a valid one after it: later valid
                // samples must not clear the mark of the pixel.
                accumulator->write(
                    pixel_context, aov_test::unread_shading_point(), ShadingComponents(), AOVComponents(),
                    pixel.m_one_invalid && s == 1 ? invalid : valid);
            }
            accumulator->on_pixel_end(pixel.m_pi);
        }

        // Closes the tile before the image is read; the pixel and tile calls have to be paired in
        // this order around the writes.
        accumulator->on_tile_end(*frame, 0, 0);

        // The raw marks are 2 for a pixel with valid samples only, 1 for one with an invalid
        // sample and 0 for none. Pixel (3, 3) keeps 0 although an invalid sample was written to
        // it, because it is outside the crop window.
        EXPECT_EQ(rgb(2.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 0, 0));
        EXPECT_EQ(rgb(1.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 1, 0));
        EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 3, 3));

        frame->post_process_aov_images();

        // A valid pixel shows a fifth of the luminance of the rendered colour: 0.2 * (0.2127 +
        // 0.3576 + 0.0180), about 0.118.
        const float g = 0.2f * (0.212671f * 1.0f + 0.715160f * 0.5f + 0.072169f * 0.25f);
        EXPECT_TRUE(near(rgb(g, g, g), aov_test::read_aov_pixel(*frame, "invalid_samples", 0, 0)));
        EXPECT_EQ(rgb(1.0f, 0.0f, 1.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 1, 0));
        // This pixel received no sample but lies inside the crop window, whose bounds are
        // inclusive, so it is painted cyan. Pixel (3, 3) also has mark 0 but stays black.
        EXPECT_EQ(rgb(0.0f, 1.0f, 1.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 2, 2));
        EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "invalid_samples", 3, 3));
    }

    TEST_CASE(PixelSampleCount_RemapsFromTheStoredMinimumToTheStoredOrLargestMaximum)
    {
        // Pixel (0, 0) holds the minimum, (1, 0) 100 samples.
        const struct { std::uint64_t m_min_spp; std::uint64_t m_max_spp; } rows[] =
        {
            { 0, 0 },       // the largest count found is the maximum
            { 16, 64 },     // counts above the maximum get the last entry
            { 4, 100 }
        };

        for (const auto& row : rows)
        {
            auto_release_ptr<Frame> frame =
                aov_test::create_frame_with_aovs("3 1", "3 1", { "pixel_sample_count_aov" }, ParamArray().insert("crop_window", "0 0 1 0"));
            // The range comes from the frame, not from the pixels. A maximum of 0 stands for none
            // given, and the largest count inside the crop window, 100 in the first row, takes its
            // place.
            set_pixel_sample_count_range(*frame, row.m_min_spp, row.m_max_spp);

            set_first_channel(*frame, "pixel_sample_count", 0, 0, row.m_min_spp == 0 ? 0.0f : static_cast<float>(row.m_min_spp));
            set_first_channel(*frame, "pixel_sample_count", 1, 0, 100.0f);
            // The raw 50 has to survive the post-processing, as the last check of the loop shows.
            set_first_channel(*frame, "pixel_sample_count", 2, 0, 50.0f);     // outside the crop window

            frame->post_process_aov_images();

            EXPECT_EQ(palette_entry(0), aov_test::read_aov_pixel(*frame, "pixel_sample_count", 0, 0));
            // The same 100 samples reach the last entry in three ways: as the largest count found,
            // clamped from above the maximum of 64, and as the maximum itself.
            EXPECT_EQ(palette_entry(255), aov_test::read_aov_pixel(*frame, "pixel_sample_count", 1, 0));
            EXPECT_EQ(rgb(50.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "pixel_sample_count", 2, 0));
        }

        // A range of 0 to 0 over counts of 4 to 16 maps to 0 .. 16: 4 is a quarter up.
        auto_release_ptr<Frame> frame = aov_test::create_frame_with_aovs("2 1", "2 1", { "pixel_sample_count_aov" });
        set_first_channel(*frame, "pixel_sample_count", 0, 0, 4.0f);
        set_first_channel(*frame, "pixel_sample_count", 1, 0, 16.0f);
        frame->post_process_aov_images();

        // The position in the palette is 4 / 16 * 255 = 63.75, so the colour is a quarter of entry
        // 63 and three quarters of entry 64. Had the range started at the smallest count found, 4
        // would have mapped to entry 0.
        const std::vector<float> a = palette_entry(63), b = palette_entry(64);
        const std::vector<float> quarter = aov_test::read_aov_pixel(*frame, "pixel_sample_count", 0, 0);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_FEQ_EPS(a[c] * 0.25f + b[c] * 0.75f, quarter[c], 1.0e-5f);
        EXPECT_EQ(palette_entry(255), aov_test::read_aov_pixel(*frame, "pixel_sample_count", 1, 0));
    }

    // The range is fixed and does not follow the values found: with a range up to 3, the value 0.5
    // would land far below the middle.
    TEST_CASE(PixelVariation_RemapsTheRangeZeroToOne)
    {
        auto_release_ptr<Frame> frame = aov_test::create_frame_with_aovs("2 1", "2 1", { "pixel_variation_aov" });
        set_first_channel(*frame, "pixel_variation", 0, 0, 0.5f);
        set_first_channel(*frame, "pixel_variation", 1, 0, 3.0f);
        frame->post_process_aov_images();

        // 0.5 * 255 = 127.5 lies halfway between entries 127 and 128, so both weigh the same.
        const std::vector<float> a = palette_entry(127), b = palette_entry(128);
        const std::vector<float> half = aov_test::read_aov_pixel(*frame, "pixel_variation", 0, 0);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_FEQ_EPS((a[c] + b[c]) * 0.5f, half[c], 1.0e-5f);
        // 3 is above the range and is clamped to the last entry.
        EXPECT_EQ(palette_entry(255), aov_test::read_aov_pixel(*frame, "pixel_variation", 1, 0));
    }

    TEST_CASE(PixelError_RemapsTheDistanceToTheReferenceImage_OrStaysBlackWithoutOne)
    {
        const char* FilePath = "unit tests/outputs/test_diagnosticaovs_reference.exr";

        // The float format keeps 0.1 as the very value the frame is given below. A narrower format
        // would round it and leave pixel (1, 0) with a small error instead of 0.
        Image reference(3, 1, 3, 1, 4, PixelFormatFloat);
        for (std::size_t x = 0; x < 3; ++x)
            reference.set_pixel(x, 0, Color4f(0.1f, 0.1f, 0.1f, 1.0f));

        // The file has to be complete before the loop, since the first row names it as the frame's
        // reference image.
        GenericImageFileWriter writer(FilePath);
        writer.append_image(&reference);
        writer.write();

        const struct { const char* m_reference; std::vector<float> m_differing; std::vector<float> m_equal; } rows[] =
        {
            { FilePath, palette_entry(255), palette_entry(0) },
            { "", rgb(0.0f, 0.0f, 0.0f), rgb(0.0f, 0.0f, 0.0f) }
        };

        for (const auto& row : rows)
        {
            auto_release_ptr<Frame> frame =
                aov_test::create_frame_with_aovs(
                    "3 1", "3 1", { "pixel_error_aov" },
                    ParamArray().insert("reference_image", row.m_reference).insert("crop_window", "0 0 1 0"));

            // Pixel (0, 0) differs by (0.3, 0.4, 0), (1, 0) equals the reference, (2, 0)
            // is outside the crop window.
            frame->image().set_pixel(0, 0, Color4f(0.4f, 0.5f, 0.1f, 1.0f));
            frame->image().set_pixel(1, 0, Color4f(0.1f, 0.1f, 0.1f, 1.0f));
            frame->image().set_pixel(2, 0, Color4f(0.4f, 0.5f, 0.1f, 1.0f));
            // The error is computed here from the frame's image and the reference, so no
            // accumulator is needed and the pixels just have to be set before this call.
            frame->post_process_aov_images();

            // The distance is sqrt(0.09 + 0.16) = 0.5 and is the largest in the crop window, so it
            // maps to the last entry. On a fixed range of 0 to 1 it would land in the middle of
            // the palette.
            EXPECT_EQ(row.m_differing, aov_test::read_aov_pixel(*frame, "pixel_error", 0, 0));
            EXPECT_EQ(row.m_equal, aov_test::read_aov_pixel(*frame, "pixel_error", 1, 0));
            // This pixel differs from the reference as much as pixel (0, 0) does, so it would get
            // a colour if the crop window were ignored.
            EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "pixel_error", 2, 0));
        }
    }

    // The samples of pixel (0, 0) take about 8 ms of this thread's processor time, those
    // of pixel (1, 0) about 1 ms, far apart so that a hiccup of a loaded machine cannot
    // swap them; pixel (2, 0) has no sample, (3, 0) is outside the crop window.
    TEST_CASE(PixelTime_SumsTheRenderingThreadsTimeOverPasses_AndRemapsItsRange)
    {
        auto_release_ptr<Frame> frame =
            aov_test::create_frame_with_aovs("4 1", "4 1", { "pixel_time_aov" }, ParamArray().insert("crop_window", "0 0 2 0"));
        auto_release_ptr<AOVAccumulator> accumulator = frame->aovs().get_by_name("pixel_time")->create_accumulator();

        // Measures processor time of this thread, so time during which the thread is not running
        // does not count. That is why the samples below spin instead of sleeping, which would use
        // next to none.
        const ThreadProcessorTimer timer;
        const auto spin = [&timer](const std::uint64_t microseconds)
        {
            // The timer is read in nanoseconds, hence the factor of 1000. Waiting for a difference
            // makes the time spent at least the one asked for.
            const std::uint64_t begin = timer.read();
            while (timer.read() - begin < microseconds * 1000) {}
        };

        // Two passes over the same tile, because the time of the second must be added to that of
        // the first and not replace it.
        for (std::size_t pass = 0; pass < 2; ++pass)
        {
            accumulator->on_tile_begin(*frame, 0, 0, 2);

            // Pixel 2 is left out on purpose. Pixel 3 goes through the same calls as the others,
            // so that its time can be seen to be dropped.
            for (const int x : { 0, 1, 3 })
            {
                const Vector2i pi(x, 0);
                const PixelContext pixel_context(pi, Vector2d(0.5, 0.5));
                accumulator->on_pixel_begin(pi);

                for (std::size_t s = 0; s < 2; ++s)
                {
                    accumulator->on_sample_begin(pixel_context);
                    // Over two passes of two samples this makes 4 * 2000 = 8000 microseconds for
                    // pixel 0 and 4 * 250 = 1000 for pixel 1.
                    spin(x == 0 ? 2000 : 250);
                    accumulator->on_sample_end(pixel_context);
                }

                accumulator->on_pixel_end(pi);
            }

            accumulator->on_tile_end(*frame, 0, 0);
        }

        const float t0 = aov_test::read_aov_pixel(*frame, "pixel_time", 0, 0)[0];
        const float t1 = aov_test::read_aov_pixel(*frame, "pixel_time", 1, 0)[0];
        // The times are in seconds. The lower bounds are slightly below 0.008 and 0.001 to leave
        // room for rounding, yet far above the half that a single pass would give. The upper
        // bounds are loose because a busy machine can only add time.
        EXPECT_TRUE(t0 >= 0.0079f && t0 < 0.5f);
        EXPECT_TRUE(t1 >= 0.00095f && t1 < t0);
        EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "pixel_time", 3, 0));

        frame->post_process_aov_images();

        // The range runs from the smallest to the largest time in the crop window, so the slowest
        // pixel gets the last entry. The colour of pixel 1 depends on the machine and is not
        // checked.
        EXPECT_EQ(palette_entry(255), aov_test::read_aov_pixel(*frame, "pixel_time", 0, 0));
        // Without samples the time is 0, the smallest of the range, so the pixel gets the first
        // entry. Pixel 3 also holds 0 but keeps its plain black, as it is not remapped.
        EXPECT_EQ(palette_entry(0), aov_test::read_aov_pixel(*frame, "pixel_time", 2, 0));
        EXPECT_EQ(rgb(0.0f, 0.0f, 0.0f), aov_test::read_aov_pixel(*frame, "pixel_time", 3, 0));
    }
}
