// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/spikeremovalfilter.h"

// Lanterrow foundation headers.
#include "foundation/utility/test.h"

// Standard headers.
#include <cmath>
#include <vector>

// Checks the filter that replaces pixels far brighter than their 3 x 3 neighbourhood by one of
// their neighbours. Images of one constant value get one or two outliers, so it is plain which
// pixels must change and to what. The last cases test the two helpers for the choice of the median
// pixel and for the mean and deviation behind the threshold.
TEST_SUITE(BCD_SpikeRemovalFilter)
{
    using namespace bcd;

    DeepImage<float> make_grey_image(const int width, const int height, const int depth, const float value)
    {
        DeepImage<float> image(width, height, depth);
        image.fill(value);
        return image;
    }

    TEST_CASE(Filter_GivenOneBrightPixel_ReplacesItInAllFourImagesFromANeighbour)
    {
        DeepImage<float> color = make_grey_image(5, 5, 3, 0.5f);
        DeepImage<float> samples = make_grey_image(5, 5, 1, 16.0f);
        DeepImage<float> histogram = make_grey_image(5, 5, 61, 1.0f);
        DeepImage<float> covariance = make_grey_image(5, 5, 6, 0.01f);
        for (int c = 0; c < 3; ++c)
            color.set(2, 3, c, 500.0f);
        // The other images are spoiled at the same pixel, in their last channel where they have
        // several. This shows that the whole depth is taken over and that all four images stay in
        // step.
        samples.set(2, 3, 0, 3.0f);
        histogram.set(2, 3, 60, 9.0f);
        covariance.set(2, 3, 5, 9.0f);

        SpikeRemovalFilter::filter(color, samples, histogram, covariance, 2.0f);

        EXPECT_EQ(0.5f, color.get(2, 3, 0));
        EXPECT_EQ(16.0f, samples.get(2, 3, 0));
        EXPECT_EQ(1.0f, histogram.get(2, 3, 60));
        EXPECT_EQ(0.01f, covariance.get(2, 3, 5));
    }

    TEST_CASE(Filter_GivenTwoAdjacentSpikes_ReplacesBoth)
    {
        DeepImage<float> color = make_grey_image(6, 6, 3, 0.5f);
        // The two spikes raise each other's statistics: around the first the mean is about 189 and
        // the deviation about 375. Its difference of 611 exceeds 1.5 x 375 = 563, but would stay
        // below 2 x 375.
        color.set(2, 2, 1, 800.0f);
        color.set(2, 3, 1, 900.0f);

        // Each against the unfiltered neighbourhood, which holds the other spike too.
        SpikeRemovalFilter::filter(color, 1.5f);

        EXPECT_EQ(0.5f, color.get(2, 2, 1));
        EXPECT_EQ(0.5f, color.get(2, 3, 1));
    }

    TEST_CASE(Filter_GivenDifferenceOfExactlyTheThreshold_LeavesThePixel)
    {
        // Nine values 0 0 0 0 9 0 0 0 0: mean 1, deviation 3, difference 8 = 3 x 8/3 in float.
        DeepImage<float> color = make_grey_image(3, 3, 3, 0.0f);
        color.set(1, 1, 0, 9.0f);

        DeepImage<float> exact = color;
        SpikeRemovalFilter::filter(exact, 8.0f / 3.0f);
        DeepImage<float> lower = color;
        // The limit is now 2.6 x 3 = 7.8, just under the difference of 8, so the pixel is
        // replaced. Equality, as above, is not enough.
        SpikeRemovalFilter::filter(lower, 2.6f);

        EXPECT_EQ(9.0f, exact.get(1, 1, 0));
        EXPECT_EQ(0.0f, lower.get(1, 1, 0));
    }

    TEST_CASE(Filter_GivenImageSmallerThan3x3_LeavesItUnchanged)
    {
        // No 3 x 3 neighbourhood fits in this image, so even an extreme value stays.
        DeepImage<float> color = make_grey_image(2, 2, 3, 0.5f);
        color.set(0, 0, 0, 1000.0f);

        SpikeRemovalFilter::filter(color, 2.0f);

        EXPECT_EQ(1000.0f, color.get(0, 0, 0));
    }

    TEST_CASE(Compute3DMedianIndex_ReturnsTheMostCentralAndTheFirstOnTies)
    {
        // There is one list per coordinate, so the points are (0, 0, 0), (1, 1, 0) and (5, 2, 0).
        // The middle one has the smallest total distance to the others.
        EXPECT_EQ(1, SpikeRemovalFilter::compute3DMedianIndex({ 0.0f, 1.0f, 5.0f }, { 0.0f, 1.0f, 2.0f }, { 0.0f, 0.0f, 0.0f }));
        // Both points are the same, so their totals tie and the lower index wins.
        EXPECT_EQ(0, SpikeRemovalFilter::compute3DMedianIndex({ 1.0f, 1.0f }, { 2.0f, 2.0f }, { 3.0f, 3.0f }));
    }

    TEST_CASE(ComputeAverageAndStandardDeviation_DividesTheSquaresByNMinus1)
    {
        float average, deviation;
        // The squared differences from 3 add up to 4 + 1 + 0 + 1 + 4 = 10. Divided by 4 they give
        // 2.5; dividing by 5 would give 2.
        SpikeRemovalFilter::computeAverageAndStandardDeviation(average, deviation, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f });

        EXPECT_FEQ(3.0f, average);
        EXPECT_FEQ(std::sqrt(2.5f), deviation);
    }
}
