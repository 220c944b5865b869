/*
 * Checks the rate that a history of four entries derives from pairs of time and running sample
 * total. Each case fills a fresh history in non-decreasing time order and then reads the rate
 * once. The expected rate is the growth of the total divided by the elapsed time.
 */
#include "renderer/kernel/rendering/progressive/samplecounthistory.h"

#include "foundation/utility/test.h"

TEST_SUITE(Renderer_Kernel_Rendering_Progressive_SampleCountHistory)
{
    using namespace renderer;

    TEST_CASE(GetSamplesPerSecond_GivenZeroValue_ReturnsZero)
    {
        SampleCountHistory<4> history;

        EXPECT_EQ(0.0, history.get_samples_per_second());
    }

    TEST_CASE(GetSamplesPerSecond_GivenOneValue_ReturnsZero)
    {
        SampleCountHistory<4> history;
        history.insert(1.0, 10);

        EXPECT_EQ(0.0, history.get_samples_per_second());
    }

    TEST_CASE(GetSamplesPerSecond_GivenTwoEqualValues_ReturnsZero)
    {
        SampleCountHistory<4> history;
        history.insert(0.0, 10);
        history.insert(1.0, 10);

        EXPECT_EQ(0.0, history.get_samples_per_second());
    }

    // Both entries carry time 2.0, so the elapsed time is zero and the result has to be 0, not 10
    // / 0.
    TEST_CASE(GetSamplesPerSecond_GivenTwoValues_GivenDeltaTimeZero_ReturnsZero)
    {
        SampleCountHistory<4> history;
        history.insert(2.0, 10);
        history.insert(2.0, 20);

        EXPECT_EQ(0.0, history.get_samples_per_second());
    }

    TEST_CASE(GetSamplesPerSecond_GivenTwoValues_GivenDeltaTimeOne_ReturnsDeltaValues)
    {
        SampleCountHistory<4> history;
        history.insert(0.0, 10);
        history.insert(1.0, 20);

        EXPECT_FEQ(10.0, history.get_samples_per_second());
    }

    TEST_CASE(GetSamplesPerSecond_GivenNValues_ReturnsAverage)
    {
        SampleCountHistory<4> history;
        history.insert(0.0, 10);
        history.insert(1.0, 20);
        history.insert(2.0, 30);
        // The steps are uneven, but only the ends count: (90 - 10) / (4.0 - 0.0) = 20.
        history.insert(4.0, 90);

        EXPECT_FEQ(20.0, history.get_samples_per_second());
    }

    TEST_CASE(GetSamplesPerSecond_GivenNPlusOneValues_ReturnsAverage)
    {
        SampleCountHistory<4> history;
        history.insert(0.0, 0);
        history.insert(1.0, 20);
        history.insert(2.0, 30);
        history.insert(3.0, 40);
        // A fifth entry exceeds the capacity of 4; over the last four the rate is (80 - 20) / (4.0
        // - 1.0) = 20.
        history.insert(4.0, 80);

        EXPECT_FEQ(20.0, history.get_samples_per_second());
    }
}
