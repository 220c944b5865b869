// Interface header.
#include "spikeremovalfilter.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bcd
{

void SpikeRemovalFilter::filter(DeepImage<float>& colorImage, const float threshold)
{
    filter(std::vector<DeepImage<float>*>{ &colorImage }, threshold);
}

void SpikeRemovalFilter::filter(
    DeepImage<float>&   colorImage,
    DeepImage<float>&   sampleCountImage,
    DeepImage<float>&   histogramImage,
    DeepImage<float>&   covarianceImage,
    const float         threshold)
{
    filter(std::vector<DeepImage<float>*>{ &colorImage, &sampleCountImage, &histogramImage, &covarianceImage }, threshold);
}

void SpikeRemovalFilter::computeAverageAndStandardDeviation(
    float&                      average,
    float&                      standardDeviation,
    const std::vector<float>&   values)
{
    const std::size_t n = values.size();

    float sum = 0.0f;
    for (const float value : values)
        sum += value;
    average = sum / n;

    float squares = 0.0f;
    for (const float value : values)
        squares += (value - average) * (value - average);
    standardDeviation = std::sqrt(squares / (n - 1));
}

int SpikeRemovalFilter::compute3DMedianIndex(
    const std::vector<float>&   r,
    const std::vector<float>&   g,
    const std::vector<float>&   b)
{
    int best = 0;
    float bestSum = 0.0f;
    for (std::size_t k = 0; k < r.size(); ++k)
    {
        float sum = 0.0f;
        for (std::size_t m = 0; m < r.size(); ++m)
            sum += std::abs(r[m] - r[k]) + std::abs(g[m] - g[k]) + std::abs(b[m] - b[k]);
        if (k == 0 || sum < bestSum)
        {
            best = static_cast<int>(k);
            bestSum = sum;
        }
    }
    return best;
}

void SpikeRemovalFilter::filter(const std::vector<DeepImage<float>*>& images, const float threshold)
{
    DeepImage<float>& color = *images[0];
    const int width = color.width();
    const int height = color.height();
    if (width < 3 || height < 3)
        return;

    std::vector<DeepImage<float>> copies;
    copies.reserve(images.size());
    for (const DeepImage<float>* image : images)
        copies.push_back(*image);
    const DeepImage<float>& colorCopy = copies[0];

    std::vector<float> channels[3] = { std::vector<float>(9), std::vector<float>(9), std::vector<float>(9) };

    for (int y = 0; y < height; ++y)
    {
        // At the border the pixel is not the centre of its neighbourhood.
        const int centerRow = y == 0 ? 1 : std::min(y, height - 2);

        for (int x = 0; x < width; ++x)
        {
            const int centerColumn = x == 0 ? 1 : std::min(x, width - 2);

            for (int dy = -1, k = 0; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx, ++k)
                {
                    const float* pixel = colorCopy.pixel(centerRow + dy, centerColumn + dx);
                    for (int c = 0; c < 3; ++c)
                        channels[c][k] = pixel[c];
                }
            }

            bool spike = false;
            for (int c = 0; c < 3 && !spike; ++c)
            {
                float average, deviation;
                computeAverageAndStandardDeviation(average, deviation, channels[c]);
                spike = std::abs(colorCopy.get(y, x, c) - average) > deviation * threshold;
            }

            if (!spike)
                continue;

            const int k = compute3DMedianIndex(channels[0], channels[1], channels[2]);
            const int sourceRow = centerRow + k / 3 - 1;
            const int sourceColumn = centerColumn + k % 3 - 1;
            for (std::size_t i = 0; i < images.size(); ++i)
            {
                const float* source = copies[i].pixel(sourceRow, sourceColumn);
                float* target = images[i]->pixel(y, x);
                for (int c = 0; c < images[i]->depth(); ++c)
                    target[c] = source[c];
            }
        }
    }
}

}   // namespace bcd
