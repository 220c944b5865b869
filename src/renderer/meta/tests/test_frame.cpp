#include "renderer/kernel/aov/imagestack.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Frame_Frame)
{
    using global_log_test::CapturedGlobalLog;

    // AOVs of two test models, named by their model, that count their frame begins.
    template <typename Base>
    class TestAOV
      : public Base
    {
      public:
        TestAOV(const char* model, const ParamArray& params)
          : Base(model, params)
          , m_model(model)
        {
        }

        const char* get_model() const override
        {
            return m_model;
        }

      private:
        const char* m_model;
    };

    template <typename Base>
    class TestAOVFactory
      : public IAOVFactory
    {
      public:
        explicit TestAOVFactory(const char* model)
          : m_model(model)
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return m_model;
        }

        Dictionary get_model_metadata() const override
        {
            return Dictionary().insert("name", m_model).insert("label", m_model);
        }

        DictionaryArray get_input_metadata() const override
        {
            return DictionaryArray();
        }

        auto_release_ptr<AOV> create(const ParamArray& params) const override
        {
            return auto_release_ptr<AOV>(new TestAOV<Base>(m_model, params));
        }

      private:
        const char* m_model;
    };

    struct TestAOVs
    {
        AOVFactoryRegistrar m_registrar;

        TestAOVs()
          : m_registrar(SearchPaths())
        {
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
                params.insert("index", i);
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
        return ParamArray().insert("resolution", value);
    }

    TEST_CASE(Create_GivenEmptyParameters_UsesTheDefaults)
    {
        auto_release_ptr<Frame> frame;

        const CapturedGlobalLog log;
        frame = FrameFactory::create("frame", ParamArray());

        EXPECT_EQ("error: required parameter \"resolution\" not found; continuing using value \"512 512\".\n", log.text());

        const CanvasProperties& props = frame->image().properties();
        EXPECT_EQ(512, props.m_canvas_width);
        EXPECT_EQ(512, props.m_canvas_height);
        EXPECT_EQ(64, props.m_tile_width);
        EXPECT_EQ(64, props.m_tile_height);
        EXPECT_EQ(4, props.m_channel_count);
        EXPECT_EQ(PixelFormatFloat, props.m_pixel_format);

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
        EXPECT_EQ(std::string("camera1"), frame->get_active_camera_name());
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
            ParamArray params = resolution("100 50");
            params.insert(row.m_name, row.m_value);

            auto_release_ptr<Frame> frame;
            const std::string log = global_log_test::logged([&]() { frame = FrameFactory::create("frame", params); });

            EXPECT_EQ(std::string(row.m_message), log);

            const CanvasProperties& props = frame->image().properties();
            const bool resolution_invalid = std::string(row.m_name) == "resolution";
            EXPECT_EQ(resolution_invalid ? 512 : 100, props.m_canvas_width);
            EXPECT_EQ(64, props.m_tile_width);
            EXPECT_EQ(Frame::Off, frame->get_denoising_mode());
        }
    }

    TEST_CASE(Create_GivenCheckpointParameters_AppliesTheCheckpointPathRule)
    {
        struct Row
        {
            const char* m_path_param;       // "checkpoint_create_path", or null
            const char* m_output_path;      // "output_path", or null
            const char* m_expected_log;
        };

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

        const char* expected_paths[] = { "a/b.EXR", "a/b.checkpoint.exr", "a/b.checkpoint.exr", "off", "off", "off" };

        for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        {
            ParamArray params = resolution("8 8");
            params.insert("checkpoint_create", "true");
            if (rows[i].m_path_param != nullptr)
                params.insert("checkpoint_create_path", rows[i].m_path_param);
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
        EXPECT_EQ(std::string("10 20 30 40"), frame->get_parameters().strings().get("crop_window"));

        frame->reset_crop_window();
        EXPECT_FALSE(frame->has_crop_window());
        EXPECT_EQ(AABB2u(Vector2u(0, 0), Vector2u(99, 49)), frame->get_crop_window());
        EXPECT_FALSE(frame->get_parameters().strings().exist("crop_window"));

        // A window from the origin that reaches beyond the frame crops nothing.
        frame->set_crop_window(AABB2u(Vector2u(0, 0), Vector2u(200, 100)));
        EXPECT_FALSE(frame->has_crop_window());
    }

    TEST_CASE_F(Create_GivenMoreAOVsThanTheLimit_KeepsTheFirstOnes, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "unfiltered_test_aov", Frame::MaxAOVCount + 1);

        auto_release_ptr<Frame> frame;
        const std::string log = global_log_test::logged([&]() { frame = create_frame(resolution("8 8"), aovs); });

        EXPECT_EQ("warning: could not create all aovs, keeping the first (16) aovs.\n", log);
        ASSERT_EQ(Frame::MaxAOVCount, frame->aovs().size());

        for (std::size_t i = 0; i < Frame::MaxAOVCount; ++i)
        {
            const AOV* aov = frame->aovs().get_by_index(i);
            EXPECT_EQ(std::string("unfiltered_test_aov"), aov->get_name());
            EXPECT_EQ(i, aov->get_parameters().get_optional<std::size_t>("index", ~std::size_t(0)));
            EXPECT_TRUE(aov->get_parent() == frame.get());
            EXPECT_EQ(3, aov->get_image().properties().m_channel_count);
        }

        // The descriptions are neither kept nor changed.
        EXPECT_EQ(Frame::MaxAOVCount + 1, aovs.size());
        EXPECT_TRUE(aovs.get_by_index(0)->get_parent() == nullptr);

        // Unfiltered AOVs have images of their own.
        EXPECT_TRUE(frame->aov_images().empty());
    }

    TEST_CASE_F(Create_GivenColorAOVsOfOneName_SharesOneStackImage, TestAOVs)
    {
        AOVContainer aovs;
        add(aovs, "color_test_aov", 2);
        add(aovs, "unknown_aov", 1);

        auto_release_ptr<Frame> frame;
        const std::string log = global_log_test::logged([&]() { frame = create_frame(resolution("8 8"), aovs); });

        EXPECT_EQ("error: unknown aov model \"unknown_aov\"; aov \"unknown_aov\" not created.\n", log);
        ASSERT_EQ(2, frame->aovs().size());
        EXPECT_EQ(1, frame->aov_images().size());
        EXPECT_EQ(std::string("color_test_aov"), frame->aov_images().get_name(0));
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
        frame->image().tile(0, 0).set_pixel(2, 1, value, 4);
        for (AOV& aov : frame->aovs())
            aov.get_image().tile(0, 0).set_pixel(0, 0, value, aov.get_channel_count());

        frame->clear_main_and_aov_images();

        float pixel[4];
        frame->image().tile(0, 0).get_pixel(2, 1, pixel, 4);
        EXPECT_EQ(0.0f, pixel[0] + pixel[1] + pixel[2] + pixel[3]);

        for (AOV& aov : frame->aovs())
        {
            aov.get_image().tile(0, 0).get_pixel(0, 0, pixel, aov.get_channel_count());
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
        EXPECT_FALSE(frame->on_frame_begin(*project, nullptr, recorder, &abort_switch));

        OnFrameBeginRecorder complete_recorder;
        EXPECT_TRUE(frame->on_frame_begin(*project, nullptr, complete_recorder));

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
            EXPECT_TRUE(starts_with(log, "info: wrote image file " + file_path + " for aov \"/frame/" + aov.get_name() + "\" in "));

            const char* missing_path = "unit tests/outputs/missing directory/aov.exr";
            log = global_log_test::logged([&]() { result = aov.write_images(missing_path, ImageAttributes()); });

            EXPECT_FALSE(result);
            EXPECT_TRUE(starts_with(log, "error: failed to write image file " + std::string(missing_path) + " for aov \"/frame/" + aov.get_name() + "\": "));
        }
    }

    TEST_CASE(GetInputMetadata_DescribesTheFrameInputsInOrder)
    {
        const DictionaryArray metadata = FrameFactory::get_input_metadata();

        const char* names[] =
        {
            "camera", "resolution", "crop_window", "tile_size", "filter", "filter_size", "noise_seed",
            "enable_dithering", "denoiser", "skip_denoised", "random_pixel_order", "prefilter_spikes",
            "spike_threshold", "patch_distance_threshold", "denoise_scales", "mark_invalid_pixels"
        };

        ASSERT_EQ(sizeof(names) / sizeof(names[0]), metadata.size());

        for (std::size_t i = 0; i < metadata.size(); ++i)
            EXPECT_EQ(std::string(names[i]), metadata[i].strings().get("name"));

        EXPECT_EQ(std::string("rebuild_form"), metadata[8].strings().get("on_change"));
        EXPECT_EQ(std::string("write_outputs"), metadata[8].dictionaries().get("items").strings().get("Write Outputs"));
        EXPECT_EQ(std::string("on"), metadata[13].dictionaries().get("visible_if").strings().get("denoiser"));
        EXPECT_EQ(std::string("0.5"), metadata[13].dictionaries().get("min").strings().get("value"));
        EXPECT_EQ(std::string("hard"), metadata[13].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("soft"), metadata[5].dictionaries().get("max").strings().get("type"));
        EXPECT_FALSE(metadata[9].dictionaries().exist("min"));
    }
}
