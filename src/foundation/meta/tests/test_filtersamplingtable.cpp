/*
 * Tests a table that turns a uniform number into an offset distributed like a reconstruction
 * filter. Numbers from 0.5 up give offsets from the centre out to the radius, and those below 0.5
 * mirror this on the negative side, again starting at the centre. The first suites only write
 * Python scripts that draw table samples next to rejection samples, for judging by eye. The last
 * suite checks numbers: the ends of both halves, tabulated entries, closed forms for simple
 * filters, and monotonicity.
 */
#include "foundation/math/filter.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/qmc.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <fstream>
#include <string>

using namespace foundation;

namespace foundation_filtersamplingtable_test
{
    // Write table samples (left of the y axis, in red) beside rejection samples of
    // the 2D filter (right of it, in blue) as a matplotlib script.
    template <typename Filter1, typename Filter2>
    void plot_samples(const Filter1& filter1, const Filter2& filter2, const std::string& filepath)
    {
        const std::size_t TableSampleCount = 2048;
        const std::size_t IntegrationSampleCount = 1024;
        const std::size_t RejectionSampleCount = 2048;
        // Widens the plot at its right and upper limits only.
        const float Margin = 1.25f;

        const float rx = filter2.get_xradius();
        const float ry = filter2.get_yradius();

        std::ofstream file(filepath.c_str());
        const FilterSamplingTable table(filter1);
        Xoroshiro128plus rng;

        file << "points1 = [" << std::endl;

        for (std::size_t i = 0; i < TableSampleCount; ++i)
        {
            // Two independent draws through the same 1D table make one 2D point, which suits a
            // filter that is the product of two equal 1D filters.
            const float u = rand_float2(rng);
            const float v = rand_float2(rng);
            const float x = table.sample(u);
            const float y = table.sample(v);

            if (x < 0.0f)
            {
                file << "(" << x << ", " << y << ")";
                // When the last samples are skipped the list ends in a comma, which Python
                // accepts.
                if (i < TableSampleCount - 1)
                    file << ", ";
                file << std::endl;
            }
        }

        file << "]" << std::endl << std::endl;

        float sum = 0.0f;

        // Estimates the filter's mean over its rectangle with evenly spread points: j / 1024 on
        // one axis and the base 2 radical inverse of j on the other, both mapped from [0, 1) to
        // [-1, 1) times the radius.
        for (std::size_t j = 0; j < IntegrationSampleCount; ++j)
        {
            const float sx = static_cast<float>(j) / static_cast<float>(IntegrationSampleCount);
            const float sy = radical_inverse_base2<float>(j);
            sum += filter2.evaluate((2.0f * sx - 1.0f) * rx, (2.0f * sy - 1.0f) * ry);
        }

        // The integral is the mean times the area, 4 * rx * ry, which is 9 for radii of 1.5. Its
        // reciprocal scales the filter to a density that integrates to about one.
        const float norm = 1.0f / (4.0f * rx * ry * sum / static_cast<float>(IntegrationSampleCount));

        file << "points2 = [" << std::endl;

        // The counter advances only when a point is accepted, so exactly RejectionSampleCount
        // points are written, and the loop ends only for a filter with positive weight right of
        // the axis.
        for (std::size_t k = 0; k < RejectionSampleCount; )
        {
            const float u1 = rand_float2(rng);
            const float u2 = rand_float2(rng);
            const float u3 = rand_float2(rng);

            // Equals (2 * u1 - 1) * rx: for u1 = 0.75 and a radius of 1.5, 1.125 - 0.375 = 0.75.
            const float x = u1 * rx - (1.0f - u1) * rx;
            const float y = u2 * ry - (1.0f - u2) * ry;
            const float v = filter2.evaluate(x, y);

            // A point is kept with probability v * norm, which follows the filter's shape as long
            // as that product does not exceed 1.
            if (x > 0.0f && v * norm > u3)
            {
                file << "(" << x << ", " << y << ")";
                if (k < RejectionSampleCount - 1)
                    file << ", ";
                file << std::endl;
                ++k;
            }
        }

        file << "]" << std::endl << std::endl;

        file << "import matplotlib.pyplot as plt" << std::endl;
        file << "plt.axis('equal')" << std::endl;
        file << "plt.axis([" << -rx << ", " << Margin * rx << ", " << -ry << ", " << Margin * ry << "])" << std::endl;
        file << "x, y = zip(*points1)" << std::endl;
        file << "plt.scatter(x, y,s=1, c='r')" << std::endl;
        file << "x, y = zip(*points2)" << std::endl;
        file << "plt.scatter(x, y,s=1, c='b')" << std::endl;
        file << "plt.show()" << std::endl;
    }
}

TEST_SUITE(Foundation_Image_FilterSamplingTable_BoxFilter)
{
    using namespace foundation_filtersamplingtable_test;

    TEST_CASE(PlotSamples)
    {
        // Both filters need the same radius, and where there is one the same shape parameter, or
        // the two halves of the plot would not be comparable.
        plot_samples(
            BoxFilter1<float>(1.5f),
            BoxFilter2<float>(1.5f, 1.5f),
            "unit tests/outputs/test_fis_plot_box.py");
    }
}

TEST_SUITE(Foundation_Image_FilterSamplingTable_TriangleFilter)
{
    using namespace foundation_filtersamplingtable_test;

    TEST_CASE(PlotSamples)
    {
        plot_samples(
            TriangleFilter1<float>(1.5f),
            TriangleFilter2<float>(1.5f, 1.5f),
            "unit tests/outputs/test_fis_plot_triangle.py");
    }
}

TEST_SUITE(Foundation_Image_FilterSamplingTable_GaussianFilter)
{
    using namespace foundation_filtersamplingtable_test;

    TEST_CASE(PlotSamples)
    {
        plot_samples(
            GaussianFilter1<float>(1.5f, 8.0f),
            GaussianFilter2<float>(1.5f, 1.5f, 8.0f),
            "unit tests/outputs/test_fis_plot_gaussian.py");
    }
}

TEST_SUITE(Foundation_Image_FilterSamplingTable_BlackmanFilter)
{
    using namespace foundation_filtersamplingtable_test;

    TEST_CASE(PlotSamples)
    {
        plot_samples(
            BlackmanHarrisFilter1<float>(1.5f),
            BlackmanHarrisFilter2<float>(1.5f, 1.5f),
            "unit tests/outputs/test_fis_plot_blackman.py");
    }
}

TEST_SUITE(Foundation_Math_FilterSamplingTable)
{
    const float Radius = 1.5f;
    // The nearest floats below 1 and below 0.5, hence the last draws of the upper and of the lower
    // half.
    const float BelowOne = 0.99999994f;
    const float BelowHalf = 0.49999997f;

    // The abscissa of tabulated sample k.
    float abscissa(const std::size_t k)
    {
        // There are 512 samples, from k = 0 at the centre to k = 511 at the radius, one step being
        // about 0.0029.
        const float t = static_cast<float>(k) / 511.0f;
        return (1.0f - t) * 0.0f + t * Radius;
    }

    TEST_CASE(Sample_GivenHalfOrZero_ReturnsZeroOffset)
    {
        const FilterSamplingTable gaussian{GaussianFilter1<float>(Radius, 8.0f)};
        const FilterSamplingTable blackman{BlackmanHarrisFilter1<float>(Radius)};

        for (const FilterSamplingTable* table : { &gaussian, &blackman })
        {
            // Both halves begin at the centre: 0.5 opens the upper one and 0 the lower one. The
            // offset therefore jumps from almost -radius to 0 as the draw reaches 0.5.
            EXPECT_EQ(0.0f, table->sample(0.5f));
            EXPECT_EQ(0.0f, table->sample(0.0f));
        }
    }

    TEST_CASE(Sample_GivenDrawsNearTheEnds_ApproachesTheRadius)
    {
        const FilterSamplingTable table{GaussianFilter1<float>(Radius, 8.0f)};

        EXPECT_FEQ_EPS(Radius, table.sample(BelowOne), 1.0e-3f);
        EXPECT_FEQ_EPS(-Radius, table.sample(BelowHalf), 1.0e-3f);
        EXPECT_LT(Radius, table.sample(BelowOne));
    }

    TEST_CASE(Sample_GivenOne_ReturnsRadius)
    {
        const FilterSamplingTable box{BoxFilter1<float>(Radius)};
        const FilterSamplingTable gaussian{GaussianFilter1<float>(Radius, 8.0f)};

        // 1 lies outside the usual half-open range of draws, but it is accepted and gives the
        // radius exactly.
        EXPECT_EQ(Radius, box.sample(1.0f));
        EXPECT_EQ(Radius, gaussian.sample(1.0f));
    }

    // Entries of a tabulated filter are sample abscissae: the lookup interpolates
    // between them, so entry j is the offset at s = 0.5 + j / 1022.
    TEST_CASE(Construct_GivenGaussianFilter_TabulatesInverseCumulativeDistribution)
    {
        const FilterSamplingTable table{GaussianFilter1<float>(Radius, 8.0f)};

        EXPECT_EQ(0.0f, table.sample(0.5f + 2.0f / 1022.0f));
        // Entry 255 of 511 is close to the median of the upper half: about half of its weight lies
        // within 0.252 of the centre, far less than the 0.75 of a box filter.
        EXPECT_FEQ_EPS(abscissa(86), table.sample(0.5f + 255.0f / 1022.0f), 1.0e-5f);
        // Ties the helper to a plain number, 86 / 511 * 1.5, so that a mistake in it cannot hide
        // in the check above.
        EXPECT_FEQ_EPS(0.25245f, abscissa(86), 1.0e-4f);
        // The last entry before the radius is sample 390, 390 / 511 * 1.5 = 1.1448. The thin tail
        // beyond it is covered by a single interpolation step up to 1.5.
        EXPECT_FEQ_EPS(1.1448f, table.sample(0.5f + 510.0f / 1022.0f), 1.0e-3f);
    }

    TEST_CASE(Construct_GivenBlackmanHarrisFilter_TabulatesInverseCumulativeDistribution)
    {
        const FilterSamplingTable table{BlackmanHarrisFilter1<float>(Radius)};

        EXPECT_EQ(0.0f, table.sample(0.5f + 2.0f / 1022.0f));
        EXPECT_FEQ_EPS(abscissa(98), table.sample(0.5f + 255.0f / 1022.0f), 1.0e-5f);
        EXPECT_FEQ_EPS(0.28767f, abscissa(98), 1.0e-4f);
        // Sample 404 on the same grid, 404 / 511 * 1.5 = 1.1859.
        EXPECT_FEQ_EPS(1.1859f, table.sample(0.5f + 510.0f / 1022.0f), 1.0e-3f);
    }

    TEST_CASE(Sample_GivenBoxFilter_IsLinear)
    {
        const FilterSamplingTable table{BoxFilter1<float>(Radius)};

        // 0.75 is halfway through the upper half, and with constant weight that means half the
        // radius.
        EXPECT_FEQ_EPS(Radius / 2.0f, table.sample(0.75f), 1.0e-5f);
        EXPECT_FEQ_EPS(-Radius / 2.0f, table.sample(0.25f), 1.0e-5f);
    }

    TEST_CASE(Sample_GivenTriangleFilter_ConcentratesNearCentre)
    {
        const FilterSamplingTable table{TriangleFilter1<float>(Radius)};

        // Half of the upper half's weight lies within (1 - sqrt(1/2)) radius of the centre.
        EXPECT_FEQ_EPS((1.0f - std::sqrt(0.5f)) * Radius, table.sample(0.75f), 1.0e-3f);
        // Beyond an offset x the triangle keeps the share (1 - x / radius)^2 of the half's weight.
        // Setting this to 1/511 gives x = 1.4336, which falls between two steps of the 512-sample
        // grid, so the tolerance would reject an entry rounded to that grid.
        EXPECT_FEQ_EPS(Radius * (1.0f - std::sqrt(1.0f / 511.0f)), table.sample(0.5f + 510.0f / 1022.0f), 1.0e-4f);
    }

    // Up to the rounding of the interpolation between equal entries.
    TEST_CASE(Sample_IsMonotonicOnEachHalf)
    {
        const FilterSamplingTable table{BlackmanHarrisFilter1<float>(Radius)};

        bool monotonic = true;
        float previous_upper = 0.0f;
        float previous_lower = 0.0f;

        for (std::size_t i = 0; i < 4096; ++i)
        {
            // Stays below one half, so each draw remains in its own half, and dividing by a power
            // of two keeps the draws exact.
            const float d = static_cast<float>(i) / 8192.0f;
            const float upper = table.sample(0.5f + d);
            const float lower = table.sample(d);
            // The upper offsets may only grow and the lower ones only fall, as both move away from
            // the centre. The slack of 1e-6 allows for flat stretches where neighbouring entries
            // are equal.
            monotonic = monotonic && upper >= previous_upper - 1.0e-6f && lower <= previous_lower + 1.0e-6f;
            previous_upper = upper;
            previous_lower = lower;
        }

        EXPECT_TRUE(monotonic);
    }
}
