/*
 * Checks a post-processing stage that stamps a bar with a logo and text along the bottom of a
 * frame. Most tests create a stage from parameters, begin a frame on it so that it reads them, and
 * then execute it on a white frame; executing draws with what was read at that beginning, not with
 * later changes. The results are judged from pixels: by finding where the bar starts, by checking
 * colours, or by comparing whole images, one stamped from a format with variables and one from the
 * text they should turn into.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/lanterrow.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_PostProcessingStage_RenderStampPostProcessingStage)
{
    // Prefix of the messages logged while a frame begins. It holds the path of the stage, so the
    // name here and the one given in create_stage() have to change together.
    const std::string Context = "while preparing post-processing stage \"/stamp\" for rendering a frame: ";

    // A frame of 640 x 480 white pixels.
    auto_release_ptr<Frame> create_white_frame(const char* resolution = "640 480")
    {
        auto_release_ptr<Frame> frame = FrameFactory::create("frame", ParamArray().insert("resolution", resolution));

        // White serves as the untouched background, which bar_top() recognizes by exact
        // comparison.
        frame->image().clear(Color4f(1.0f));

        return frame;
    }

    auto_release_ptr<PostProcessingStage> create_stage(const ParamArray& params)
    {
        return RenderStampPostProcessingStageFactory().create("stamp", params);
    }

    Color4f pixel(const Frame& frame, const std::size_t x, const std::size_t y)
    {
        Color4f color;
        frame.image().get_pixel(x, y, color);
        return color;
    }

    // The first row of the bar, found from the bottom along a column that no text reaches.
    std::size_t bar_top(const Frame& frame)
    {
        // y is one past the row being looked at, so the unsigned count stops at 0 without
        // wrapping. A frame without a bar gives its height, one covered entirely gives 0. Column
        // 635 has to exist, so the frame must be at least 636 pixels wide.
        std::size_t y = frame.image().properties().m_canvas_height;

        while (y > 0 && pixel(frame, 635, y - 1) != Color4f(1.0f))
            --y;

        return y;
    }

    TEST_CASE(Execute_GivenTheDefaults_DrawsTheBarTheLogoAndTheText)
    {
        auto_release_ptr<Frame> frame = create_white_frame();
        auto_release_ptr<PostProcessingStage> stage = create_stage(ParamArray());

        EXPECT_TRUE(project_test::begin_frame(*stage));
        stage->execute(*frame);

        // h = 14, m = 4: the bar spans rows 458 to 479, black at 95 % over white.
        const Color4f bar(0.05f, 0.05f, 0.05f, 1.0f);
        // The bar is h + 2m = 14 + 8 = 22 rows high, and 480 - 22 = 458. Its grey is the 5 % of
        // white that shows through: 0.05 x 1 + 0.95 x 0 = 0.05.
        EXPECT_EQ(458, bar_top(*frame));
        EXPECT_FEQ(bar, pixel(*frame, 0, 458));
        EXPECT_FEQ(bar, pixel(*frame, 639, 479));
        EXPECT_EQ(Color4f(1.0f), pixel(*frame, 320, 457));

        // The logo, 16 x 15 pixels at (6, 461), and the text from (28, 462) on, leave
        // the bar alone elsewhere.
        std::size_t logo_pixels = 0, text_pixels = 0;

        for (std::size_t y = 458; y < 480; ++y)
        {
            for (std::size_t x = 0; x < 640; ++x)
            {
                // Blending can round, so a pixel within 1e-5 of the bar colour counts as plain
                // bar.
                if (feq(pixel(*frame, x, y), bar, 1.0e-5f))
                    continue;

                if (x >= 6 && x < 22 && y >= 461 && y < 476)
                    ++logo_pixels;
                else if (x >= 28 && y >= 462 && y < 480)
                    ++text_pixels;
                else EXPECT_TRUE(false);
            }
        }

        // These macros take the reference first: the logo must change fewer than 241 and more than
        // 60 of its 240 pixels, and the text more than 50.
        EXPECT_LT(16 * 15 + 1, logo_pixels);
        EXPECT_GT(16 * 15 / 4, logo_pixels);
        EXPECT_GT(50, text_pixels);
    }

    TEST_CASE(OnFrameBegin_ReadsTheParametersAndReplacesScalesOutOfRange)
    {
        struct Row
        {
            const char*     m_name;
            const char*     m_value;
            std::size_t     m_bar_top;
            std::string     m_log;
        };

        // At scale 2 the bar is 2 x 22 = 44 rows high, hence 480 - 44 = 436. Rejected scales fall
        // back to 1 and give the default 458, as does an empty text, which still keeps the height
        // of one line. Two lines need 22 + 15.4 = 37.4 rows, so the top edge lies at 442.6 and the
        // bar starts in row 442.
        const Row rows[] =
        {
            { "scale_factor",   "2",        436,    "" },
            { "scale_factor",   "0.05",     458,    "error: " + Context + "invalid value \"0.05\" for parameter \"scale_factor\"; continuing using value \"1\".\n" },
            { "scale_factor",   "0",        458,    "error: " + Context + "invalid value \"0\" for parameter \"scale_factor\"; continuing using value \"1\".\n" },
            { "scale_factor",   "-1",       458,    "error: " + Context + "invalid value \"-1\" for parameter \"scale_factor\"; continuing using value \"1\".\n" },
            { "scale_factor",   "25",       458,    "error: " + Context + "invalid value \"25\" for parameter \"scale_factor\"; continuing using value \"1\".\n" },
            { "scale_factor",   "big",      458,    "error: " + Context + "invalid value \"big\" for parameter \"scale_factor\"; continuing using value \"1\".\n" },
            // Two lines: the bar grows by 1.1 x 14 pixels upwards.
            { "format_string",  "one\ntwo", 442,    "" },
            { "format_string",  "",         458,    "" }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<PostProcessingStage> stage = create_stage(ParamArray().insert(row.m_name, row.m_value));

            bool result = false;
            // Only the beginning of the frame is captured, as this is where values are checked. A
            // bad value is logged but doesn't fail the frame, so the result is true for every row.
            const std::string log = global_log_test::logged([&]() { result = project_test::begin_frame(*stage); });
            EXPECT_TRUE(result);
            EXPECT_EQ(row.m_log, log);

            auto_release_ptr<Frame> frame = create_white_frame();
            stage->execute(*frame);
            EXPECT_EQ(row.m_bar_top, bar_top(*frame));
        }
    }

    TEST_CASE(OnFrameBegin_TakesParameterChangesOnlyWhenTheFrameBegins)
    {
        auto_release_ptr<PostProcessingStage> stage = create_stage(ParamArray());
        project_test::begin_frame(*stage);

        // Changes the parameters after they were read: the next execute still draws one line, and
        // the second line appears only after another begin_frame.
        stage->get_parameters().insert("format_string", "one\ntwo");

        auto_release_ptr<Frame> before = create_white_frame();
        stage->execute(*before);
        EXPECT_EQ(458, bar_top(*before));

        project_test::begin_frame(*stage);

        auto_release_ptr<Frame> after = create_white_frame();
        stage->execute(*after);
        EXPECT_EQ(442, bar_top(*after));
    }

    TEST_CASE(Execute_ReplacesEveryVariableByItsValue)
    {
        // A format with variables and the text it should expand to; drawing both makes the check
        // independent of how glyphs look. {unknown} stands on both sides because a name that isn't
        // a variable is drawn as it is.
        struct Row
        {
            const char*     m_format;
            std::string     m_text;
        };

        const Row rows[] =
        {
            { "{lib-name} {lib-version}",       std::string(Lanterrow::get_lib_name()) + " " + Lanterrow::get_lib_version() },
            { "{lib-config} {lib-cpu-features}", std::string(Lanterrow::get_lib_configuration()) + " " + Lanterrow::get_lib_cpu_features() },
            { "{lib-build-date} {lib-build-time}", std::string(Lanterrow::get_lib_compilation_date()) + " " + Lanterrow::get_lib_compilation_time() },
            { "Time: {render-time} {unknown}",  "Time: " + pretty_time(2.5, 1) + " {unknown}" }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<PostProcessingStage> with_variables = create_stage(ParamArray().insert("format_string", row.m_format));
            auto_release_ptr<PostProcessingStage> with_values = create_stage(ParamArray().insert("format_string", row.m_text));
            project_test::begin_frame(*with_variables);
            project_test::begin_frame(*with_values);

            auto_release_ptr<Frame> lhs = create_white_frame();
            auto_release_ptr<Frame> rhs = create_white_frame();
            // Only lhs needs the time, since the other stage's format is already plain text.
            lhs->render_info().insert("render_time", 2.5);
            with_variables->execute(*lhs);
            with_values->execute(*rhs);

            EXPECT_TRUE(rendering_test::read_image(*lhs) == rendering_test::read_image(*rhs));
        }

        // The peak memory is the process's own, read when the stamp is drawn (after the
        // frames are made, the largest allocations here).
        {
            auto_release_ptr<Frame> lhs = create_white_frame();
            auto_release_ptr<Frame> rhs = create_white_frame();

            // The frames exist already when the peak is read, because a peak never falls: a large
            // allocation after this line could raise the value that the stage prints, and the
            // images would differ.
            const std::uint64_t peak = System::get_peak_process_virtual_memory_size();
            EXPECT_GT(0, peak);

            auto_release_ptr<PostProcessingStage> with_variables = create_stage(ParamArray().insert("format_string", "{lib-version} {peak-memory}"));
            auto_release_ptr<PostProcessingStage> with_values =
                create_stage(ParamArray().insert("format_string", std::string(Lanterrow::get_lib_version()) + " " + pretty_size(peak, 1)));
            project_test::begin_frame(*with_variables);
            project_test::begin_frame(*with_values);

            with_variables->execute(*lhs);
            with_values->execute(*rhs);

            EXPECT_TRUE(rendering_test::read_image(*lhs) == rendering_test::read_image(*rhs));
        }

        // Without a render time, the time is 0.
        auto_release_ptr<PostProcessingStage> with_variable = create_stage(ParamArray().insert("format_string", "{render-time}"));
        auto_release_ptr<PostProcessingStage> with_value = create_stage(ParamArray().insert("format_string", pretty_time(0.0, 1)));
        project_test::begin_frame(*with_variable);
        project_test::begin_frame(*with_value);

        auto_release_ptr<Frame> lhs = create_white_frame();
        auto_release_ptr<Frame> rhs = create_white_frame();
        // A missing render time is a normal case and logs nothing. The variable is replaced during
        // drawing, so this is the call whose log is captured.
        const std::string log = global_log_test::logged([&]() { with_variable->execute(*lhs); });
        with_value->execute(*rhs);

        EXPECT_EQ("", log);
        EXPECT_TRUE(rendering_test::read_image(*lhs) == rendering_test::read_image(*rhs));
    }

    TEST_CASE(Execute_GivenAnImageSmallerThanTheStamp_ClipsEverything)
    {
        auto_release_ptr<Frame> frame = create_white_frame("12 6");
        // At scale 4 the bar is 4 x 22 = 88 rows high, so in an image of 6 rows its top would lie
        // at row -82, and drawing has to clip at the edges. bar_top() can't be used here, as the
        // image is only 12 pixels wide.
        auto_release_ptr<PostProcessingStage> stage = create_stage(ParamArray().insert("scale_factor", 4));

        project_test::begin_frame(*stage);
        stage->execute(*frame);

        // The bar covers the whole image; the logo and the text fall outside it.
        for (std::size_t y = 0; y < 6; ++y)
        {
            for (std::size_t x = 0; x < 12; ++x)
                EXPECT_FEQ(Color4f(0.05f, 0.05f, 0.05f, 1.0f), pixel(*frame, x, y));
        }
    }

    TEST_CASE(GetInputMetadata_StartsWithTheOrder)
    {
        const RenderStampPostProcessingStageFactory factory;
        const DictionaryArray metadata = factory.get_input_metadata();

        // ASSERT_EQ ends the test when the count is off, so the indices below only reach existing
        // entries.
        ASSERT_EQ(3, metadata.size());
        EXPECT_EQ(std::string("order"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("format_string"), metadata[1].strings().get("name"));
        EXPECT_EQ(std::string("lanterrow {lib-version} | Time: {render-time}"), metadata[1].strings().get("default"));
        // This limit agrees with the scale of 25 being refused when a frame begins.
        EXPECT_EQ(std::string("20.0"), metadata[2].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("Render Stamp"), factory.get_model_metadata().strings().get("label"));
    }
}
