// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/denoiser.h"
#include "bcd/denoisingunit.h"

// Lanterrow headers.
#include "renderer/meta/tests/bcdtestutils.h"

// Lanterrow foundation headers.
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

// Runs the denoiser on small generated images and checks the pixels, the progress, the return
// value and the settings it leaves behind. Most cases fill a Run with generated inputs, adjust
// settings or callbacks, and call Run::denoise(), which hands everything to the denoiser, checks
// the inputs and then runs. The results are read back from the Run's output image and callbacks.
// The pixel shuffle is tested on its own, and the patch distance through a DenoisingUnit built on
// a denoiser that has already run.
TEST_SUITE(BCD_Denoiser)
{
    using namespace bcd;
    using namespace bcdtestutils;

    // The row stays 0 and the column is the index, so a column alone identifies a pixel and the
    // unshuffled list is already in ascending order.
    std::vector<PixelPosition> make_pixel_set(const int count)
    {
        std::vector<PixelPosition> pixels;
        for (int i = 0; i < count; ++i)
            pixels.push_back(PixelPosition{ 0, i });
        return pixels;
    }

    // Reduces pixels to plain integers, which can be sorted and compared as whole vectors.
    std::vector<int> columns(const std::vector<PixelPosition>& pixels)
    {
        std::vector<int> result;
        for (const PixelPosition& p : pixels)
            result.push_back(p.m_column);
        return result;
    }

    float constant_half(int, int) { return 0.5f; }

    // On a 32 x 32 image the values go from 0.25 at the first pixel to 0.25 + 0.5 * 62 / 64 =
    // 0.734 at the last; taller images go higher.
    float smooth_gradient(const int row, const int column)
    {
        return 0.25f + 0.5f * static_cast<float>(row + column) / 64.0f;
    }

    // Keeps the images and callbacks alive for as long as the denoiser that is given them. The
    // denoiser is declared last, so it is destroyed first.
    struct Run
    {
        Inputs              m_inputs;
        DeepImage<float>    m_output;
        RecordingCallbacks  m_callbacks;
        Denoiser            m_denoiser;

        // The members are handed over at call time, so a case can change the inputs, output or
        // callbacks up to this call. The denoiser does not run if the check of the inputs fails,
        // so false means either refused inputs or a run that did not complete.
        bool denoise(const DenoiserSettings& settings = DenoiserSettings())
        {
            m_denoiser.setInputs(m_inputs.get());
            m_denoiser.setOutputImage(m_output);
            m_denoiser.setSettings(settings);
            m_denoiser.setCallbacks(&m_callbacks);
            return m_denoiser.inputsOutputsAreOk() && m_denoiser.denoise();
        }
    };

    TEST_CASE(ReorderPixelSetShuffle_IsAPermutationThatIsTheSameInEveryRun)
    {
        std::vector<PixelPosition> first = make_pixel_set(1000);
        std::vector<PixelPosition> second = make_pixel_set(1000);

        Denoiser::reorderPixelSetShuffle(first);
        Denoiser::reorderPixelSetShuffle(second);

        std::vector<int> sorted = columns(first);
        std::sort(sorted.begin(), sorted.end());
        // Sorting must give back 0 to 999, which rules out a lost or duplicated pixel.
        EXPECT_EQ(columns(make_pixel_set(1000)), sorted);
        // The second call starts from the same list and must end in the same order, so no
        // generator state may carry over from the first.
        EXPECT_EQ(columns(first), columns(second));
        // Without this, a shuffle that did nothing would pass the two checks above.
        EXPECT_NEQ(columns(make_pixel_set(1000)), columns(first));
    }

    TEST_CASE(Denoise_GivenNoiseFreeConstantImage_LeavesItUnchanged)
    {
        Run run;
        // With a noise of 0 every pixel is 0.5, and any weighted mean of equal values is that
        // value, so the tolerance below only has to absorb rounding.
        run.m_inputs = make_noisy_inputs(24, 20, 16, 0.0f, constant_half);

        ASSERT_TRUE(run.denoise());

        // The output started as a default-constructed image, so its size here was set by the
        // denoiser.
        ASSERT_EQ(24, run.m_output.width());
        ASSERT_EQ(20, run.m_output.height());
        for (std::size_t i = 0; i < run.m_output.size(); ++i)
            EXPECT_FEQ_EPS(0.5f, run.m_output.data()[i], 1.0e-6f);
        EXPECT_FEQ(1.0f, run.m_callbacks.m_progress.back());
    }

    TEST_CASE(Denoise_GivenNoisyGradient_AtLeastHalvesItsRMSError)
    {
        Run run;
        DeepImage<float> reference;
        // The last argument receives the noise-free image, against which the error is measured
        // before and after.
        run.m_inputs = make_noisy_inputs(32, 32, 8, 0.5f, smooth_gradient, &reference);
        const float before = rms_difference(run.m_inputs.m_color, reference);

        DenoiserSettings settings;
        settings.m_threadCount = 3;
        ASSERT_TRUE(run.denoise(settings));

        EXPECT_LT(0.5f * before, rms_difference(run.m_output, reference));   // after < before / 2
    }

    // For each of the four settings, a single-threaded run gives the reference, and six runs
    // (three thread counts, twice each) must match it.
    TEST_CASE(Denoise_GivesTheSameBitsAtAnyThreadCountAndPixelOrder)
    {
        // 3 x 5 blocks of 14 x 14 pixels: each phase runs several blocks side by side.
        const Inputs inputs = make_noisy_inputs(37, 70, 8, 0.5f, smooth_gradient);

        const bool RandomOrders[] = { false, true };
        // A probability of 1 leaves nothing to chance. With 0.5 the outcome depends on random
        // draws, which then must not depend on which thread makes them.
        const float SkipProbabilities[] = { 1.0f, 0.5f };
        for (const bool random_order : RandomOrders)
        {
            for (const float skip_probability : SkipProbabilities)
            {
                DenoiserSettings settings;
                settings.m_randomPixelOrder = random_order;
                settings.m_markedPixelSkipProbability = skip_probability;

                Run reference;
                // The inputs are copied into each Run, so all runs start from the same values.
                reference.m_inputs = inputs;
                settings.m_threadCount = 1;
                ASSERT_TRUE(reference.denoise(settings));

                const int ThreadCounts[] = { 2, 3, 8 };
                for (const int thread_count : ThreadCounts)
                {
                    // Threads may interleave differently from run to run, so repeating gives an
                    // order-dependent result a second chance to show.
                    for (int repeat = 0; repeat < 2; ++repeat)
                    {
                        Run run;
                        run.m_inputs = inputs;
                        settings.m_threadCount = thread_count;
                        ASSERT_TRUE(run.denoise(settings));
                        // Compares bit patterns and not values: a difference in the last bit
                        // fails, and so would 0.0 against -0.0, which compare equal as floats.
                        ASSERT_EQ(0, std::memcmp(
                            reference.m_output.data(), run.m_output.data(),
                            reference.m_output.size() * sizeof(float)));
                    }
                }
            }
        }
    }

    TEST_CASE(Denoise_GivenImageNoWiderThanTwoPatchRadii_GivesTheInputOrMagenta)
    {
        const bool Marks[] = { false, true };
        for (const bool mark : Marks)
        {
            Run run;
            // A patch of radius 1 is already 3 pixels wide and does not fit in 2 columns, so no
            // pixel gets an estimate and the output has to come from somewhere else.
            run.m_inputs = make_noisy_inputs(2, 5, 4, 0.1f, constant_half);

            DenoiserSettings settings;
            settings.m_markInvalidPixels = mark;
            ASSERT_TRUE(run.denoise(settings));

            for (int row = 0; row < 5; ++row)
            {
                for (int column = 0; column < 2; ++column)
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        // Marked pixels are magenta (1, 0, 1), so only channel 1 is 0. Unmarked
                        // ones must equal the input exactly.
                        const float expected = mark ? (c == 1 ? 0.0f : 1.0f) : run.m_inputs.m_color.get(row, column, c);
                        EXPECT_EQ(expected, run.m_output.get(row, column, c));
                    }
                }
            }
        }
    }

    TEST_CASE(MarkNegativeInfNaNValues_MarksOnlyTheInvalidChannels)
    {
        // Zero samples in one pixel make every estimate that uses it invalid.
        Run run;
        // A 3 x 3 patch fits this image in one place only, where it covers all nine pixels. The
        // bad centre therefore spoils the whole output, and every pixel is expected to be magenta.
        run.m_inputs = make_noisy_inputs(3, 3, 4, 0.1f, constant_half);
        run.m_inputs.m_sampleCount.set(1, 1, 0, 0.0f);

        DenoiserSettings settings;
        settings.m_markInvalidPixels = true;
        ASSERT_TRUE(run.denoise(settings));

        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                EXPECT_EQ(1.0f, run.m_output.get(row, column, 0));
                EXPECT_EQ(0.0f, run.m_output.get(row, column, 1));
                EXPECT_EQ(1.0f, run.m_output.get(row, column, 2));
            }
        }
    }

    TEST_CASE(Denoise_GivenAbortBeforeTheCall_ReturnsFalseAndLeavesTheOutput)
    {
        Run run;
        run.m_inputs = make_noisy_inputs(8, 8, 4, 0.1f, constant_half);
        // A size and value that the denoiser would not produce from 8 x 8 inputs, so a resize or a
        // write to the output would be noticed.
        run.m_output.resize(1, 1, 3);
        run.m_output.fill(7.0f);
        // Set before the call, so the abort is already pending when the denoiser starts.
        run.m_callbacks.m_aborted = true;

        EXPECT_FALSE(run.denoise());
        EXPECT_EQ(1, run.m_output.width());
        EXPECT_EQ(7.0f, run.m_output.get(0, 0, 0));
    }

    TEST_CASE(Denoise_GivenThreadCount0_StoresTheHardwareThreadCount)
    {
        Run run;
        run.m_inputs = make_noisy_inputs(6, 6, 4, 0.1f, constant_half);

        ASSERT_TRUE(run.denoise());

        // The standard lets hardware_concurrency() return 0 when the count is unknown, hence the
        // minimum of 1. The count is read from the denoiser's own settings, as the default
        // argument passed to denoise() is gone by now.
        EXPECT_EQ(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), run.m_denoiser.getSettings().m_threadCount);
    }

    TEST_CASE(HistogramPatchDistance_OfIdenticalPatches_Is0OrTheLargestFloatWithoutInformativeBins)
    {
        const bool Informative[] = { true, false };     // histograms of 16 samples, then nearly empty ones
        for (const bool informative : Informative)
        {
            Run run;
            run.m_inputs = make_noisy_inputs(8, 8, 16, 0.0f, constant_half);
            // Spreads a quarter of a sample over every bin, so the patches stay identical but no
            // bin holds enough to be compared.
            if (!informative)
                run.m_inputs.m_histogram.fill(0.25f);
            run.m_denoiser.setInputs(run.m_inputs.get());
            run.m_denoiser.setOutputImage(run.m_output);
            DenoiserSettings settings;
            settings.m_threadCount = 1;
            run.m_denoiser.setSettings(settings);
            ASSERT_TRUE(run.m_denoiser.denoise());

            // The unit is built from the denoiser itself, so the inputs and settings are set and a
            // run has succeeded before this point.
            DenoisingUnit unit(run.m_denoiser);
            // Positions are row, then column. Both patches lie well inside the 8 x 8 image, and
            // without noise their histograms are equal.
            const float distance = unit.histogramPatchDistance(PixelPosition{ 2, 2 }, PixelPosition{ 4, 5 });
            // With nothing to compare, the distance is the largest float and not 0, so that
            // patches without information do not pass for a perfect match.
            EXPECT_EQ(informative ? 0.0f : std::numeric_limits<float>::max(), distance);
        }
    }
}
