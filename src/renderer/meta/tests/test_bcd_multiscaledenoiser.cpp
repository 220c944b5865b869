// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/multiscaledenoiser.h"

// Lanterrow headers.
#include "renderer/meta/tests/bcdtestutils.h"

// Lanterrow foundation headers.
#include "foundation/utility/test.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

// Tests the denoiser that works on several scales, both in its parts and as a whole. The parts are
// the limit on the number of scales, the reduction of images to half size and the interpolation
// back to full size. The full runs use generated images of 130 x 130 pixels and check the order
// and shares of the progress, that a constant image survives, and that noise drops by at least
// half.
TEST_SUITE(BCD_MultiscaleDenoiser)
{
    using namespace bcd;
    using namespace bcdtestutils;

    float constant_quarter(int, int) { return 0.25f; }

    // At 130 x 130 the largest value is 0.25 + 0.5 * 258 / 256, about 0.754.
    float smooth_gradient(const int row, const int column)
    {
        return 0.25f + 0.5f * static_cast<float>(row + column) / 256.0f;
    }

    TEST_CASE(SetInputs_LimitsTheScalesToWhatTheImageAllows)
    {
        // The expected counts fit halving the smaller side for as long as it is above 64. From
        // 1080 this gives 540, 270, 135, 67 and 33, six scales in all; 128 gives only 64, and 64
        // is not halved. A smaller request is kept, as in the second row.
        const struct { int m_width, m_height, m_requested, m_expected; } Rows[] =
        {
            { 1920, 1080, 10, 6 },
            { 1920, 1080,  3, 3 },
            {  128,  128,  5, 2 },
            {   64,   64,  5, 1 }
        };

        for (const auto& row : Rows)
        {
            DeepImage<float> color(row.m_width, row.m_height, 3);
            DenoiserInputs inputs;
            // The limit needs only the size of the color image, so the other inputs can stay null
            // as long as nothing is denoised.
            inputs.m_colorImage = &color;

            MultiscaleDenoiser denoiser(row.m_requested);
            // The requested count is reduced here, so getScaleCount() is read only after the
            // inputs are set.
            denoiser.setInputs(inputs);

            EXPECT_EQ(row.m_expected, denoiser.getScaleCount());
        }
    }

    TEST_CASE(Downscale_OfOddSizes_DropsTheLastColumnAndAveragesOrSums)
    {
        DeepImage<float> image(5, 3, 1);
        // The tens give the row and the units the column, so a sum shows which pixels went into
        // it.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 5; ++column)
                image.set(row, column, 0, static_cast<float>(10 * row + column));

        const DeepImage<float> sum = MultiscaleDenoiser::downscaleSum(image);
        const DeepImage<float> average = MultiscaleDenoiser::downscaleAverage(image);

        // Both odd sizes round down: 5 x 3 becomes 2 x 1, and the last row is dropped along with
        // the last column.
        ASSERT_EQ(2, sum.width());
        ASSERT_EQ(1, sum.height());
        EXPECT_EQ(0.0f + 10.0f + 1.0f + 11.0f, sum.get(0, 0, 0));
        // The second block adds up to 30, so its average is 7.5.
        EXPECT_EQ(2.0f + 12.0f + 3.0f + 13.0f, sum.get(0, 1, 0));
        EXPECT_EQ(sum.get(0, 1, 0) * 0.25f, average.get(0, 1, 0));
    }

    TEST_CASE(DownscaleSampleCovarianceSum_DividedByTheSummedCount_IsTheCovarianceOfTheAverageOfFourMeans)
    {
        DeepImage<float> covariance(2, 2, 6), sampleCount(2, 2, 1);
        // Unequal counts make the weighting matter; with equal ones a plain average of the
        // variances could pass as well.
        const float Counts[4] = { 1.0f, 2.0f, 4.0f, 8.0f };
        const float Variances[4] = { 1.0f, 3.0f, 5.0f, 7.0f };
        for (int i = 0; i < 4; ++i)
        {
            sampleCount.set(i / 2, i % 2, 0, Counts[i]);
            covariance.set(i / 2, i % 2, 0, Variances[i]);
        }

        const DeepImage<float> sum = MultiscaleDenoiser::downscaleSampleCovarianceSum(covariance, sampleCount);
        const DeepImage<float> summedCount = MultiscaleDenoiser::downscaleSum(sampleCount);

        // A mean of n samples has the variance v / n, and averaging four independent means divides
        // their sum by 16. Here that is (1 + 1.5 + 1.25 + 0.875) / 16 = 0.289. The function
        // returns this times the summed count of 15, hence the division in the check.
        float expected = 0.0f;
        for (int i = 0; i < 4; ++i)
            expected += Variances[i] / Counts[i];
        expected /= 16.0f;
        EXPECT_FEQ(expected, sum.get(0, 0, 0) / summedCount.get(0, 0, 0));
    }

    TEST_CASE(Interpolate_FromOddWidth_UsesTheLastColumnForBothNeighboursOfTheLastOne)
    {
        // Halving 101 columns gives 50, so fine column 100 would fall on coarse column 50, one
        // past the end, and has to use 49 instead.
        DeepImage<float> coarse(50, 1, 1), fine(101, 2, 1);
        for (int column = 0; column < 50; ++column)
            coarse.set(0, column, 0, static_cast<float>(column));

        MultiscaleDenoiser::interpolate(fine, coarse);

        EXPECT_FEQ(49.0f, fine.get(0, 100, 0));
        // Column 2: nearest 1, other 0.
        EXPECT_FEQ(0.5625f * 1.0f + 0.1875f * (0.0f + 1.0f) + 0.0625f * 0.0f, fine.get(0, 2, 0));
    }

    TEST_CASE(Denoise_ReportsProgressOverEveryScaleInOrderAndKeepsANoiseFreeImage)
    {
        // 130 pixels allow 3 scales: 130, 65 and 32.
        Inputs inputs = make_noisy_inputs(130, 130, 4, 0.0f, constant_quarter);
        DeepImage<float> output(130, 130, 3);
        RecordingCallbacks callbacks;

        DenoiserSettings settings;
        settings.m_threadCount = 2;
        settings.m_searchWindowRadius = 3;
        MultiscaleDenoiser denoiser(3);
        denoiser.setInputs(inputs.get());
        denoiser.setOutputImage(output);
        denoiser.setSettings(settings);
        denoiser.setCallbacks(&callbacks);
        // Makes sure that no scale was cut, as the shares checked below hold for three scales
        // only.
        ASSERT_EQ(3, denoiser.getScaleCount());
        ASSERT_TRUE(denoiser.denoise());

        // Each scale ends with its share: the coarsest at 1/21, the middle one at 5/21.
        const std::vector<float>& progress = callbacks.m_progress;
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_TRUE(progress[i - 1] <= progress[i]);
        // A finer scale has about four times the pixels of the one below it, so the shares are 1,
        // 4 and 16 out of 21. The running total is 1/21 = 0.048, then 5/21 = 0.238, then 1.
        EXPECT_TRUE(std::find_if(progress.begin(), progress.end(), [](const float p) { return std::abs(p - 1.0f / 21.0f) < 1.0e-6f; }) != progress.end());
        EXPECT_TRUE(std::find_if(progress.begin(), progress.end(), [](const float p) { return std::abs(p - 5.0f / 21.0f) < 1.0e-6f; }) != progress.end());
        EXPECT_FEQ(1.0f, progress.back());

        // A constant must come through the reduction, the denoising and the interpolation between
        // scales without drifting.
        for (std::size_t i = 0; i < output.size(); ++i)
            EXPECT_FEQ_EPS(0.25f, output.data()[i], 1.0e-6f);
    }

    TEST_CASE(Denoise_OfANoisyGradient_AtLeastHalvesItsRMSError)
    {
        DeepImage<float> reference;
        Inputs inputs = make_noisy_inputs(130, 130, 8, 0.5f, smooth_gradient, &reference);
        DeepImage<float> output(130, 130, 3);

        DenoiserSettings settings;
        settings.m_threadCount = 2;
        // The image would allow three scales, but two are requested, so it is denoised at 130 and
        // 65 pixels. No callbacks are set, so the run must also work without them.
        MultiscaleDenoiser denoiser(2);
        denoiser.setInputs(inputs.get());
        denoiser.setOutputImage(output);
        denoiser.setSettings(settings);
        ASSERT_TRUE(denoiser.denoise());

        // The bound comes first, so this passes when the error after denoising is below half the
        // error before.
        EXPECT_LT(0.5f * rms_difference(inputs.m_color, reference), rms_difference(output, reference));
    }
}
