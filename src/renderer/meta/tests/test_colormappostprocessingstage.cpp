/*
 * Runs the colour map post-processing stage on small synthetic frames and checks the resulting
 * pixels, the log and the metadata. create_stage and create_frame build the two participants,
 * begin_and_execute begins the stage and then executes it on the frame in place, and pixel reads
 * the result back. Expected colours come from the built-in palettes through palette_entry, from a
 * palette image written by the test itself, or from a second frame rendered differently. A stage
 * has to begin successfully before it executes, since that is where its parameters are read and a
 * palette file is loaded.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_PostProcessingStage_ColorMapPostProcessingStage)
{
    // Prefix of the messages logged while a frame begins. It contains the path of the stage, so it
    // has to match the name used in create_stage, and its trailing space lets the message text be
    // appended directly.
    const std::string Context = "while preparing post-processing stage \"/color_map\" for rendering a frame: ";

    // The fixed name shows up in every expected log as "/color_map".
    auto_release_ptr<PostProcessingStage> create_stage(const ParamArray& params)
    {
        return ColorMapPostProcessingStageFactory().create("color_map", params);
    }

    // A frame whose main image holds colour(x, y) at every pixel.
    auto_release_ptr<Frame> create_frame(
        const std::size_t                                               width,
        const std::size_t                                               height,
        const char*                                                     tile_size,
        const std::function<Color4f(std::size_t, std::size_t)>&         color)
    {
        // Sizes are passed as text, width first: a 20 by 10 frame gets the resolution "20 10". The
        // tile size is a parameter of its own, so that tests can place tile borders inside the
        // image or avoid them.
        ParamArray params;
        params.insert("resolution", to_string(width) + " " + to_string(height));
        params.insert("tile_size", tile_size);
        auto_release_ptr<Frame> frame = FrameFactory::create("frame", params);

        for (std::size_t y = 0; y < height; ++y)
        {
            for (std::size_t x = 0; x < width; ++x)
                frame->image().set_pixel(x, y, color(x, y));
        }

        return frame;
    }

    // Equal channels make the luminance equal to the value, up to rounding, so tests can choose
    // luminances directly.
    Color4f grey(const float value)
    {
        return Color4f(value, value, value, 1.0f);
    }

    Color4f pixel(const Frame& frame, const std::size_t x, const std::size_t y)
    {
        Color4f color;
        frame.image().get_pixel(x, y, color);
        return color;
    }

    // The palette is a flat array of RGB triples: index 4 reads the floats 12, 13 and 14. The
    // index is not checked, so it must stay below the number of entries, 9 for jet and 256 for
    // inferno.
    Color3f palette_entry(const float* palette, const std::size_t index)
    {
        return Color3f(palette[index * 3 + 0], palette[index * 3 + 1], palette[index * 3 + 2]);
    }

    // Begins the stage, then runs it on the frame; what it logged.
    std::string begin_and_execute(PostProcessingStage& stage, const Frame& frame)
    {
        // When the begin fails, execute is skipped and the frame stays as it was. The failure is
        // not returned, so a caller sees it only in the log or in unchanged pixels.
        return
            global_log_test::logged([&]()
            {
                if (project_test::begin_frame(stage))
                    stage.execute(frame);
            });
    }

    // Invalid values are reported and replaced, and the frame still begins. The one row that fails
    // is the custom map without a file, for which there is no palette to fall back on.
    TEST_CASE(OnFrameBegin_ReadsTheParametersAndReportsInvalidOnes)
    {
        struct Row
        {
            // A null name tests the stage with all its parameters at their defaults.
            const char* m_name;
            const char* m_value;
            bool        m_result;
            // A string rather than a char pointer, because the rows build it by concatenation with
            // Context.
            std::string m_log;
        };

        const Row rows[] =
        {
            { nullptr,              nullptr,    true,   "" },
            { "color_map",          "rainbow",  true,   "error: " + Context + "invalid value \"rainbow\" for parameter \"color_map\"; continuing using value \"inferno\".\n" },
            { "color_map",          "custom",   false,  "error: " + Context + "no file specified for custom color map.\n" },
            // The range then defaults to [0, 1], which needs no message.
            { "auto_range",         "false",    true,   "" },
            { "legend_bar_ticks",   "1",        true,   "error: " + Context + "invalid value \"1\" for parameter \"legend_bar_ticks\"; continuing using value \"8\".\n" },
            { "legend_bar_ticks",   "0",        true,   "error: " + Context + "invalid value \"0\" for parameter \"legend_bar_ticks\"; continuing using value \"8\".\n" },
            { "legend_bar_ticks",   "many",     true,   "error: " + Context + "invalid value \"many\" for parameter \"legend_bar_ticks\"; continuing using value \"8\".\n" },
            { "line_thickness",     "-2",       true,   "error: " + Context + "invalid value \"-2\" for parameter \"line_thickness\"; continuing using value \"1\".\n" },
            { "line_thickness",     "0",        true,   "error: " + Context + "invalid value \"0\" for parameter \"line_thickness\"; continuing using value \"1\".\n" }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            if (row.m_name != nullptr)
                params.insert(row.m_name, row.m_value);

            auto_release_ptr<PostProcessingStage> stage = create_stage(params);

            // Starts as the opposite of the expected result, so the check below fails if the
            // callback never assigns it.
            bool result = !row.m_result;
            const std::string log = global_log_test::logged([&]() { result = project_test::begin_frame(*stage); });

            EXPECT_EQ(row.m_result, result);
            EXPECT_EQ(row.m_log, log);
        }
    }

    TEST_CASE(OnFrameBegin_GivenACustomPaletteFile_TakesItsFirstRowInLinearRGB)
    {
        // Relative to the working directory, so the tests have to run from the directory that
        // contains "unit tests".
        const char* FilePath = "unit tests/outputs/test_colormappostprocessingstage_palette.png";

        // Two entries, sRGB levels 128 and 255; a second row that must not matter.
        Image palette(2, 2, 2, 2, 3, PixelFormatUInt8);
        // Listed row by row: the first two entries, red and blue, form the palette, and the two
        // green ones form the second row.
        const std::uint8_t entries[4][3] = { { 128, 0, 0 }, { 0, 0, 255 }, { 0, 255, 0 }, { 0, 255, 0 } };
        for (std::size_t i = 0; i < 4; ++i)
            palette.tile(0, 0).set_pixel(i, entries[i], 3);

        // The file has to be written before the stage begins, since that is when it is read.
        GenericImageFileWriter writer(FilePath);
        writer.append_image(&palette);
        writer.write();

        ParamArray params;
        params.insert("color_map", "custom");
        params.insert("color_map_file_path", FilePath);
        // A fixed range of 0 to 1 sends the two pixels, with luminances 0 and 1, exactly to the
        // first and last palette entries.
        params.insert("auto_range", false);
        params.insert("range_min", 0.0f);
        params.insert("range_max", 1.0f);
        params.insert("add_legend_bar", false);
        auto_release_ptr<PostProcessingStage> stage = create_stage(params);

        auto_release_ptr<Frame> frame = create_frame(2, 1, "64 64", [](std::size_t x, std::size_t y) { return grey(x == 0 ? 0.0f : 1.0f); });
        begin_and_execute(*stage, *frame);

        // The sRGB level 128 is 128 / 255 = 0.502, which is 0.2159 in linear RGB. A palette used
        // without conversion would give 0.502 here.
        EXPECT_FEQ_EPS(Color4f(0.2158605f, 0.0f, 0.0f, 1.0f), pixel(*frame, 0, 0), 1.0e-3f);
        EXPECT_FEQ_EPS(Color4f(0.0f, 0.0f, 1.0f, 1.0f), pixel(*frame, 1, 0), 1.0e-6f);

        // A file that cannot be read fails the frame begin with the reader's message.
        params.insert("color_map_file_path", "unit tests/inputs/no such palette.png");
        auto_release_ptr<PostProcessingStage> failing = create_stage(params);

        // Starts as true, so that false can only come from the call.
        bool result = true;
        const std::string log = global_log_test::logged([&]() { result = project_test::begin_frame(*failing); });
        EXPECT_FALSE(result);
        // Only the prefix and the file name are checked, because the rest of the text comes from
        // the image reader.
        EXPECT_TRUE(starts_with(log, "error: " + Context));
        EXPECT_TRUE(log.find("no such palette.png") != std::string::npos);
    }

    // With equal minimum and maximum the range has no width to divide by, and the pixels are
    // expected to take the first palette entry. Pixels outside the crop window must stay
    // untouched.
    TEST_CASE(Execute_GivenAUniformImageAndAutoRange_PaintsTheCropWindowInTheFirstColour)
    {
        auto_release_ptr<Frame> frame = create_frame(20, 10, "8 8", [](std::size_t x, std::size_t y) { return Color4f(0.3f, 0.3f, 0.3f, 0.5f); });
        // Both corners are inclusive, so the window covers 5 by 5 pixels. With tiles of 8 by 8 it
        // crosses the border between columns 7 and 8, which also exercises tiles that are only
        // partly inside.
        frame->set_crop_window(AABB2u(Vector2u(5, 2), Vector2u(9, 6)));

        auto_release_ptr<PostProcessingStage> stage = create_stage(ParamArray().insert("add_legend_bar", false));
        const std::string log = begin_and_execute(*stage, *frame);

        // With the automatic range the stage logs the luminances it found, and the equal pair
        // confirms the zero-width case.
        EXPECT_EQ(
            "info: post-processing stage \"/color_map\":\n"
            "info:   min luminance                 0.300000\n"
            "info:   max luminance                 0.300000\n",
            log);

        // No colour map was set, so inferno is expected as the default. Only the colour is
        // replaced: the alpha of 0.5 is carried over from the frame.
        const Color4f first(palette_entry(InfernoColorMapLinearRGB, 0), 0.5f);

        for (std::size_t y = 0; y < 10; ++y)
        {
            for (std::size_t x = 0; x < 20; ++x)
            {
                const bool inside = x >= 5 && x <= 9 && y >= 2 && y <= 6;
                EXPECT_EQ(inside ? first : Color4f(0.3f, 0.3f, 0.3f, 0.5f), pixel(*frame, x, y));
            }
        }
    }

    // A luminance L maps to (L - 0) / (2 - 0), clamped to 0 and 1, times the last index 8: -1
    // gives entry 0, 1 gives 0.5 * 8 = 4, and 3 gives entry 8.
    TEST_CASE(Execute_GivenARange_MapsLuminanceThroughThePalette)
    {
        const float luminances[3] = { -1.0f, 1.0f, 3.0f };
        auto_release_ptr<Frame> frame = create_frame(3, 1, "64 64", [&](std::size_t x, std::size_t y) { return grey(luminances[x]); });

        ParamArray params;
        params.insert("color_map", "jet");
        params.insert("auto_range", false);
        params.insert("range_min", 0.0f);
        params.insert("range_max", 2.0f);
        params.insert("add_legend_bar", false);
        auto_release_ptr<PostProcessingStage> stage = create_stage(params);
        begin_and_execute(*stage, *frame);

        // Below the range, in its middle (entry 4 of 9) and above it.
        EXPECT_FEQ(Color4f(palette_entry(JetColorMapLinearRGB, 0), 1.0f), pixel(*frame, 0, 0));
        EXPECT_FEQ(Color4f(palette_entry(JetColorMapLinearRGB, 4), 1.0f), pixel(*frame, 1, 0));
        EXPECT_FEQ(Color4f(palette_entry(JetColorMapLinearRGB, 8), 1.0f), pixel(*frame, 2, 0));
    }

    // The range comes from the image: luminances run from 0.1 in column 0 to 0.1 + 0.05 * 31 =
    // 1.65 in column 31. The maximum lies above 1, so a range fixed at 0 to 1 would saturate
    // before the last column.
    TEST_CASE(Execute_GivenAHorizontalRampAndAutoRange_MapsItsEndsToThePaletteEnds)
    {
        for (const char* palette : { "inferno", "jet" })
        {
            auto_release_ptr<Frame> frame = create_frame(32, 4, "64 64", [](std::size_t x, std::size_t y) { return grey(0.1f + 0.05f * x); });

            ParamArray params;
            params.insert("color_map", palette);
            params.insert("add_legend_bar", false);
            auto_release_ptr<PostProcessingStage> stage = create_stage(params);
            begin_and_execute(*stage, *frame);

            const bool jet = std::string(palette) == "jet";
            const float* entries = jet ? JetColorMapLinearRGB : InfernoColorMapLinearRGB;
            // Index of the last entry, which differs between the palettes: jet has 9 entries and
            // inferno 256.
            const std::size_t last = jet ? 8 : 255;

            for (std::size_t y = 0; y < 4; ++y)
            {
                // A tolerance is needed because the ends of the range are computed from the
                // pixels.
                EXPECT_FEQ_EPS(Color4f(palette_entry(entries, 0), 1.0f), pixel(*frame, 0, y), 1.0e-5f);
                EXPECT_FEQ_EPS(Color4f(palette_entry(entries, last), 1.0f), pixel(*frame, 31, y), 1.0e-5f);
            }
        }
    }

    // The bar leaves 22 rows free above and below, so its height is H - 44: 56 rows for 100, a
    // single row for 45, and none for 44, where it is not drawn.
    TEST_CASE(Execute_GivenALegendBar_DrawsItAtTheRightEdgeWithItsTicks)
    {
        // Neither the legend bar nor the automatic range is set here, so the test also relies on
        // both being on by default.
        ParamArray params;
        params.insert("color_map", "jet");
        params.insert("legend_bar_ticks", 3);

        for (const std::size_t height : { 100, 45, 44 })
        {
            // Black on the left and white on the right give a range of 0 to 1. The right half,
            // where the bar is drawn, is mapped to the top colour, so anything differing from it
            // there belongs to the bar or its ticks.
            auto_release_ptr<Frame> frame = create_frame(200, height, "64 64", [](std::size_t x, std::size_t y) { return grey(x < 100 ? 0.0f : 1.0f); });
            auto_release_ptr<PostProcessingStage> stage = create_stage(params);
            begin_and_execute(*stage, *frame);

            const Color4f bottom(palette_entry(JetColorMapLinearRGB, 0), 1.0f);
            const Color4f top(palette_entry(JetColorMapLinearRGB, 8), 1.0f);
            const Color4f white(1.0f);

            if (height == 44)
            {
                // No bar: the right edge keeps the colour of its luminance.
                EXPECT_EQ(top, pixel(*frame, 199, 22));
                continue;
            }

            // The bar covers columns 190 to 199 (5 % of the width), rows 22 to H - 23,
            // with the top of the range at the top.
            EXPECT_EQ(height == 45 ? bottom : top, pixel(*frame, 195, 22));
            // The lowest row of the bar shows the start of the palette. At height 45 this is row
            // 22 again, which explains why the previous check expects the bottom colour there.
            EXPECT_EQ(bottom, pixel(*frame, 190, height - 23));
            // Rows 21 and H - 22 lie just outside the bar and keep the background colour.
            EXPECT_EQ(top, pixel(*frame, 195, 21));
            EXPECT_EQ(top, pixel(*frame, 195, height - 22));

            // Ticks at rows 22, 22 + (H - 45) / 2 and H - 23, six pixels left of the bar.
            for (const std::size_t row : { std::size_t(22), 22 + (height - 45) / 2, height - 23 })
            {
                // The middle tick uses integer division: at height 100 it is in row 22 + 55 / 2 =
                // 49, between 22 and 77. At height 45 all three ticks fall on row 22.
                EXPECT_EQ(white, pixel(*frame, 184, row));
                EXPECT_EQ(white, pixel(*frame, 189, row));
                // Column 183 is just left of the tick, which covers columns 184 to 189.
                EXPECT_EQ(top, pixel(*frame, 183, row));
            }
        }
    }

    // Column 9 has luminance 9.5 / 20 = 0.475 and column 10 has 0.525, so 0.5 is crossed halfway,
    // at x = 9.5. The luminances stay within 0.025 to 0.975, so the isolines at 0 and 1 are not
    // reached.
    TEST_CASE(Execute_GivenIsolinesOverARamp_DrawsTheInnerIsolineAlongItsCrossing)
    {
        // Luminance (x + 0.5) / 20 from left to right: of the isolines 0, 0.5 and 1,
        // only 0.5 crosses the image, between columns 9 and 10.
        const auto ramp = [](std::size_t x, std::size_t y) { return grey((x + 0.5f) / 20.0f); };

        ParamArray params;
        // The range must be fixed: an automatic one would run from 0.025 to 0.975 and place the
        // outer isolines on the image's own extremes.
        params.insert("auto_range", false);
        params.insert("range_min", 0.0f);
        params.insert("range_max", 1.0f);
        params.insert("add_legend_bar", false);
        // The tick count also sets the number of isolines, even with the legend bar turned off.
        params.insert("legend_bar_ticks", 3);

        // Rendered before isolines are enabled, as the reference for every pixel the line must not
        // change.
        auto_release_ptr<Frame> plain = create_frame(20, 10, "64 64", ramp);
        auto_release_ptr<PostProcessingStage> plain_stage = create_stage(params);
        begin_and_execute(*plain_stage, *plain);

        params.insert("render_isolines", true);
        auto_release_ptr<Frame> frame = create_frame(20, 10, "64 64", ramp);
        auto_release_ptr<PostProcessingStage> stage = create_stage(params);
        const std::string log = begin_and_execute(*stage, *frame);

        // The ten rows form nine pairs of neighbours, and each pair adds one segment. The text is
        // searched rather than compared because the elapsed time after it varies.
        EXPECT_TRUE(log.find("debug: post-processing stage \"/color_map\": isolines detection (9 segments) executed in ") != std::string::npos);
        EXPECT_TRUE(log.find("debug: post-processing stage \"/color_map\": isolines rendering (9 segments) executed in ") != std::string::npos);

        // The line at x = 9.5, one pixel thick, whitens column 9 only: fully above the
        // last row, which only the end of the last segment reaches.
        for (std::size_t y = 0; y < 10; ++y)
        {
            for (std::size_t x = 0; x < 20; ++x)
            {
                // The bound for rows 0 to 8 is 80 % white over the old colour: an old red of 0.5
                // gives 0.8 + 0.2 * 0.5 = 0.9, less a small allowance for rounding. Row 9 only has
                // to gain more than 0.1.
                const float old_red = pixel(*plain, x, y).r;

                if (x != 9)
                    EXPECT_EQ(pixel(*plain, x, y), pixel(*frame, x, y));
                else if (y < 9)
                    EXPECT_GT(0.8f + 0.2f * old_red - 1.0e-5f, pixel(*frame, x, y).r);
                else EXPECT_GT(old_red + 0.1f, pixel(*frame, x, y).r);
            }
        }
    }

    // Range detection, isolines and the legend bar all read or write across tile borders, so a
    // result that depended on the tiling would show up as differing pixels.
    TEST_CASE(Execute_GivesTheSameImageWhateverTheTiling)
    {
        // Luminance that rises and falls across the image, so that isolines cross it
        // in every direction.
        const auto waves = [](std::size_t x, std::size_t y)
        {
            const float v = 0.5f + 0.25f * std::sin(x * 0.7f) + 0.25f * std::cos(y * 0.45f);
            return Color4f(v, 0.5f * v, 0.25f * v, 1.0f);
        };

        ParamArray params;
        params.insert("render_isolines", true);
        params.insert("legend_bar_ticks", 5);

        // One frame fits into a single tile. The other has 14 by 13 tiles of 7 by 5 pixels, the
        // last column being 6 pixels wide and the last row 1 pixel high.
        auto_release_ptr<Frame> whole = create_frame(97, 61, "128 128", waves);
        auto_release_ptr<Frame> tiled = create_frame(97, 61, "7 5", waves);

        // One stage serves both frames and begins anew for each, so nothing from the first may
        // leak into the second.
        auto_release_ptr<PostProcessingStage> stage = create_stage(params);
        begin_and_execute(*stage, *whole);
        begin_and_execute(*stage, *tiled);

        // Counting first gives one failure with a total instead of up to 97 * 61 = 5917 separate
        // ones.
        std::size_t differences = 0;

        for (std::size_t y = 0; y < 61; ++y)
        {
            for (std::size_t x = 0; x < 97; ++x)
            {
                // The comparison is exact, without a tolerance, so even rounding has to be
                // independent of the tile layout.
                if (pixel(*whole, x, y) != pixel(*tiled, x, y))
                    ++differences;
            }
        }

        EXPECT_EQ(0, differences);
    }

    // No frame is begun here, so the palette file does not have to exist: only the parameter is
    // read and rewritten.
    TEST_CASE(AssetPaths_AreThePaletteFileWhenThereIsOne)
    {
        auto_release_ptr<PostProcessingStage> inferno = create_stage(ParamArray().insert("color_map", "inferno"));
        // Used for both stages, so the count of 1 further down also relies on the first stage
        // adding nothing.
        StringArray paths;
        inferno->collect_asset_paths(paths);
        EXPECT_TRUE(paths.empty());

        // The path is collected although color_map was not set to custom: having a file path is
        // enough.
        auto_release_ptr<PostProcessingStage> custom = create_stage(ParamArray().insert("color_map_file_path", "palette.png"));
        custom->collect_asset_paths(paths);
        ASSERT_EQ(1, paths.size());
        EXPECT_EQ(std::string("palette.png"), paths[0]);

        StringDictionary mappings;
        mappings.insert("palette.png", "assets/palette.png");
        // Replaces the path stored in the parameters by the one it maps to.
        custom->update_asset_paths(mappings);
        EXPECT_EQ(std::string("assets/palette.png"), custom->get_parameters().strings().get("color_map_file_path"));
    }

    TEST_CASE(GetInputMetadata_StartsWithTheOrderAndDescribesEveryInput)
    {
        const DictionaryArray metadata = ColorMapPostProcessingStageFactory().get_input_metadata();

        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        ASSERT_EQ(
            (std::vector<std::string>{
                "order", "color_map", "color_map_file_path", "auto_range", "range_min", "range_max",
                "add_legend_bar", "legend_bar_ticks", "render_isolines", "line_thickness" }),
            metadata_test::names_of(metadata));

        EXPECT_EQ(std::string("soft"), metadata[0].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("custom"), metadata[1].dictionaries().get("items").strings().get("Custom"));
        // Index 5 is range_max, which is shown only while the automatic range is off.
        EXPECT_EQ(std::string("false"), metadata[5].dictionaries().get("visible_if").strings().get("auto_range"));
        // Matches the begin test, where a tick count of 1 is rejected.
        EXPECT_EQ(std::string("2"), metadata[7].dictionaries().get("min").strings().get("value"));
        // Matches the thickness of 1 that replaces invalid values when a frame begins.
        EXPECT_EQ(std::string("1.0"), metadata[9].strings().get("default"));
    }
}
