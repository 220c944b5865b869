// Interface header.
#include "bcdtestutils.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <random>

namespace bcdtestutils
{

// The result holds the addresses of this object's own images and copies no pixels, so it is usable
// only while this Inputs stays alive and in place.
bcd::DenoiserInputs Inputs::get() const
{
    bcd::DenoiserInputs inputs;
    inputs.m_colorImage = &m_color;
    inputs.m_sampleCountImage = &m_sampleCount;
    inputs.m_histogramImage = &m_histogram;
    inputs.m_covarianceImage = &m_covariance;
    return inputs;
}

Inputs make_noisy_inputs(
    const int               width,
    const int               height,
    const int               samplesPerPixel,
    const float             noiseAmplitude,
    float                   (*value)(int row, int column),
    bcd::DeepImage<float>*  reference)
{
    const int BinCount = 20;

    Inputs inputs;
    inputs.m_color.resize(width, height, 3);
    inputs.m_sampleCount.resize(width, height, 1);
    // Bins are grouped by channel: 0 to 19, 20 to 39, 40 to 59. Channel 60 is the extra one, which
    // the loops below do not write.
    inputs.m_histogram.resize(width, height, 3 * BinCount + 1);
    inputs.m_covariance.resize(width, height, 6);
    if (reference != nullptr)
        reference->resize(width, height, 3);

    // One generator feeds the whole frame, so the noise of a pixel depends on how many numbers
    // were drawn before it. Reordering the loops or drawing one more number changes the images.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> noise(-noiseAmplitude, noiseAmplitude);

    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const float v = value(row, column);
            double sum[3] = { 0.0, 0.0, 0.0 };
            double products[6] = { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
            for (int s = 0; s < samplesPerPixel; ++s)
            {
                float sample[3];
                for (int c = 0; c < 3; ++c)
                {
                    // Clamping keeps the bin index from going negative, but it raises the mean
                    // above v wherever v is less than the noise amplitude. The reference keeps v
                    // itself.
                    sample[c] = std::max(v + noise(rng), 0.0f);
                    sum[c] += sample[c];
                    // Each bin is 0.1 wide: a sample of 0.73 gives 7.3 and lands in bin 7. Samples
                    // of 2 or more are counted in bin 19.
                    const int bin = std::min(static_cast<int>(sample[c] * 0.5f * BinCount), BinCount - 1);
                    inputs.m_histogram.get(row, column, c * BinCount + bin) += 1.0f;
                }
                const int pairs[6][2] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 1 } };
                for (int i = 0; i < 6; ++i)
                    products[i] += static_cast<double>(sample[pairs[i][0]]) * sample[pairs[i][1]];
            }

            const double n = samplesPerPixel;
            double mean[3];
            for (int c = 0; c < 3; ++c)
            {
                mean[c] = sum[c] / n;
                inputs.m_color.set(row, column, c, static_cast<float>(mean[c]));
                if (reference != nullptr)
                    reference->set(row, column, c, v);
            }
            // Same order as the table in the sample loop, since products[i] is combined with the
            // means of pair i. Change both together.
            const int pairs[6][2] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 1 } };
            for (int i = 0; i < 6; ++i)
            {
                // Dividing by n - 1 needs at least two samples per pixel. Samples 1 and 3 in a
                // channel give a product sum of 10 and a mean of 2, so a variance of (10 - 2 * 4)
                // / 1 = 2.
                const double covariance = (products[i] - n * mean[pairs[i][0]] * mean[pairs[i][1]]) / (n - 1);
                inputs.m_covariance.set(row, column, i, static_cast<float>(covariance));
            }
            inputs.m_sampleCount.set(row, column, 0, static_cast<float>(n));
        }
    }

    return inputs;
}

// Averages over every stored value, channels included. Both images must have the same size, as the
// loop is bounded by lhs alone, and must not be empty, or the division is 0 / 0.
float rms_difference(const bcd::DeepImage<float>& lhs, const bcd::DeepImage<float>& rhs)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < lhs.size(); ++i)
    {
        const double d = lhs.data()[i] - rhs.data()[i];
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum / lhs.size()));
}

}   // namespace bcdtestutils
