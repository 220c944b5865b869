// bcd headers.
#include "bcd/denoiser.h"
#include "bcd/idenoiser.h"

// Lanterrow headers.
#include "renderer/meta/tests/bcdtestutils.h"

// Lanterrow foundation headers.
#include "foundation/utility/test.h"

// Standard headers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Checks how the denoiser validates its input images: the verdict, the exact messages and their
// order, and the counts of invalid values. Most cases start from a Fixture that holds a consistent
// set of images, spoil one aspect of it and call check(), which passes the set to a new Denoiser.
// The messages of that check are then read from the recording callbacks. The last two cases leave
// the fixture aside and test the streamed log and the value counts directly.
TEST_SUITE(BCD_IDenoiser)
{
    using namespace bcd;
    using bcdtestutils::RecordingCallbacks;

    // Valid as constructed: all images are 8 x 8, and the histogram depth of 61 is 3 x 20 bins
    // plus one extra value. The inputs point at the fixture's own images, so a copied Fixture
    // would still refer to the images of the original.
    struct Fixture
    {
        DeepImage<float>    m_color{ 8, 8, 3 };
        DeepImage<float>    m_sampleCount{ 8, 8, 1 };
        DeepImage<float>    m_histogram{ 8, 8, 61 };
        DeepImage<float>    m_covariance{ 8, 8, 6 };
        DenoiserInputs      m_inputs;
        RecordingCallbacks  m_callbacks;

        // Pointers are stored, so a case can resize an image afterwards and check() sees the new
        // size without setting the inputs again.
        Fixture()
        {
            m_inputs.m_colorImage = &m_color;
            m_inputs.m_sampleCountImage = &m_sampleCount;
            m_inputs.m_histogramImage = &m_histogram;
            m_inputs.m_covarianceImage = &m_covariance;
        }

        // The callbacks outlive the denoiser made here, so messages can be read after the return.
        // Cases call this once per fixture, so the number of messages belongs to that single
        // check.
        bool check()
        {
            Denoiser denoiser;
            denoiser.setInputs(m_inputs);
            denoiser.setCallbacks(&m_callbacks);
            return denoiser.inputsOutputsAreOk();
        }
    };

    TEST_CASE_F(InputsOutputsAreOk_GivenConsistentImages_ReturnsTrueWithoutMessage, Fixture)
    {
        EXPECT_TRUE(check());
        EXPECT_TRUE(m_callbacks.m_errors.empty());
    }

    TEST_CASE_F(InputsOutputsAreOk_GivenFourNullImages_ReportsEachInOrder, Fixture)
    {
        // Default-constructed inputs hold four null pointers and replace those set by the
        // constructor.
        m_inputs = DenoiserInputs();

        EXPECT_FALSE(check());
        const std::vector<std::string> expected =
        {
            "Aborting denoising: nullptr for input color image\n",
            "Aborting denoising: nullptr for input number of samples image\n",
            "Aborting denoising: nullptr for input histogram image\n",
            "Aborting denoising: nullptr for input covariance image\n"
        };
        // Stops the case on a wrong count, as the next line takes the address of the first message
        // and reads as many as expected.
        ASSERT_EQ(expected.size(), m_callbacks.m_errors.size());
        EXPECT_SEQUENCE_EQ(expected.size(), &expected[0], &m_callbacks.m_errors[0]);
    }

    TEST_CASE_F(InputsOutputsAreOk_GivenNullAndEmptyImages_ReportsOnlyTheNullOne, Fixture)
    {
        m_inputs.m_sampleCountImage = nullptr;
        // An empty color image would be an error too, but null pointers are reported first and end
        // the check, so this one adds no message.
        m_color.resize(0, 0, 0);

        EXPECT_FALSE(check());
        ASSERT_EQ(1, m_callbacks.m_errors.size());
        EXPECT_EQ("Aborting denoising: nullptr for input number of samples image\n", m_callbacks.m_errors[0]);
    }

    TEST_CASE_F(InputsOutputsAreOk_GivenEmptyImages_ReportsEachEmptyOne, Fixture)
    {
        // One zero dimension is enough to make an image empty: here the height, and the depth for
        // the histogram.
        m_sampleCount.resize(8, 0, 1);
        m_histogram.resize(8, 8, 0);

        EXPECT_FALSE(check());
        ASSERT_EQ(2, m_callbacks.m_errors.size());
        EXPECT_EQ("Aborting denoising: input number of samples image is empty\n", m_callbacks.m_errors[0]);
        EXPECT_EQ("Aborting denoising: input histogram image is empty\n", m_callbacks.m_errors[1]);
    }

    TEST_CASE_F(InputsOutputsAreOk_GivenSmallerSampleCountImage_NamesBothSizesAndGoesOnChecking, Fixture)
    {
        // The color image sets the size the others are compared with. The histogram and covariance
        // match it, so the sample count image is the only one reported.
        m_color.resize(640, 480, 3);
        m_sampleCount.resize(320, 240, 1);
        m_histogram.resize(640, 480, 61);
        m_covariance.resize(640, 480, 6);

        EXPECT_FALSE(check());
        ASSERT_EQ(1, m_callbacks.m_errors.size());
        EXPECT_EQ(
            "Aborting denoising: input number of samples image is 320x240 but input color image is 640x480\n",
            m_callbacks.m_errors[0]);
    }

    TEST_CASE(InputsOutputsAreOk_GivenHistogramDepths_AcceptsThreeBinsAndOneExtraValue)
    {
        // A depth must be a multiple of 3 or one more: 30 = 3 x 10 and 31 = 3 x 10 + 1 pass, while
        // 32 leaves a remainder of 2.
        const struct { int m_depth; bool m_ok; } Rows[] = { { 30, true }, { 31, true }, { 32, false } };

        for (const auto& row : Rows)
        {
            // A new fixture for each row keeps the messages of one depth out of the next.
            Fixture fixture;
            fixture.m_histogram.resize(8, 8, row.m_depth);

            EXPECT_EQ(row.m_ok, fixture.check());
            if (!row.m_ok)
            {
                ASSERT_EQ(1, fixture.m_callbacks.m_errors.size());
                // The message gives width and height only, so a wrong depth shows as two equal
                // sizes.
                EXPECT_EQ(
                    "Aborting denoising: input histogram image is 8x8 but input color image is 8x8\n",
                    fixture.m_callbacks.m_errors[0]);
            }
        }
    }

    TEST_CASE_F(InputsOutputsAreOk_GivenCovarianceOfAnotherSize_ReturnsFalse, Fixture)
    {
        // A single missing row is enough to be refused.
        m_covariance.resize(8, 7, 6);

        EXPECT_FALSE(check());
        ASSERT_EQ(1, m_callbacks.m_errors.size());
        EXPECT_EQ("Aborting denoising: input covariance image is 8x7 but input color image is 8x8\n", m_callbacks.m_errors[0]);
    }

    TEST_CASE_F(InputsOutputsAreOk_WithoutCallbacks_StillReturnsFalse, Fixture)
    {
        m_inputs.m_colorImage = nullptr;

        // No callbacks are set, so the message has nowhere to go, but the verdict must not depend
        // on that.
        Denoiser denoiser;
        denoiser.setInputs(m_inputs);

        EXPECT_FALSE(denoiser.inputsOutputsAreOk());
    }

    TEST_CASE(LogHelper_CallsItsLogOnceWithTheWholeStatementAndNeverForNothing)
    {
        RecordingCallbacks callbacks;

        // The temporary returned by error() lives until the end of the full statement, so all the
        // pieces are joined before the one log call.
        callbacks.error() << "a " << 12 << " b " << 0.5;
        // Nothing is streamed here, so no second, empty message may appear.
        callbacks.error();

        ASSERT_EQ(1, callbacks.m_errors.size());
        EXPECT_EQ("a 12 b 0.5", callbacks.m_errors[0]);
    }

    TEST_CASE(CheckImages_CountsInvalidValuesOfEachImage)
    {
        // Two pixels side by side. The histogram depth of 4 is three bins plus the trailing value
        // at index 3.
        DeepImage<float> color(2, 1, 3), sampleCount(2, 1, 1), histogram(2, 1, 4), covariance(2, 1, 6);
        const float Inf = std::numeric_limits<float>::infinity();
        const float NaN = std::numeric_limits<float>::quiet_NaN();

        // Minus infinity is both negative and infinite, so this value alone accounts for the
        // expected count of 2.
        sampleCount.set(0, 0, 0, -Inf);             // counts twice
        sampleCount.set(0, 1, 0, 4.0f);
        color.set(0, 0, 0, -1.0f);
        color.set(0, 1, 2, NaN);
        histogram.set(0, 0, 0, -1.0f);
        histogram.set(0, 1, 3, NaN);                // the trailing value is not checked
        covariance.set(0, 0, 0, -1.0f);             // a negative variance
        // Channels 0 to 2 are variances and may not be negative, while 3 to 5 may have either sign
        // but must be finite. The values set here count as 1 + 0 + 1 = 2.
        covariance.set(0, 0, 3, -1.0f);             // a negative covariance is valid
        covariance.set(0, 1, 5, Inf);

        DenoiserInputs inputs;
        inputs.m_colorImage = &color;
        inputs.m_sampleCountImage = &sampleCount;
        inputs.m_histogramImage = &histogram;
        inputs.m_covarianceImage = &covariance;

        // Left uninitialized, so checkImages() has to assign all four counts and not add to them.
        std::uint64_t colors, samples, histograms, covariances;
        inputs.checkImages(colors, samples, histograms, covariances);

        EXPECT_EQ(2, colors);
        EXPECT_EQ(2, samples);
        EXPECT_EQ(1, histograms);
        EXPECT_EQ(2, covariances);
    }
}
