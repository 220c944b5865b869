/*
 * Checks how a frame is made from parameters and AOV descriptions, what it logs when it replaces
 * or refuses a value, and how it writes, clears and archives its images. The usual path is to fill
 * a ParamArray and an AOVContainer, create the frame, call it inside global_log_test::logged, and
 * compare the log, the result and the files on disk. The fixtures with an output directory empty
 * it on construction, so a file found there was written by the running case. TestAOVs adds a
 * registrar, through which create_frame turns descriptions into the frame's own AOVs.
 */
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/coloraovs.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/platform/system.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Frame_Frame)
{
    namespace bf = boost::filesystem;

    using global_log_test::CapturedGlobalLog;

    using aov_test::TestAOV;
    using aov_test::TestAOVFactory;

    // Base for the cases that need AOVs under test model names. The registrar belongs to the
    // fixture, so it outlives the frames that a case makes with it.
    struct TestAOVs
    {
        // The frame looks up the model of each description here. A model has to be registered
        // before create_frame is called; an unknown one is reported and its AOV left out.
        AOVFactoryRegistrar m_registrar;

        TestAOVs()
          : m_registrar(SearchPaths())
        {
            // The two models stand for the two kinds that a frame stores differently: colour AOVs
            // use images of the frame's stack, unfiltered AOVs have images of their own.
            m_registrar.register_factory(auto_release_ptr<IAOVFactory>(new TestAOVFactory<ColorAOV>("color_test_aov")));
            m_registrar.register_factory(auto_release_ptr<IAOVFactory>(new TestAOVFactory<UnfilteredAOV>("unfiltered_test_aov")));
        }

        // The AOV descriptions given to a frame: count AOVs of the model, the i-th with the
        // parameter "index" = i.
        static void add(AOVContainer& aovs, const char* model, const std::size_t count)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                ParamArray params;
                // The index is a tag: it tells which descriptions were kept when their names are
                // all equal.
                params.insert("index", i);
                // A TestAOV<ColorAOV> is used whatever the model. Only its name and parameters
                // count, since the registered factory of that model makes the AOV that the frame
                // will hold.
                aovs.insert(auto_release_ptr<AOV>(new TestAOV<ColorAOV>(model, params)));
            }
        }

        auto_release_ptr<Frame> create_frame(const ParamArray& params, const AOVContainer& aovs) const
        {
            return FrameFactory::create("frame", params, aovs, SearchPaths(), m_registrar);
        }
    };

    ParamArray resolution(const char* value)
    {
        // Returned by value, so a case can chain further inserts onto it or keep it and add to it.
        return ParamArray().insert("resolution", value);
    }

    // The frame "beauty" of 64 x 64 pixels with four colour AOVs, each with its own
    // "output_filename", writing into a fresh output directory.
    struct Fixture
    {
        bf::path                    m_output_directory;
        auto_release_ptr<Frame>     m_frame;

        Fixture()
          : m_output_directory(bf::absolute("unit tests/outputs/test_frame/"))
        {
            // Files of an earlier run would let the exists checks pass without a write.
            bf::remove_all(m_output_directory);
            // On Windows a deletion can finish after the call has returned, and creating the same
            // directory in the meantime fails. The pause leaves time for it.
            foundation::sleep(50);
            bf::create_directories(m_output_directory);

            AOVContainer aovs;
            // The four names cover the forms that the writer has to resolve: an .exr extension,
            // that of another format, none, and a trailing dot. All four must end up as .exr
            // files.
            add_aov(aovs, DirectDiffuseAOVFactory(), "default-direct-diffuse.exr");
            add_aov(aovs, IndirectDiffuseAOVFactory(), "default-indirect-diffuse.png");
            add_aov(aovs, DirectGlossyAOVFactory(), "default-direct-glossy");
            add_aov(aovs, IndirectGlossyAOVFactory(), "default-indirect-glossy.");

            ParamArray params;
            params.insert("resolution", "64 64");
            params.insert("output_filename", path("default-main.png"));

            // This overload takes no registrar, which is enough for the AOV models that come with
            // the renderer.
            m_frame = FrameFactory::create("beauty", params, aovs);
            // Gives the pixels a defined value before the cases write them.
            m_frame->clear_main_and_aov_images();
        }

        std::string path(const char* file_name) const
        {
            return (m_output_directory / file_name).string();
        }

        bool exists(const char* file_name) const
        {
            return bf::exists(m_output_directory / file_name);
        }

        void add_aov(AOVContainer& aovs, const IAOVFactory& factory, const char* file_name) const
        {
            aovs.insert(factory.create(ParamArray().insert("output_filename", path(file_name))));
        }

        // The files of the four AOVs written from a base path of that stem.
        static std::vector<std::string> aov_file_names(const char* stem)
        {
            std::vector<std::string> file_names;

            // Mirrors the naming of write_aov_images: the base path loses its extension, then the
            // name of the AOV and .exr are appended. The base override.png thus gives
            // override.direct_diffuse.exr.
            for (const char* name : { "direct_diffuse", "indirect_diffuse", "direct_glossy", "indirect_glossy" })
                file_names.push_back(std::string(stem) + "." + name + ".exr");

            return file_names;
        }
    };

    TEST_CASE_F(WriteMainAndAOVImages, Fixture)
    {
        // No path is passed, so each image goes to its own output_filename. The indirect diffuse
        // AOV asks for .png and still arrives as .exr.
        m_frame->write_main_and_aov_images();

        EXPECT_TRUE(exists("default-main.png"));
        EXPECT_TRUE(exists("default-direct-diffuse.exr"));
        EXPECT_TRUE(exists("default-indirect-diffuse.exr"));
        EXPECT_TRUE(exists("default-direct-glossy.exr"));
        EXPECT_TRUE(exists("default-indirect-glossy.exr"));
    }

    TEST_CASE_F(WriteMainImage_FilenameHasEXRExtension_WritesEXRFile, Fixture)
    {
        // A path passed here is used in place of the frame's output_filename.
        m_frame->write_main_image(path("override.exr").c_str());

        EXPECT_TRUE(exists("override.exr"));
    }

    TEST_CASE_F(WriteMainImage_FilenameHasPNGExtension_WritesPNGFile, Fixture)
    {
        m_frame->write_main_image(path("override.png").c_str());

        EXPECT_TRUE(exists("override.png"));
    }

    TEST_CASE_F(WriteMainImage_FilenameHasNoExtension_WritesEXRFile, Fixture)
    {
        // Without an extension the format is OpenEXR, and .exr is appended.
        m_frame->write_main_image(path("override").c_str());

        EXPECT_TRUE(exists("override.exr"));
    }

    TEST_CASE_F(WriteMainImage_FilenameEndsWithDot_WritesEXRFile, Fixture)
    {
        // A trailing dot counts as no extension, and the name must not end up with two dots.
        m_frame->write_main_image(path("override.").c_str());

        EXPECT_TRUE(exists("override.exr"));
    }

    TEST_CASE_F(WriteAOVImages_FilenameHasEXRExtension_WritesEXRFiles, Fixture)
    {
        m_frame->write_aov_images(path("override.exr").c_str());

        for (const std::string& file_name : aov_file_names("override"))
            EXPECT_TRUE(exists(file_name.c_str()));
    }

    TEST_CASE_F(WriteAOVImages_FilenameHasPNGExtension_WritesEXRFiles, Fixture)
    {
        // Unlike the main image, AOVs are not written as PNG files: the extension of the base path
        // is replaced.
        m_frame->write_aov_images(path("override.png").c_str());

        for (const std::string& file_name : aov_file_names("override"))
            EXPECT_TRUE(exists(file_name.c_str()));
    }

    TEST_CASE_F(WriteAOVImages_FilenameHasNoExtension_WritesEXRFiles, Fixture)
    {
        m_frame->write_aov_images(path("override").c_str());

        for (const std::string& file_name : aov_file_names("override"))
            EXPECT_TRUE(exists(file_name.c_str()));
    }

    TEST_CASE_F(WriteAOVImages_FilenameEndsWithDot_WritesEXRFiles, Fixture)
    {
        m_frame->write_aov_images(path("override.").c_str());

        for (const std::string& file_name : aov_file_names("override"))
            EXPECT_TRUE(exists(file_name.c_str()));
    }

    TEST_CASE_F(WriteMainAndAOVImages_GivenAnAOVFileOfAnotherFormat_WarnsOnceAndSucceeds, Fixture)
    {
        bool result = false;
        const std::string log = global_log_test::logged([&]() { result = m_frame->write_main_and_aov_images(); });

        EXPECT_TRUE(result);

        const std::string warning =
            "warning: aov \"/beauty/indirect_diffuse\" cannot be saved to png file; saving it to exr file instead.\n";
        const std::size_t position = log.find(warning);
        EXPECT_TRUE(position != std::string::npos);
        // The expected text is the first warning in the log, and the next check finds no second
        // one. Of the four AOVs only the one named .png is reported; a name without an extension
        // or with a trailing dot is completed silently.
        EXPECT_EQ(position, log.find("warning:"));
        EXPECT_EQ(std::string::npos, log.find("warning:", position + 1));
        // The line goes on with the time taken, which varies, so the expected text stops before
        // it.
        EXPECT_TRUE(log.find("info: wrote image file " + path("default-main.png") + " for frame \"/beauty\" in ") != std::string::npos);
    }

    TEST_CASE(Create_GivenEmptyParameters_UsesTheDefaults)
    {
        // Declared before the log capture: locals are destroyed in reverse order, so the capture
        // ends before the frame is released.
        auto_release_ptr<Frame> frame;

        const CapturedGlobalLog log;
        frame = FrameFactory::create("frame", ParamArray());

        // The log has to equal this one line, so the resolution is the only parameter whose
        // absence is reported. The others take their defaults silently.
        EXPECT_EQ("error: required parameter \"resolution\" not found; continuing using value \"512 512\".\n", log.text());

        const CanvasProperties& props = frame->image().properties();
        EXPECT_EQ(512, props.m_canvas_width);
        EXPECT_EQ(512, props.m_canvas_height);
        EXPECT_EQ(64, props.m_tile_width);
        EXPECT_EQ(64, props.m_tile_height);
        EXPECT_EQ(4, props.m_channel_count);
        EXPECT_EQ(PixelFormatFloat, props.m_pixel_format);

        // Both corners of a crop window belong to it, so the whole of a 512 x 512 frame is (0,
        // 0)-(511, 511). A window equal to the whole frame does not count as a crop.
        EXPECT_EQ(AABB2u(Vector2u(0, 0), Vector2u(511, 511)), frame->get_crop_window());
        EXPECT_FALSE(frame->has_crop_window());
        EXPECT_EQ(0, frame->get_noise_seed());
        EXPECT_EQ(Frame::Off, frame->get_denoising_mode());
        EXPECT_TRUE(frame->ref_image() == nullptr);
        EXPECT_FALSE(frame->has_valid_ref_image());
        EXPECT_TRUE(frame->get_active_camera_name() == nullptr);
        EXPECT_TRUE(frame->aovs().empty());
        EXPECT_TRUE(frame->internal_aovs().empty());
        EXPECT_TRUE(frame->aov_images().empty());
        EXPECT_EQ(0, frame->get_initial_pass());
    }

    TEST_CASE(Create_GivenParameters_ReadsThem)
    {
        ParamArray params;
        params.insert("resolution", "640 480");
        params.insert("tile_size", "32 16");
        params.insert("camera", "camera1");
        params.insert("crop_window", "10 20 30 40");
        params.insert("noise_seed", "77");
        params.insert("denoiser", "write_outputs");

        const auto_release_ptr<Frame> frame = FrameFactory::create("frame", params);

        const CanvasProperties& props = frame->image().properties();
        EXPECT_EQ(640, props.m_canvas_width);
        EXPECT_EQ(480, props.m_canvas_height);
        EXPECT_EQ(32, props.m_tile_width);
        EXPECT_EQ(16, props.m_tile_height);
        // The getter gives a C string. Making the expected side a std::string compares the
        // characters and not the pointers.
        EXPECT_EQ(std::string("camera1"), frame->get_active_camera_name());
        // The string lists the minimum x and y, then the maximum x and y.
        EXPECT_EQ(AABB2u(Vector2u(10, 20), Vector2u(30, 40)), frame->get_crop_window());
        EXPECT_TRUE(frame->has_crop_window());
        EXPECT_EQ(77, frame->get_noise_seed());
        EXPECT_EQ(Frame::WriteOutputs, frame->get_denoising_mode());
    }

    TEST_CASE(Create_GivenInvalidParameters_LogsAndUsesTheDefaults)
    {
        struct Row
        {
            const char* m_name;
            const char* m_value;
            const char* m_message;
        };

        // Two wordings tell two failures apart. Text that cannot be read as the type, such as a
        // single number or one with a trailing space, gives "continuing using value". Text that
        // can be read but is out of range or not among the choices gives "using default value".
        const Row rows[] =
        {
            { "resolution", "0 100",        "error: invalid value \"0 100\" for parameter \"resolution\", using default value \"512 512\".\n" },
            { "resolution", "640 480 ",     "error: invalid value \"640 480 \" for parameter \"resolution\"; continuing using value \"512 512\".\n" },
            { "resolution", "640",          "error: invalid value \"640\" for parameter \"resolution\"; continuing using value \"512 512\".\n" },
            { "tile_size",  "-8 8",         "error: invalid value \"-8 8\" for parameter \"tile_size\", using default value \"64 64\".\n" },
            { "filter",     "mitchell",     "error: invalid value \"mitchell\" for parameter \"filter\", using default value \"blackman-harris\".\n" },
            { "denoiser",   "On",           "error: invalid value \"On\" for parameter \"denoiser\", using default value \"off\".\n" }
        };

        for (const Row& row : rows)
        {
            // The row's value is inserted second, so in the rows about the resolution it replaces
            // the valid one given here.
            ParamArray params = resolution("100 50");
            params.insert(row.m_name, row.m_value);

            auto_release_ptr<Frame> frame;
            const std::string log = global_log_test::logged([&]() { frame = FrameFactory::create("frame", params); });

            EXPECT_EQ(std::string(row.m_message), log);

            const CanvasProperties& props = frame->image().properties();
            // An invalid resolution is replaced as a whole: "0 100" does not keep its valid
            // height.
            const bool resolution_invalid = std::string(row.m_name) == "resolution";
            EXPECT_EQ(resolution_invalid ? 512 : 100, props.m_canvas_width);
            EXPECT_EQ(64, props.m_tile_width);
            EXPECT_EQ(Frame::Off, frame->get_denoising_mode());
        }
    }

    // Tiles no larger than the frame are taken; a side larger than the frame's is used
    // at the frame's size, without a word: every rendering thread would allocate for the
    // whole tile.
    TEST_CASE(Create_GivenTiles_TakesThemUpToTheFramesSize)
    {
        // Each side is limited by itself: on a frame of 100 x 50, a tile of 101 x 8 becomes 100 x
        // 8 and one of 8 x 100000 becomes 8 x 50. The 24 x 8 frame shows that even the default
        // size of 64 x 64 is cut down.
        const struct { const char* m_resolution; const char* m_tile_size; std::size_t m_width; std::size_t m_height; } rows[] =
        {
            { "100 50", "100 50", 100, 50 },
            { "100 50", "32 8", 32, 8 },
            { "100 100", "128 128", 100, 100 },
            { "100 50", "101 8", 100, 8 },
            { "100 50", "8 100000", 8, 50 },
            { "24 8", "64 64", 24, 8 },
            { "24 8", "100000 100000", 24, 8 }
        };

        for (const auto& row : rows)
        {
            ParamArray params = resolution(row.m_resolution);
            params.insert("tile_size", row.m_tile_size);

            auto_release_ptr<Frame> frame;
            EXPECT_EQ("", global_log_test::logged([&]() { frame = FrameFactory::create("frame", params); }));
            EXPECT_EQ(row.m_width, frame->image().properties().m_tile_width);
            EXPECT_EQ(row.m_height, frame->image().properties().m_tile_height);
        }
    }

    // Such a frame is made without its images, which a render would need: only a warning,
    // so that a project that holds it opens and its resolution can be lowered.
    TEST_CASE(Create_GivenResolutionWhoseImagesExceedPhysicalMemory_WarnsAndPrepareImagesRefusesIt)
    {
        const std::uint64_t memory = System::get_total_physical_memory_size();
        // With a size of 0, the height computed below would be 1, and the second row would no
        // longer describe a frame that is too large.
        ASSERT_NEQ(0, memory);

        // One row more than the memory holds at 16 bytes per pixel.
        const std::uint64_t just_over_height = memory / (16 * 65536) + 1;

        // 16 bytes are four float channels. On a machine with 16 GiB, a row of 65536 pixels takes
        // 1 MiB, so the height becomes 16384 + 1 = 16385. The first entry needs 10^18 * 16 = 1.6 *
        // 10^19 bytes, which fits in an unsigned 64-bit integer but not in a signed one.
        const struct { std::string m_resolution; std::string m_shown; } Rows[] =
        {
            { "1000000000 1000000000", "1000000000 x 1000000000" },
            { "65536 " + std::to_string(just_over_height), "65536 x " + std::to_string(just_over_height) },
        };

        for (const auto& row : Rows)
        {
            // Both messages share this text and differ in severity and ending: creation only
            // warns, prepare_images reports an error. "1 image" is the main image alone, as no AOV
            // is given.
            const std::string excess =
                "frame \"beauty\" of resolution " + row.m_shown + " needs more memory for its 1 image "
                "than the " + pretty_size(memory) + " of physical memory of this machine";

            auto_release_ptr<Frame> frame;
            EXPECT_EQ(
                "warning: " + excess + "; rendering it will be refused.\n",
                global_log_test::logged([&]() { frame = FrameFactory::create("beauty", resolution(row.m_resolution.c_str())); }));
            // The frame keeps the resolution it was asked for and does not fall back to 512 x 512.
            EXPECT_EQ(row.m_resolution, frame->get_parameters().get<std::string>("resolution"));

            // Starts as the opposite of what is expected, so the check below cannot pass on the
            // initial value. The result variables of the other cases follow the same rule.
            bool prepared = true;
            EXPECT_EQ(
                "error: " + excess + "; nothing was rendered.\n",
                global_log_test::logged([&]() { prepared = frame->prepare_images(); }));
            EXPECT_FALSE(prepared);
        }
    }

    TEST_CASE_F(PrepareImages_GivenFrameThatFitsInMemory_MakesTheImagesOfTheFrameAndOfItsAOVs, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("8 4"), aovs);

        bool prepared = false;
        EXPECT_EQ("", global_log_test::logged([&]() { prepared = frame->prepare_images(); }));
        EXPECT_TRUE(prepared);
        EXPECT_EQ(8, frame->image().properties().m_canvas_width);
        // Holds for both kinds: the image in the frame's stack and the one that the unfiltered AOV
        // owns have the height of the frame.
        for (const AOV& aov : frame->aovs())
            EXPECT_EQ(4, aov.get_image().properties().m_canvas_height);
    }

    TEST_CASE(Create_GivenCheckpointParameters_AppliesTheCheckpointPathRule)
    {
        struct Row
        {
            const char* m_path_param;       // "checkpoint_create_path", or null
            const char* m_output_path;      // "output_path", or null
            const char* m_expected_log;
        };

        // An explicit checkpoint_create_path is used as it stands. Otherwise the name comes from
        // output_path, with ".checkpoint" put before the extension unless it is there already. The
        // extension must be .exr in either case of letters, or checkpoints are turned off. In the
        // fifth row the unusable explicit path is not replaced by one derived from output_path.
        const Row rows[] =
        {
            { "a/b.EXR",    nullptr,                nullptr },
            { nullptr,      "a/b.exr",              nullptr },
            { nullptr,      "a/b.checkpoint.exr",   nullptr },
            { nullptr,      "a/b.png",              "error: checkpoint file must be an \".exr\" file, disabling checkpoint creation.\n" },
            { "a/b.tif",    "a/b.exr",              "error: checkpoint file must be an \".exr\" file, disabling checkpoint creation.\n" },
            { nullptr,      nullptr,
                "error: required parameter \"output_path\" not found; continuing using value \"\".\n"
                "error: checkpoint file must be an \".exr\" file, disabling checkpoint creation.\n" }
        };

        // Matches the rows by index, so a row added above needs its entry here at the same place.
        const char* expected_paths[] = { "a/b.EXR", "a/b.checkpoint.exr", "a/b.checkpoint.exr", "off", "off", "off" };

        for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        {
            ParamArray params = resolution("8 8");
            params.insert("checkpoint_create", "true");
            if (rows[i].m_path_param != nullptr)
                params.insert("checkpoint_create_path", rows[i].m_path_param);
            // With neither path set, output_path is reported as not found, and the empty value
            // then fails the rule on the extension. That is why the last row expects two messages.
            if (rows[i].m_output_path != nullptr)
                params.insert("output_path", rows[i].m_output_path);

            auto_release_ptr<Frame> frame;
            const std::string creation_log = global_log_test::logged([&]() { frame = FrameFactory::create("frame", params); });
            EXPECT_EQ(std::string(rows[i].m_expected_log != nullptr ? rows[i].m_expected_log : ""), creation_log);

            // The settings block names the checkpoint file, or "off".
            const std::string settings = global_log_test::logged([&]() { frame->print_settings(); });
            EXPECT_TRUE(settings.find("  create checkpoint             " + std::string(expected_paths[i]) + "\n") != std::string::npos);
        }
    }

    TEST_CASE(PrintSettings_LogsOneBlockOfTheSettings)
    {
        ParamArray params = resolution("1920 1080");
        params.insert("camera", "cam");
        params.insert("filter", "box");

        const auto_release_ptr<Frame> frame = FrameFactory::create("frame", params);
        const std::string log = global_log_test::logged([&]() { frame->print_settings(); });

        // The whole block is compared, so a change in the order, the columns or the number format
        // fails here. Numbers of pixels have thousands separators, and the crop window ends at the
        // last pixel, (1,919, 1,079). The uid is taken from the frame because it differs between
        // runs of the suite.
        const std::string expected =
            "info: frame \"/frame\" (#" + std::to_string(frame->get_uid()) + ") parameters:\n"
            "info:   camera name                   \"cam\"\n"
            "info:   resolution                    1,920 x 1,080\n"
            "info:   tile size                     64 x 64\n"
            "info:   filter                        box\n"
            "info:   filter size                   1.500000\n"
            "info:   crop window                   (0, 0)-(1,919, 1,079)\n"
            "info:   dithering                     on\n"
            "info:   noise seed                    0\n"
            "info:   denoising mode                off\n"
            "info:   create checkpoint             off\n"
            "info:   resume checkpoint             off\n"
            "info:   reference image path          n/a\n";

        EXPECT_EQ(expected, log);
    }

    TEST_CASE(CropWindow_SetAndResetKeepTheParameterInStep)
    {
        auto_release_ptr<Frame> frame = FrameFactory::create("frame", resolution("100 50"));

        frame->set_crop_window(AABB2u(Vector2u(10, 20), Vector2u(30, 40)));
        EXPECT_TRUE(frame->has_crop_window());
        // The window and its parameter are two copies of one setting. Setting the window writes
        // the string too, and resetting it removes the string, so the parameters describe the
        // frame at any time.
        EXPECT_EQ(std::string("10 20 30 40"), frame->get_parameters().strings().get("crop_window"));

        frame->reset_crop_window();
        EXPECT_FALSE(frame->has_crop_window());
        EXPECT_EQ(AABB2u(Vector2u(0, 0), Vector2u(99, 49)), frame->get_crop_window());
        EXPECT_FALSE(frame->get_parameters().strings().exist("crop_window"));

        // A window from the origin that reaches beyond the frame crops nothing.
        frame->set_crop_window(AABB2u(Vector2u(0, 0), Vector2u(200, 100)));
        // The window is cut to (0, 0)-(99, 49), which is the whole frame.
        EXPECT_FALSE(frame->has_crop_window());
    }

    TEST_CASE_F(Create_GivenMoreAOVsThanTheLimit_KeepsTheFirstOnes, TestAOVs)
    {
        AOVContainer aovs;
        // One description more than the limit of 16, all of the same name, so only the index tells
        // them apart.
        add(aovs, "unfiltered_test_aov", Frame::MaxAOVCount + 1);

        auto_release_ptr<Frame> frame;
        const std::string log = global_log_test::logged([&]() { frame = create_frame(resolution("8 8"), aovs); });

        EXPECT_EQ(
            "warning: could not create all aovs, keeping the first (16) aovs: a frame holds at most 16 aovs; "
            "dropped: \"unfiltered_test_aov\".\n",
            log);
        // The loop below fetches AOVs by index up to the limit, so the case ends here if there are
        // fewer.
        ASSERT_EQ(Frame::MaxAOVCount, frame->aovs().size());

        for (std::size_t i = 0; i < Frame::MaxAOVCount; ++i)
        {
            const AOV* aov = frame->aovs().get_by_index(i);
            EXPECT_EQ(std::string("unfiltered_test_aov"), aov->get_name());
            // The fallback is the largest std::size_t, which no description carries, so a lost
            // parameter cannot pass for index 0.
            EXPECT_EQ(i, aov->get_parameters().get_optional<std::size_t>("index", ~std::size_t(0)));
            // The frame as parent shows that these are its own AOVs, made from the descriptions.
            EXPECT_TRUE(aov->get_parent() == frame.get());
            // The next line reads the image, so the case stops if there is none.
            ASSERT_TRUE(aov->has_image());
            EXPECT_EQ(3, aov->get_image().properties().m_channel_count);
        }

        // The descriptions are neither kept nor changed, and get no image.
        EXPECT_EQ(Frame::MaxAOVCount + 1, aovs.size());
        EXPECT_TRUE(aovs.get_by_index(0)->get_parent() == nullptr);
        EXPECT_FALSE(aovs.get_by_index(0)->has_image());

        // Unfiltered AOVs have images of their own.
        EXPECT_TRUE(frame->aov_images().empty());
    }

    TEST_CASE_F(Create_GivenColorAOVsOfOneName_SharesOneStackImage, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 2);
        // This model is not registered. It must cost only its own AOV, not the two before it nor
        // the frame.
        add(aovs, "unknown_aov", 1);

        auto_release_ptr<Frame> frame;
        const std::string log = global_log_test::logged([&]() { frame = create_frame(resolution("8 8"), aovs); });

        EXPECT_EQ("error: unknown aov model \"unknown_aov\"; aov \"unknown_aov\" not created.\n", log);
        ASSERT_EQ(2, frame->aovs().size());
        // The stack holds one entry for each name, not for each AOV: two AOVs of one name give one
        // image.
        EXPECT_EQ(1, frame->aov_images().size());
        EXPECT_EQ(std::string("color_test_aov"), frame->aov_images().get_name(0));
        // Addresses are compared, not pixels: both AOVs have to refer to the very image that the
        // stack holds, so a write through one is seen through the other.
        EXPECT_TRUE(&frame->aovs().get_by_index(0)->get_image() == &frame->aov_images().get_image(0));
        EXPECT_TRUE(&frame->aovs().get_by_index(1)->get_image() == &frame->aov_images().get_image(0));
    }

    TEST_CASE_F(ClearMainAndAOVImages_ZerosEveryImage, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);

        auto_release_ptr<Frame> frame = create_frame(resolution("3 2"), aovs);

        const float value[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
        // Pixel (2, 1) is the last one of the 3 x 2 frame, so a clear that stopped short would
        // leave it set.
        frame->image().tile(0, 0).set_pixel(2, 1, value, 4);
        // The two kinds differ in their number of channels, four against three, so the count comes
        // from the AOV.
        for (AOV& aov : frame->aovs())
            aov.get_image().tile(0, 0).set_pixel(0, 0, value, aov.get_channel_count());

        frame->clear_main_and_aov_images();

        float pixel[4];
        frame->image().tile(0, 0).get_pixel(2, 1, pixel, 4);
        // The values written were all positive, so leftovers cannot cancel out and a sum of zero
        // means that each channel was cleared.
        EXPECT_EQ(0.0f, pixel[0] + pixel[1] + pixel[2] + pixel[3]);

        for (AOV& aov : frame->aovs())
        {
            aov.get_image().tile(0, 0).get_pixel(0, 0, pixel, aov.get_channel_count());
            // Only three channels are summed: for the unfiltered AOV, get_pixel fills three, and
            // the fourth would still hold a value read before.
            EXPECT_EQ(0.0f, pixel[0] + pixel[1] + pixel[2]);
        }
    }

    TEST_CASE_F(OnFrameBegin_GivenAbortBeforeTheFirstAOV_RecordsOnlyTheFrame, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 2);
        auto_release_ptr<Frame> frame = create_frame(resolution("8 8"), aovs);

        AbortSwitch abort_switch;
        abort_switch.abort();

        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        OnFrameBeginRecorder recorder;
        // The switch is already set when the frame begins, so beginning is cut short and the
        // result is false.
        EXPECT_FALSE(frame->on_frame_begin(*project, nullptr, recorder, &abort_switch));

        OnFrameBeginRecorder complete_recorder;
        // The aborted attempt leaves the frame usable: without a switch it begins completely.
        EXPECT_TRUE(frame->on_frame_begin(*project, nullptr, complete_recorder));

        // The recorder of the aborted attempt is ended as well, so that what did begin gets its
        // matching end.
        recorder.on_frame_end(*project);
        complete_recorder.on_frame_end(*project);
    }

    TEST_CASE_F(WriteImages_ReportsSuccessAndFailure, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        for (const AOV& aov : frame->aovs())
        {
            const std::string file_path = std::string("unit tests/outputs/") + aov.get_name() + ".exr";

            bool result = false;
            std::string log = global_log_test::logged([&]() { result = aov.write_images(file_path.c_str(), ImageAttributes()); });

            EXPECT_TRUE(result);
            // Only the start of the line is compared, because it closes with the time taken.
            EXPECT_TRUE(starts_with(log, "info: wrote image file " + file_path + " for aov \"/frame/" + aov.get_name() + "\" in "));

            const char* missing_path = "unit tests/outputs/missing directory/aov.exr";
            // Writing an AOV to a given path does not create the directory, so this fails. The
            // reason after the last colon depends on the system and is not compared.
            log = global_log_test::logged([&]() { result = aov.write_images(missing_path, ImageAttributes()); });

            EXPECT_FALSE(result);
            EXPECT_TRUE(starts_with(log, "error: failed to write image file " + std::string(missing_path) + " for aov \"/frame/" + aov.get_name() + "\": "));
        }
    }

    TEST_CASE(GetInputMetadata_DescribesTheFrameInputsInOrder)
    {
        const DictionaryArray metadata = FrameFactory::get_input_metadata();

        // The order also carries the index checks below: 5 is filter_size, 8 denoiser, 9
        // skip_denoised, 13 patch_distance_threshold and 16 checkpoint_create. An input inserted
        // in the middle shifts them.
        ASSERT_EQ(
            (std::vector<std::string>{
                "camera", "resolution", "crop_window", "tile_size", "filter", "filter_size", "noise_seed",
                "enable_dithering", "denoiser", "skip_denoised", "random_pixel_order", "prefilter_spikes",
                "spike_threshold", "patch_distance_threshold", "denoise_scales", "mark_invalid_pixels",
                // What editors do not offer but the frame reads.
                "checkpoint_create", "checkpoint_create_path", "checkpoint_resume", "checkpoint_resume_path",
                "reference_image", "output_path", "output_filename" }),
            metadata_test::names_of(metadata));
        EXPECT_EQ(std::string("hidden"), metadata[16].strings().get("type"));

        // Other inputs depend on the denoiser through visible_if, as patch_distance_threshold does
        // below, so a form has to be rebuilt when the mode changes.
        EXPECT_EQ(std::string("rebuild_form"), metadata[8].strings().get("on_change"));
        EXPECT_EQ(std::string("write_outputs"), metadata[8].dictionaries().get("items").strings().get("Write Outputs"));
        EXPECT_EQ(std::string("on"), metadata[13].dictionaries().get("visible_if").strings().get("denoiser"));
        EXPECT_EQ(std::string("0.5"), metadata[13].dictionaries().get("min").strings().get("value"));
        EXPECT_EQ(std::string("hard"), metadata[13].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("soft"), metadata[5].dictionaries().get("max").strings().get("type"));
        EXPECT_FALSE(metadata[9].dictionaries().exist("min"));
    }
    TEST_CASE(CropWindow_GivenWindowsBeyondTheFrame_ClipsThemToTheFrame)
    {
        struct Row
        {
            const char* m_window;
            AABB2u      m_expected;
            bool        m_logs;
        };

        const AABB2u whole_frame(Vector2u(0, 0), Vector2u(99, 49));

        // A window that starts inside the frame is silently cut at the last pixel: "10 20 600 600"
        // ends at (99, 49). One that starts at x = 100 lies wholly outside, and one with a minimum
        // of 30 above its maximum of 10 holds no pixel. Both of these are reported and give way to
        // the whole frame.
        const Row rows[] =
        {
            { "10 20 30 40",        AABB2u(Vector2u(10, 20), Vector2u(30, 40)),     false },
            { "10 20 600 600",      AABB2u(Vector2u(10, 20), Vector2u(99, 49)),     false },
            { "99 49 99 49",        AABB2u(Vector2u(99, 49), Vector2u(99, 49)),     false },
            { "100 0 120 10",       whole_frame,                                    true },
            { "30 20 10 40",        whole_frame,                                    true }
        };

        for (const Row& row : rows)
        {
            ParamArray params = resolution("100 50");
            params.insert("crop_window", row.m_window);

            auto_release_ptr<Frame> frame;
            const std::string log = global_log_test::logged([&]() { frame = FrameFactory::create("frame", params); });

            EXPECT_EQ(row.m_expected, frame->get_crop_window());
            EXPECT_EQ(
                row.m_logs
                    ? "error: invalid value \"" + std::string(row.m_window) + "\" for parameter \"crop_window\", using default value \"0 0 99 49\".\n"
                    : std::string(),
                log);

            // The same window set later gives the same result, and the parameter follows.
            frame->reset_crop_window();
            // The log is captured only to keep it out of the test output; its text is not compared
            // for this path.
            global_log_test::logged([&]() { frame->set_crop_window(from_string<AABB2u>(row.m_window)); });

            EXPECT_EQ(row.m_expected, frame->get_crop_window());
            // The parameter holds the window after clipping, not the one asked for, so "10 20 600
            // 600" reads back as "10 20 99 49".
            EXPECT_EQ(to_string(row.m_expected), std::string(frame->get_parameters().strings().get("crop_window")));
        }
    }

    // Images of a 4 x 4 frame written under "unit tests/outputs/test_frame_writes/".
    struct WriteFixture
      : public TestAOVs
    {
        const bf::path  m_output_directory;

        WriteFixture()
          : m_output_directory("unit tests/outputs/test_frame_writes")
        {
            bf::remove_all(m_output_directory);
            bf::create_directories(m_output_directory);
        }

        std::string path(const char* file_name) const
        {
            return (m_output_directory / file_name).string();
        }

        static OIIO::ImageSpec read_spec(const std::string& file_path, const int subimage = 0)
        {
            std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file_path);
            // A file that cannot be opened, or a subimage that does not exist, gives a default
            // spec. It has no channels and no known pixel type, so the comparisons of the caller
            // fail instead of reading through a null pointer.
            if (!input || !input->seek_subimage(subimage, 0))
                return OIIO::ImageSpec();

            // Returned as a copy, since the spec belongs to the input, which is destroyed at the
            // end of this function.
            return input->spec();
        }

        static int count_subimages(const std::string& file_path)
        {
            std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file_path);

            int count = 0;
            // Seeking beyond the last subimage fails, which ends the count. A file that cannot be
            // opened counts as 0.
            while (input && input->seek_subimage(count, 0))
                ++count;

            return count;
        }

        static std::vector<std::string> channel_names(const OIIO::ImageSpec& spec)
        {
            return std::vector<std::string>(spec.channelnames.begin(), spec.channelnames.end());
        }

        // The first channel of every pixel of the file, as 8-bit values.
        static std::vector<int> first_channel_levels(const std::string& file_path)
        {
            std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file_path);
            const OIIO::ImageSpec& spec = input->spec();

            std::vector<std::uint8_t> pixels(spec.image_pixels() * spec.nchannels);
            // OpenImageIO converts to the type requested, so the buffer holds 8-bit values
            // whatever the file stores.
            input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, pixels.data());

            std::vector<int> levels;
            // The channels of a pixel lie next to each other, so steps of nchannels land on the
            // first channel of each pixel.
            for (std::size_t i = 0; i < pixels.size(); i += spec.nchannels)
                levels.push_back(pixels[i]);

            return levels;
        }
    };

    TEST_CASE_F(WriteMainImage_GivenFormats_WritesTheirColorSpacePixelTypeAndChannels, WriteFixture)
    {
        struct Row
        {
            const char*     m_file_name;
            const char*     m_written_file_name;
            const char*     m_type;
            int             m_channel_count;
            float           m_red;              // of a pixel whose linear red is 0.5
        };

        // Of these formats only PNG gets sRGB values: a linear 0.5 becomes 1.055 * 0.5^(1 / 2.4) -
        // 0.055 = 0.7354, and 0.7354 * 255 rounds to 188. The others keep the linear value.
        // Radiance HDR has no alpha, hence three channels.
        const Row rows[] =
        {
            { "image.exr",      "image.exr",    "half",    4,  0.5f },
            { "image",          "image.exr",    "half",    4,  0.5f },
            { "image2.",        "image2.exr",   "half",    4,  0.5f },
            { "image.png",      "image.png",    "uint8",   4,  188.0f / 255.0f },
            { "image.tif",      "image.tif",    "uint16",  4,  0.5f },
            { "image.tiff",     "image.tiff",   "uint16",  4,  0.5f },
            { "image.hdr",      "image.hdr",    "float",   3,  0.5f }
        };

        // Dithering could move a PNG value by a level, and one level is 1 / 255 = 0.0039, more
        // than the tolerance of 0.001 used below.
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4").insert("enable_dithering", false), AOVContainer());
        frame->image().clear(Color4f(0.5f, 0.25f, 0.125f, 1.0f));

        for (const Row& row : rows)
        {
            bool result = false;
            const std::string log = global_log_test::logged([&]() { result = frame->write_main_image(path(row.m_file_name).c_str()); });

            const std::string written_path = path(row.m_written_file_name);
            EXPECT_TRUE(result);
            EXPECT_TRUE(starts_with(log, "info: wrote image file " + written_path + " for frame \"/frame\" in "));

            const OIIO::ImageSpec spec = read_spec(written_path);
            EXPECT_EQ(std::string(row.m_type), std::string(spec.format.c_str()));
            EXPECT_EQ(row.m_channel_count, spec.nchannels);

            const std::unique_ptr<Image> image(GenericImageFileReader().read(written_path.c_str()));
            float pixel[4];
            // The count comes from the file, as the HDR image has three channels. Only the red one
            // is compared.
            image->tile(0, 0).get_pixel(3, 3, pixel, spec.nchannels);
            // The tolerance covers the rounding of the file formats: in 16 bits, 0.5 is stored as
            // 32768 / 65535 = 0.500008.
            EXPECT_FEQ_EPS(row.m_red, pixel[0], 1.0e-3f);
        }

        // The OpenEXR file carries the sRGB primaries and the D65 white point.
        const OIIO::ImageSpec exr_spec = read_spec(path("image.exr"));
        // The attribute is a list of x and y pairs for red, green, blue and white, so index 0 is
        // the x of the red primary and index 6 the x of the white point.
        const OIIO::ParamValue* chromaticities = exr_spec.find_attribute("chromaticities");
        ASSERT_TRUE(chromaticities != nullptr);
        EXPECT_EQ(0.64f, static_cast<const float*>(chromaticities->data())[0]);
        EXPECT_EQ(0.3127f, static_cast<const float*>(chromaticities->data())[6]);
    }

    TEST_CASE_F(WriteImages_GivenValuesBeyondTheHalfFloatRange_WritesThemAtItsEndsAndSaysSo, WriteFixture)
    {
        // Half floats end at 65504: beyond it, a value would be written as infinity.
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        for (Image* image : { &frame->image(), &frame->aovs().get_by_index(0)->get_image() })
        {
            image->clear(Color4f(0.5f, 0.5f, 0.5f, 1.0f));
            // Two values of this pixel lie beyond the range. 65504 is the largest half float and
            // must not be counted, which pins down the comparison at the boundary.
            image->tile(0, 0).set_pixel(0, 0, Color4f(1.0e6f, 70000.0f, 65504.0f, 1.0f));
        }

        struct Row
        {
            // The two names differ where the writer derives its own: for AOVs, the name of the AOV
            // is put before the extension.
            const char*     m_given_name;   // to the writer
            const char*     m_file_name;    // of the file read back
            int             m_subimage;
            std::function<void (Frame&, const std::string&)> m_write;
            const char*     m_warned;       // the entity that the warning names, followed by ": "
            const char*     m_count;
        };

        // The three writers are brought to one signature so that a row can choose among them.
        const auto main_image = [](Frame& f, const std::string& p) { f.write_main_image(p.c_str()); };
        const auto aov_images = [](Frame& f, const std::string& p) { f.write_aov_images(p.c_str()); };
        const auto multipart = [](Frame& f, const std::string& p) { f.write_main_and_aov_images_to_multipart_exr(p.c_str()); };

        // The multipart writer gives one warning for the whole file, in the name of the frame: 2
        // values in the main image and 2 in the AOV make 4. Its two rows write the same file again
        // and read back a different part. The limit holds for .hdr as well, although that format
        // reaches much further.
        const Row rows[] =
        {
            { "image.exr",      "image.exr",                0, main_image,  "frame \"/frame\": ",                 "2 values lie" },
            { "image.hdr",      "image.hdr",                0, main_image,  "frame \"/frame\": ",                 "2 values lie" },
            { "frame.exr",      "frame.color_test_aov.exr", 0, aov_images,  "aov \"/frame/color_test_aov\": ",    "2 values lie" },
            { "multipart.exr",  "multipart.exr",            0, multipart,   "frame \"/frame\": ",                 "4 values lie" },
            { "multipart.exr",  "multipart.exr",            1, multipart,   "frame \"/frame\": ",                 "4 values lie" }
        };

        for (const Row& row : rows)
        {
            const std::string file_path = path(row.m_file_name);
            const std::string log = global_log_test::logged([&]() { row.m_write(*frame, path(row.m_given_name)); });

            EXPECT_EQ(
                "warning: " + std::string(row.m_warned) + row.m_count +
                " beyond the range of half floats; " + file_path + " holds them at its ends, 65,504 in magnitude.\n",
                global_log_test::problems(log));

            std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file_path);
            ASSERT_TRUE(input && input->seek_subimage(row.m_subimage, 0));
            // 16 is the number of pixels of the 4 x 4 image.
            std::vector<float> pixels(16 * input->spec().nchannels);
            input->read_image(row.m_subimage, 0, 0, input->spec().nchannels, OIIO::TypeDesc::FLOAT, pixels.data());

            // Radiance HDR files keep 8 bits of mantissa.
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_FEQ_EPS(65504.0f, pixels[c], 0.01f * 65504.0f);
            // The red value of the second pixel, which was in range, has to come through
            // unchanged.
            EXPECT_FEQ_EPS(0.5f, pixels[input->spec().nchannels], 0.01f);
        }
    }

    TEST_CASE_F(WriteMainImage_GivenDithering_DithersEightBitFiles, WriteFixture)
    {
        for (const bool dithering : { false, true })
        {
            auto_release_ptr<Frame> frame = create_frame(resolution("16 16").insert("enable_dithering", dithering), AOVContainer());

            // Half-way between two 8-bit sRGB levels.
            frame->image().clear(Color4f(0.2f, 0.2f, 0.2f, 1.0f));

            const std::string file_path = path(dithering ? "dithered.png" : "plain.png");
            global_log_test::logged([&]() { frame->write_main_image(file_path.c_str()); });

            const std::vector<int> levels = first_channel_levels(file_path);
            const auto range = std::minmax_element(levels.begin(), levels.end());
            // Without dithering, a uniform image gives a single level, so the minimum equals the
            // maximum. With it, the 256 pixels must spread over at least two levels.
            EXPECT_EQ(dithering, *range.first != *range.second);
        }
    }

    TEST_CASE_F(WriteMainImage_GivenPathBelowAFile_LogsTheFailureAndReturnsFalse, WriteFixture)
    {
        // A plain file now stands where the path below needs a directory, so the write fails
        // whatever the permissions of the user are. The temporary stream is closed at the end of
        // the statement, so the file is there before the frame writes.
        std::ofstream(path("file")) << "not a directory";
        const std::string file_path = path("file/image.exr");

        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), AOVContainer());

        bool result = true;
        const std::string log = global_log_test::logged([&]() { result = frame->write_main_image(file_path.c_str()); });

        EXPECT_FALSE(result);
        EXPECT_TRUE(log.find("error: failed to write image file " + file_path + " for frame \"/frame\": ") != std::string::npos);
        // A failed write must not be followed by a message of success.
        EXPECT_TRUE(log.find("wrote") == std::string::npos);
        EXPECT_FALSE(bf::exists(file_path));
    }

    // Files cannot grow past a few kilobytes, as on a full disk, while the frame writes
    // its images, several times larger, over existing files.
    TEST_CASE_F(WriteImages_GivenFullDisk_LogTheFailureReturnFalseAndKeepTheExistingFiles, WriteFixture)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("256 256"), aovs);
        // Noise hardly compresses, so the files stay above the limit of 16 KB. A uniform image
        // could shrink below it, and the write would succeed.
        image_test::fill_with_noise(frame->image());
        image_test::fill_with_noise(frame->aovs().get_by_index(0)->get_image());

        struct Row
        {
            const char*     m_file_name;        // also the file that the write replaces
            const char*     m_message;
            bool            m_aovs;
        };

        // {0} is replaced by the file path of the row before the comparison. "File too large" is
        // the system's own text for a write that goes past the size limit.
        const Row rows[] =
        {
            { "image.png", "error: failed to write image file {0} for frame \"/frame\": File too large", false },
            { "image.exr", "error: failed to write image file {0} for frame \"/frame\": File too large", false },
            { "image.jpg", "error: failed to write image file {0} for frame \"/frame\": File too large", false },
            { "frame.color_test_aov.exr", "error: failed to write image file {0} for aov \"/frame/color_test_aov\": File too large", true }
        };

        const std::string previous = "previous contents";

        for (const Row& row : rows)
        {
            const std::string file_path = path(row.m_file_name);
            // Known contents are put in place first, to tell a file that was left alone from one
            // that was truncated or replaced.
            file_test::write_file(file_path, previous);

            bool result = true;
            const std::string log = global_log_test::logged([&]()
            {
                // The limit is tied to this scope, so it is lifted before the checks and before
                // the next row writes its file.
                const file_test::FileSizeLimit limit(16 * 1024);
                // The AOV writer is given the base name frame.exr and derives the file name of the
                // row from it.
                result = row.m_aovs
                    ? frame->write_aov_images(path("frame.exr").c_str())
                    : frame->write_main_image(file_path.c_str());
            });

            EXPECT_FALSE(result);
            EXPECT_TRUE(log.find(format(row.m_message, file_path)) != std::string::npos);
            EXPECT_TRUE(log.find("wrote") == std::string::npos);
            EXPECT_EQ(previous, file_test::read_file(file_path));
        }

        const std::string multipart_path = path("multipart.exr");
        file_test::write_file(multipart_path, previous);
        // This writer returns no result and throws instead, but it has to keep the existing file
        // just as the others do.
        EXPECT_EXCEPTION(ExceptionIOError,
        {
            global_log_test::logged([&]()
            {
                const file_test::FileSizeLimit limit(16 * 1024);
                frame->write_main_and_aov_images_to_multipart_exr(multipart_path.c_str());
            });
        });
        EXPECT_EQ(previous, file_test::read_file(multipart_path));

        // No temporary file is left.
        const std::size_t file_count = std::distance(bf::directory_iterator(m_output_directory), bf::directory_iterator());
        // The files of the four rows and the multipart file make five. They were all there before
        // the writes failed, so a sixth would be a leftover.
        EXPECT_EQ(std::size(rows) + 1, file_count);
    }

    TEST_CASE_F(WriteAOVImages_GivenColorAndUnfilteredAOVs_WritesSafeNamesTypesAndChannels, WriteFixture)
    {
        // The slash in this name would point into a subdirectory "frame.diffuse" of the output
        // directory. In the file name it becomes an underscore.
        m_registrar.register_factory(auto_release_ptr<IAOVFactory>(new TestAOVFactory<ColorAOV>("diffuse/direct")));

        AOVContainer aovs;
        add(aovs, "diffuse/direct", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        bool result = false;
        const std::string log = global_log_test::logged([&]() { result = frame->write_aov_images(path("frame.png").c_str()); });

        EXPECT_TRUE(result);
        // This warning speaks of the AOVs together, because the extension comes from the base path
        // that they share. The one for an AOV's own output_filename names that AOV.
        EXPECT_TRUE(starts_with(log, "warning: aovs cannot be saved to png files; saving them to exr files instead.\n"));

        const OIIO::ImageSpec color_spec = read_spec(path("frame.diffuse_direct.exr"));
        EXPECT_EQ(std::string("half"), std::string(color_spec.format.c_str()));
        EXPECT_EQ((std::vector<std::string>{ "R", "G", "B", "A" }), channel_names(color_spec));
        EXPECT_EQ(std::string("Linear"), std::string(color_spec.get_string_attribute("oiio:ColorSpace")));

        const OIIO::ImageSpec unfiltered_spec = read_spec(path("frame.unfiltered_test_aov.exr"));
        // Unfiltered AOVs keep full floats and have no alpha, while colour AOVs are written as
        // half floats with four channels.
        EXPECT_EQ(std::string("float"), std::string(unfiltered_spec.format.c_str()));
        EXPECT_EQ((std::vector<std::string>{ "R", "G", "B" }), channel_names(unfiltered_spec));
    }

    TEST_CASE_F(WriteAOVImages_GivenUnwritableFiles_AttemptsEveryAOVAndReturnsFalse, WriteFixture)
    {
        std::ofstream(path("file")) << "not a directory";

        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        bool result = true;
        const std::string log = global_log_test::logged([&]() { result = frame->write_aov_images(path("file/frame.exr").c_str()); });

        // One failure makes the whole result false, but it must not end the loop: the log has to
        // name both AOVs.
        EXPECT_FALSE(result);
        EXPECT_TRUE(log.find("for aov \"/frame/color_test_aov\": ") != std::string::npos);
        EXPECT_TRUE(log.find("for aov \"/frame/unfiltered_test_aov\": ") != std::string::npos);
    }

    TEST_CASE_F(WriteMainAndAOVImages_GivenNoFileNames_WritesNothingAndSucceeds, WriteFixture)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        bool result = false;
        const std::string log = global_log_test::logged([&]() { result = frame->write_main_and_aov_images(); });

        EXPECT_TRUE(result);
        // Neither the frame nor the AOV has an output_filename. That is not an error, so the log
        // stays empty and the result is true.
        EXPECT_EQ("", log);
        EXPECT_TRUE(bf::is_empty(m_output_directory));
    }

    TEST_CASE_F(WriteMainAndAOVImagesToMultipartEXR_WritesBeautyThenOnePartPerAOV, WriteFixture)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        const std::string file_path = path("multipart.exr");
        const std::string log = global_log_test::logged([&]() { frame->write_main_and_aov_images_to_multipart_exr(file_path.c_str()); });

        EXPECT_TRUE(starts_with(log, "info: wrote multipart exr image file " + file_path + " in "));
        // The main image comes first, then the AOVs in the order of the frame, with one part each.
        ASSERT_EQ(3, count_subimages(file_path));

        const OIIO::ImageSpec beauty = read_spec(file_path, 0);
        // OpenImageIO gives the name of an OpenEXR part under this attribute.
        EXPECT_EQ(std::string("beauty"), std::string(beauty.get_string_attribute("oiio:subimagename")));
        EXPECT_EQ(std::string("half"), std::string(beauty.format.c_str()));
        EXPECT_EQ((std::vector<std::string>{ "R", "G", "B", "A" }), channel_names(beauty));

        const OIIO::ImageSpec color = read_spec(file_path, 1);
        EXPECT_EQ(std::string("color_test_aov"), std::string(color.get_string_attribute("oiio:subimagename")));
        EXPECT_EQ(std::string("half"), std::string(color.format.c_str()));

        const OIIO::ImageSpec unfiltered = read_spec(file_path, 2);
        EXPECT_EQ(std::string("unfiltered_test_aov"), std::string(unfiltered.get_string_attribute("oiio:subimagename")));
        // Parts of one file may differ in pixel type and channels: the unfiltered AOV keeps full
        // floats next to the half floats of the other two.
        EXPECT_EQ(std::string("float"), std::string(unfiltered.format.c_str()));
        EXPECT_EQ((std::vector<std::string>{ "R", "G", "B" }), channel_names(unfiltered));
        EXPECT_EQ(std::string("Linear"), std::string(unfiltered.get_string_attribute("oiio:ColorSpace")));

        std::ofstream(path("file")) << "not a directory";
        // Here a plain file takes the place of the directory, and the failure reaches the caller
        // as an exception.
        EXPECT_EXCEPTION(ExceptionIOError, { global_log_test::logged([&]() { frame->write_main_and_aov_images_to_multipart_exr(path("file/multipart.exr").c_str()); }); });
    }

    // Other formats would keep one image of the many.
    TEST_CASE_F(WriteMainAndAOVImagesToMultipartEXR_GivenANameOfAnotherFormat_ThrowsAndWritesNothing, WriteFixture)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        add(aovs, "unfiltered_test_aov", 1);
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);

        // The last two names show a difference from the other writers: a name without an extension
        // or with a trailing dot is refused here, not completed with .exr.
        for (const char* name : { "multipart.tif", "multipart.png", "multipart", "multipart." })
        {
            std::string message;
            const std::string log = global_log_test::logged([&]()
            {
                // The exception is caught inside the lambda. If it left the lambda, logged would
                // not return and its text would be lost to the check below.
                try
                {
                    frame->write_main_and_aov_images_to_multipart_exr(path(name).c_str());
                }
                catch (const ExceptionIOError& e)
                {
                    message = e.what();
                }
            });

            EXPECT_EQ("cannot write " + path(name) + ": a multipart image file is an OpenEXR file, whose name ends with \".exr\"", message);
            // The exception carries the whole message, so nothing is logged besides.
            EXPECT_EQ("", log);
        }

        EXPECT_TRUE(bf::is_empty(m_output_directory));

        // The extension is accepted in capitals too.
        global_log_test::logged([&]() { frame->write_main_and_aov_images_to_multipart_exr(path("multipart.EXR").c_str()); });
        EXPECT_EQ(3, count_subimages(path("multipart.EXR")));
    }

    // An AOV inserted into a made frame has no image there: every writer passes it by,
    // saying so, and the frame's own AOVs are still written and cleared.
    TEST_CASE_F(AOVInsertedAfterTheFrameWasMade_IsNeverWrittenAndSaysWhy, WriteFixture)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 1);
        // The parameters of a description pass to the AOV that the frame makes from it, so this
        // file name is used when the frame writes its own AOVs.
        aovs.get_by_index(0)->get_parameters().insert("output_filename", path("own.exr"));
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), aovs);
        EXPECT_TRUE(frame->check_aovs());

        for (const char* model : { "late_color_aov", "late_unfiltered_aov" })
        {
            // These AOVs are built directly and not by the frame, so neither kind gets an image.
            // Each has a file name that must stay unused. The casts give both branches of the
            // conditional a common type, without which it would not compile.
            auto_release_ptr<AOV> late(
                model == std::string("late_color_aov")
                    ? static_cast<AOV*>(new TestAOV<ColorAOV>(model, ParamArray()))
                    : static_cast<AOV*>(new TestAOV<UnfilteredAOV>(model, ParamArray())));
            late->get_parameters().insert("output_filename", path("late.exr"));
            frame->aovs().insert(late);
        }

        const std::string problem =
            "error: frame \"/frame\" holds aov \"late_color_aov\", which was inserted after the frame was made and has no image: "
            "a frame makes its aovs when it is created, from those given to it";

        bool result = true;
        // Two AOVs came late, yet the log has to equal a single line: check_aovs reports the first
        // one. The AOV writer below names both.
        EXPECT_EQ(problem + ".\n", global_log_test::logged([&]() { result = frame->check_aovs(); }));
        EXPECT_FALSE(result);

        // There is no result to compare here: it is enough that clearing gets past the AOVs
        // without an image.
        global_log_test::logged([&]() { frame->clear_main_and_aov_images(); });

        std::string log = global_log_test::logged([&]() { result = frame->write_aov_images(path("frame.exr").c_str()); });
        EXPECT_FALSE(result);
        EXPECT_NEQ(std::string::npos, log.find(problem + "; it was not written.\n"));
        EXPECT_NEQ(std::string::npos, log.find("holds aov \"late_unfiltered_aov\", which was inserted after"));
        // A result of false does not mean that nothing was written: the AOV that has an image
        // still gets its file.
        EXPECT_TRUE(bf::exists(path("frame.color_test_aov.exr")));
        EXPECT_FALSE(bf::exists(path("frame.late_color_aov.exr")));

        log = global_log_test::logged([&]() { result = frame->write_main_and_aov_images(); });
        EXPECT_FALSE(result);
        EXPECT_NEQ(std::string::npos, log.find(problem + "; it was not written.\n"));
        EXPECT_TRUE(bf::exists(path("own.exr")));
        EXPECT_FALSE(bf::exists(path("late.exr")));

        std::string message;
        try
        {
            frame->write_main_and_aov_images_to_multipart_exr(path("multipart.exr").c_str());
        }
        catch (const ExceptionIOError& e)
        {
            message = e.what();
        }
        // The multipart writer does not leave out the late AOV but refuses the whole file, so none
        // may exist afterwards. The "error: " prefix belongs to the log and is cut from the
        // expected text.
        EXPECT_EQ("cannot write " + path("multipart.exr") + ": " + problem.substr(std::strlen("error: ")), message);
        EXPECT_FALSE(bf::exists(path("multipart.exr")));
    }

    TEST_CASE_F(Archive_WritesTheMainImageUnderATimeStampedName, WriteFixture)
    {
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), AOVContainer());

        char* archive_path = nullptr;
        bool result = false;
        global_log_test::logged([&]() { result = frame->archive(path("archive").c_str(), &archive_path); });

        ASSERT_TRUE(archive_path != nullptr);
        // The caller owns the returned C string. It is copied here and then released with
        // free_string, so the copy has to come first.
        const std::string file_path = archive_path;
        free_string(archive_path);

        EXPECT_TRUE(result);
        EXPECT_TRUE(bf::exists(file_path));

        const std::string file_name = bf::path(file_path).filename().string();
        // Eight digits of date, six of time and a group of three that tells archives of the same
        // second apart. The directory is new, so that group is 000.
        EXPECT_TRUE(std::regex_match(file_name, std::regex("autosave\\.[0-9]{8}\\.[0-9]{6}\\.000\\.exr")));

        // The main image itself, without a half-float copy.
        EXPECT_EQ(std::string("float"), std::string(read_spec(file_path).format.c_str()));

        // Without an output path only the result comes back.
        global_log_test::logged([&]() { result = frame->archive(path("archive2").c_str()); });
        EXPECT_TRUE(result);
        // The case never creates this directory, so archive has to do it, and exactly one file
        // must be in it.
        EXPECT_EQ(1, std::distance(bf::directory_iterator(path("archive2")), bf::directory_iterator()));
    }

    TEST_CASE_F(Archive_GivenArchivesOfTheSameSecond_KeepsEach, WriteFixture)
    {
        auto_release_ptr<Frame> frame = create_frame(resolution("4 4"), AOVContainer());

        // Three archives in a row, most or all of them within one second: each keeps its file.
        std::vector<std::string> file_names;
        for (int i = 0; i < 3; ++i)
        {
            char* archive_path = nullptr;
            bool result = false;
            global_log_test::logged([&]() { result = frame->archive(path("archive").c_str(), &archive_path); });
            // The path is read next, so the case ends if no archive was made.
            ASSERT_TRUE(result);
            file_names.push_back(bf::path(archive_path).filename().string());
            free_string(archive_path);
        }

        // Three files on disk show that no archive replaced another.
        EXPECT_EQ(3, std::distance(bf::directory_iterator(path("archive")), bf::directory_iterator()));
        // If the clock moves on between two archives, the last group can start again at 000, so
        // the pattern accepts three digits of any value.
        for (const std::string& file_name : file_names)
            EXPECT_TRUE(std::regex_match(file_name, std::regex("autosave\\.[0-9]{8}\\.[0-9]{6}\\.[0-9]{3}\\.exr")));
        // The first and the third name need no comparison of their own, since the count of three
        // files already rules out a repeat.
        EXPECT_NEQ(file_names[0], file_names[1]);
        EXPECT_NEQ(file_names[1], file_names[2]);
    }
}
