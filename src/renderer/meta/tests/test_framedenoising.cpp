/*
 * Checks frame denoising from two sides: what it does to rendered pixels, and what the frame sets
 * up and writes for it. The rendering tests go through one helper, which swaps a small frame into
 * the Cornell box project, and then compare pixel arrays by error or bit by bit. The other tests
 * create frames without rendering and look for the denoiser's AOV among the frame's internal ones,
 * or fill that AOV by hand and read back the files saved with the main image.
 */
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/coloraovs.h"
#include "renderer/modeling/aov/denoiseraov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "bcd/deepimage.h"
#include "bcd/imageio.h"

#include "foundation/image/color.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Frame_Denoising)
{
    using cornell_box_test::CornellBoxRender;

    // Renders the Cornell box on a frame with these extra parameters.
    CornellBoxRender render(
        const std::size_t   size,
        const std::size_t   samples,
        const ParamArray&   frame_params,
        const char*         thread_count = "4")
    {
        // The lambda holds size and frame_params by reference, so it is valid only while this call
        // runs.
        return CornellBoxRender(size, samples, thread_count,
            [&](Project& project)
            {
                const std::string resolution = std::to_string(size) + " " + std::to_string(size);
                ParamArray params = frame_params;
                params.insert("camera", "camera");
                project.set_frame(rendering_test::create_frame(resolution.c_str(), "8 8", params));
            });
    }

    // Over the pixels lit by the scene: the light seen straight on, forty times brighter
    // than the walls, would dominate the error.
    float rms_difference(const std::vector<Color4f>& lhs, const std::vector<Color4f>& reference)
    {
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < lhs.size(); ++i)
        {
            // The reference alone decides which pixels count, so the noisy and the denoised image
            // are measured over the same set. At least one pixel must pass, or the final division
            // is 0 / 0.
            if (reference[i][0] > 2.0f)
                continue;
            for (std::size_t c = 0; c < 3; ++c)
            {
                const double d = lhs[i][c] - reference[i][c];
                sum += d * d;
            }
            // Three channels per kept pixel, alpha left out, make the result an error per channel.
            count += 3;
        }
        return static_cast<float>(std::sqrt(sum / count));
    }

    // At 16 samples on so small a frame, the default threshold of 1 groups patches too loosely
    // to lower the error much; half of it is the setting for such frames.
    ParamArray denoising_params()
    {
        return ParamArray()
            .insert("denoiser", "on")
            .insert("patch_distance_threshold", "0.5");
    }

    TEST_CASE(Render_GivenDenoiserOnAt16Samples_HalvesTheRMSErrorOfTheCornellBox)
    {
        // Monte Carlo noise falls with the square root of the sample count: 256 samples against 16
        // leave the reference about a quarter of the noise of the images it judges.
        const CornellBoxRender reference = render(64, 256, ParamArray());
        const CornellBoxRender noisy = render(64, 16, ParamArray());
        const CornellBoxRender denoised = render(64, 16, denoising_params());

        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, denoised.m_result.m_status);
        const float noisy_error = rms_difference(noisy.m_pixels, reference.m_pixels);
        const float denoised_error = rms_difference(denoised.m_pixels, reference.m_pixels);
        EXPECT_LT(0.5f * noisy_error, denoised_error);
    }

    TEST_CASE(Render_GivenDenoiserOn_GivesTheSameBitsOnOneAndOnFourThreads)
    {
        const CornellBoxRender one = render(64, 4, denoising_params(), "1");
        const CornellBoxRender four = render(64, 4, denoising_params(), "4");

        // The loop indexes both images by the size of the first, so the sizes must match before it
        // starts.
        ASSERT_EQ(one.m_pixels.size(), four.m_pixels.size());
        for (std::size_t i = 0; i < one.m_pixels.size(); ++i)
        {
            // Equality is exact and covers alpha: a sum accumulated in another order on four
            // threads could already differ in its last bits.
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_EQ(one.m_pixels[i][c], four.m_pixels[i][c]);
        }
    }

    // Returns a pointer into the frame's own AOVs, valid no longer than the frame, or null when
    // the frame has no denoiser AOV.
    DenoiserAOV* find_denoiser_aov(const Frame& frame)
    {
        for (AOV& aov : frame.internal_aovs())
        {
            // The model name is the only evidence of the type behind the unchecked cast.
            if (std::string(aov.get_model()) == "denoiser_aov")
                return static_cast<DenoiserAOV*>(&aov);
        }
        return nullptr;
    }

    TEST_CASE(Create_MakesTheDenoiserAOVUnlessDenoisingIsOff)
    {
        const struct { const char* m_mode; bool m_expected; } Rows[] =
        {
            { "off", false }, { "on", true }, { "write_outputs", true }
        };

        for (const auto& row : Rows)
        {
            const auto_release_ptr<Frame> frame =
                rendering_test::create_frame("4 4", "4 4", ParamArray().insert("denoiser", row.m_mode));
            EXPECT_EQ(row.m_expected, find_denoiser_aov(*frame) != nullptr);
        }
    }

    TEST_CASE(Create_GivenDenoisingAnd16AOVs_RefusesDenoisingWithAnError)
    {
        AOVContainer aovs;
        for (int i = 0; i < 16; ++i)
            aovs.insert(DiffuseAOVFactory().create(ParamArray()));

        // Declared outside the lambda so that the frame outlives the log capture and can be
        // inspected afterwards.
        auto_release_ptr<Frame> frame;
        const std::string log = global_log_test::logged([&]()
        {
            frame = FrameFactory::create("frame", ParamArray().insert("resolution", "4 4").insert("denoiser", "on"), aovs);
        });

        // Refusal is not failure: the frame is still created, with denoising switched off.
        EXPECT_EQ(Frame::Off, frame->get_denoising_mode());
        EXPECT_EQ(nullptr, find_denoiser_aov(*frame));
        EXPECT_EQ(
            "error: frame \"/frame\" has 16 aovs, the most a frame can have with denoising; denoising is off.\n",
            global_log_test::problems(log));
    }

    TEST_CASE(WriteMainImage_GivenWriteOutputs_WritesTheDenoiserStatisticsBesideIt)
    {
        const boost::filesystem::path directory("unit tests/outputs/test_framedenoising");
        // Files left by an earlier run would satisfy the loads below even if nothing were written
        // now.
        boost::filesystem::remove_all(directory);

        auto_release_ptr<Frame> frame =
            rendering_test::create_frame("4 3", "4 4", ParamArray().insert("denoiser", "write_outputs"));
        // Clearing comes before the values are set, so that it cannot undo them.
        frame->clear_main_and_aov_images();
        DenoiserAOV& aov = *find_denoiser_aov(*frame);
        aov.histograms_image().set(1, 2, 5, 3.0f);
        // Channel 60 is the last of the 61, and holds the sample count, 3, that the covariance is
        // worked out with.
        aov.histograms_image().set(1, 2, 60, 3.0f);
        aov.sum_image().set(1, 2, 0, 1.5f);
        aov.covariance_image().set(1, 2, 0, 2.5f);

        ASSERT_TRUE(frame->write_main_image((directory / "beauty.png").string().c_str()));

        bcd::DeepImage<float> histograms, covariances, expected_covariances;
        ASSERT_TRUE(bcd::ImageIO::loadMultiChannelsEXR(histograms, (directory / "beauty.hist.exr").string().c_str()));
        ASSERT_TRUE(bcd::ImageIO::loadMultiChannelsEXR(covariances, (directory / "beauty.cov.exr").string().c_str()));
        // Recomputed from the same AOV, this shows that the file holds what the AOV computes, not
        // that the computation is right; the last expectation checks that.
        aov.compute_covariances_image(expected_covariances);

        // The sequence comparisons read as many values from the AOV as the loaded image has, here
        // 4 x 3 x 61 = 732, so the dimensions are settled first.
        ASSERT_EQ(61, histograms.depth());
        ASSERT_EQ(6, covariances.depth());
        ASSERT_EQ(4, histograms.width());
        ASSERT_EQ(3, histograms.height());
        EXPECT_SEQUENCE_EQ(histograms.size(), aov.histograms_image().data(), histograms.data());
        EXPECT_SEQUENCE_EQ(covariances.size(), expected_covariances.data(), covariances.data());
        // With 3 samples, a sum of 1.5 and a sum of squares of 2.5, the mean is 0.5 and the biased
        // variance 2.5 / 3 - 0.25 = 0.5833. The AOV stores the unbiased one, 3 / 2 times larger,
        // 0.875, which the factor 2 / 3 turns back.
        EXPECT_FEQ(2.5f / 3.0f - 0.25f, expected_covariances.get(1, 2, 0) * 2.0f / 3.0f);
    }
}
