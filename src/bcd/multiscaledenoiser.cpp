// Interface header.
#include "multiscaledenoiser.h"

// bcd headers.
#include "bcd/denoiser.h"

// Standard headers.
#include <algorithm>
#include <cassert>
#include <cmath>

namespace bcd
{

namespace
{
    // Hands a scale's progress, abort requests and messages on to the multiscale denoiser's
    // callbacks; a scale's progress is weighed by its pixel count.
    class MultiScaleCallbacks
      : public ICallbacks
    {
      public:
        MultiScaleCallbacks(const int scale, const int scaleCount, const ICallbacks* parentCallbacks)
          : m_scale(scale)
          , m_scaleCount(scaleCount)
          , m_parentCallbacks(parentCallbacks)
        {
        }

        // Maps the progress of one scale, 0 to 1, to its share of the whole run. Scales run from
        // coarsest to finest and each has about four times the pixels of the one before, so the
        // shares grow as 1, 4, 16 and so on. With three scales the total is 21: scale 2 covers 0
        // to 1/21, scale 1 covers 1/21 to 5/21 and scale 0 the rest.
        void progress(const float progress) const override
        {
            if (m_parentCallbacks == nullptr)
                return;

            // The number of scales that have finished before this one, 0 for the coarsest.
            const int d = m_scaleCount - 1 - m_scale;
            // The sum 1 + 4 + ... + 4^(n - 1) in closed form; a and b use the same formula for the
            // scales before this one, without and with this one.
            const double total = (std::pow(4.0, m_scaleCount) - 1.0) / 3.0;
            const double a = ((std::pow(4.0, d) - 1.0) / 3.0) / total;
            const double b = ((std::pow(4.0, d + 1) - 1.0) / 3.0) / total;
            m_parentCallbacks->progress(static_cast<float>(a + (b - a) * progress));
        }

        // Without parent callbacks a run is never aborted.
        bool isAborted() const override
        {
            return m_parentCallbacks != nullptr && m_parentCallbacks->isAborted();
        }

        void logInfo(const char* message) const override
        {
            // The temporary helper is destroyed at the end of the statement, which passes the
            // prefixed text to the parent's logInfo() as one message. It uses the parent's stream,
            // not the one of this object that the incoming message was built in.
            if (m_parentCallbacks != nullptr)
                m_parentCallbacks->info() << "[Scale " << m_scale << "] " << message;
        }

        void logWarning(const char* message) const override
        {
            if (m_parentCallbacks != nullptr)
                m_parentCallbacks->warning() << "[Scale " << m_scale << "] " << message;
        }

        void logError(const char* message) const override
        {
            if (m_parentCallbacks != nullptr)
                m_parentCallbacks->error() << "[Scale " << m_scale << "] " << message;
        }

        void logDebug(const char* message) const override
        {
            if (m_parentCallbacks != nullptr)
                m_parentCallbacks->debug() << "[Scale " << m_scale << "] " << message;
        }

      private:
        // Scale 0 is the full resolution; higher numbers are coarser.
        const int           m_scale;
        const int           m_scaleCount;
        // Not owned, and may be null, which every method here tests for.
        const ICallbacks*   m_parentCallbacks;
    };

    // The four source pixels of a 2x2 reduction, limited to the source's last row and column.
    template <typename Function>
    void for_each_reduced_value(const DeepImage<float>& in, DeepImage<float>& out, const Function& function)
    {
        for (int i = 0; i < out.height(); ++i)
        {
            for (int j = 0; j < out.width(); ++j)
            {
                // When out has half the size of in, rounded down, the limits never act and an odd
                // last row or column is left out: 5 rows give 2, made from rows 0 to 3. For a
                // larger out, the last pixel is repeated instead of reading past the edge.
                const int r0 = std::min(2 * i, in.height() - 1);
                const int r1 = std::min(2 * i + 1, in.height() - 1);
                const int c0 = std::min(2 * j, in.width() - 1);
                const int c1 = std::min(2 * j + 1, in.width() - 1);
                for (int c = 0; c < out.depth(); ++c)
                {
                    out.set(i, j, c, function(
                        PixelPosition{ r0, c0 }, PixelPosition{ r1, c0 },
                        PixelPosition{ r0, c1 }, PixelPosition{ r1, c1 }, c));
                }
            }
        }
    }

    // Rounds down, so a side of 1 would become 0. The limit on the scale count in setInputs()
    // keeps the sides well above that. Only the size and depth are taken from the image, not its
    // pixels.
    DeepImage<float> half_size_image(const DeepImage<float>& image)
    {
        return DeepImage<float>(image.width() / 2, image.height() / 2, image.depth());
    }

    float sum_of_four(
        const DeepImage<float>& in,
        const PixelPosition& p1, const PixelPosition& p2,
        const PixelPosition& p3, const PixelPosition& p4,
        const int c)
    {
        return in.get(p1.m_row, p1.m_column, c) + in.get(p2.m_row, p2.m_column, c) +
               in.get(p3.m_row, p3.m_column, c) + in.get(p4.m_row, p4.m_column, c);
    }

    // Builds each level from the previous one, so element i belongs to scale i + 1. A count of 0
    // gives an empty vector, and a count of 2 on a 256 pixel wide image gives widths 128 and 64.
    template <typename Reduce>
    std::vector<DeepImage<float>> pyramid(const DeepImage<float>& image, const int count, const Reduce& reduce)
    {
        std::vector<DeepImage<float>> images;
        images.reserve(count);
        for (int i = 0; i < count; ++i)
            images.push_back(reduce(i == 0 ? image : images.back()));
        return images;
    }
}

MultiscaleDenoiser::MultiscaleDenoiser(const int scaleCount)
  : m_scaleCount(scaleCount)
{
    assert(scaleCount >= 1);
}

// Limits the scale count to what the image size can bear. The colour image must be set already,
// because its size is read here.
void MultiscaleDenoiser::setInputs(const DenoiserInputs& inputs)
{
    IDenoiser::setInputs(inputs);

    int m = std::min(inputs.m_colorImage->width(), inputs.m_colorImage->height());
    int usable = 1;
    // Halves the smaller side until it is at most 64, so an image larger than that keeps at least
    // 32 pixels at its coarsest scale. A side of 1080 goes 540, 270, 135, 67, 33 and allows 6
    // scales; a side of 64 allows 1.
    while (m > 64)
    {
        m /= 2;
        ++usable;
    }

    m_scaleCount = std::min(m_scaleCount, usable);
}

// Denoises every scale separately, coarsest first, and after each finer one replaces its low
// frequencies with those of the coarser result. The output image must already have its final size
// and depth, since the coarser outputs and the merge buffers are sized from it.
bool MultiscaleDenoiser::denoise()
{
    const int s = m_scaleCount;

    // Scale 0 is the caller's inputs and output; scales 1 to s - 1 are built here.
    const std::vector<DeepImage<float>> colors = generateDownscaledAverageImages(*m_inputs.m_colorImage, s - 1);
    const std::vector<DeepImage<float>> sampleCounts = generateDownscaledSumImages(*m_inputs.m_sampleCountImage, s - 1);
    const std::vector<DeepImage<float>> histograms = generateDownscaledSumImages(*m_inputs.m_histogramImage, s - 1);
    const std::vector<DeepImage<float>> covariances =
        generateDownscaledSampleCovarianceSumImages(
            *m_inputs.m_covarianceImage, *m_inputs.m_sampleCountImage, sampleCounts, s - 1);
    std::vector<DeepImage<float>> outputs = generateDownscaledEmptyImages(*m_outputImage, s - 1);
    std::vector<DeepImage<float>> mergeBuffers = generateDownscaledEmptyImages(*m_outputImage, s - 1);
    // Shifts the coarser images so that the index equals the scale. The placeholder at 0 is not
    // used, because output() returns the caller's image for scale 0.
    outputs.insert(outputs.begin(), DeepImage<float>());
    // Shifts the buffers likewise, but here entry 0 is used: it must match the output image in
    // size and depth. Its copied pixels are overwritten before they are read.
    mergeBuffers.insert(mergeBuffers.begin(), *m_outputImage);

    const auto output = [&](const int scale) -> DeepImage<float>&
    {
        return scale == 0 ? *m_outputImage : outputs[scale];
    };

    const auto denoise_scale = [&](const int scale)
    {
        DenoiserInputs inputs = m_inputs;
        // The input vectors have no entry for scale 0, hence the index scale - 1, unlike outputs
        // and mergeBuffers.
        if (scale > 0)
        {
            inputs.m_colorImage = &colors[scale - 1];
            inputs.m_sampleCountImage = &sampleCounts[scale - 1];
            inputs.m_histogramImage = &histograms[scale - 1];
            inputs.m_covarianceImage = &covariances[scale - 1];
        }

        // Declared before the denoiser, which keeps a pointer to it, so that it is destroyed after
        // the denoiser.
        const MultiScaleCallbacks callbacks(scale, s, m_callbacks);

        Denoiser denoiser;
        denoiser.setInputs(inputs);
        denoiser.setOutputImage(output(scale));
        denoiser.setSettings(m_settings);
        denoiser.setCallbacks(&callbacks);
        return denoiser.denoise();
    };

    // The coarsest scale has nothing below it to merge with. With a single scale this is the whole
    // run.
    if (!denoise_scale(s - 1))
        return false;

    for (int k = s - 2; k >= 0; --k)
    {
        if (!denoise_scale(k))
            return false;

        // Catches an abort requested after the scale's last own check, before time is spent on
        // merging. After an abort the output image may hold an unmerged result.
        if (m_callbacks != nullptr && m_callbacks->isAborted())
            return false;

        // Merges in place. output(k + 1) has already been merged with the scales below it, so the
        // low frequencies of the coarsest scale reach scale 0 step by step.
        mergeOutputs(output(k), mergeBuffers[k], mergeBuffers[k + 1], output(k + 1), output(k));
    }

    return true;
}

std::vector<DeepImage<float>> MultiscaleDenoiser::generateDownscaledAverageImages(const DeepImage<float>& image, const int count)
{
    return pyramid(image, count, downscaleAverage);
}

std::vector<DeepImage<float>> MultiscaleDenoiser::generateDownscaledSumImages(const DeepImage<float>& image, const int count)
{
    return pyramid(image, count, downscaleSum);
}

// Each reduction needs the sample counts of the level it reads from, not of the one it produces:
// the caller's image for the first, then element i - 1, which has the size of images.back().
std::vector<DeepImage<float>> MultiscaleDenoiser::generateDownscaledSampleCovarianceSumImages(
    const DeepImage<float>&                 covarianceImage,
    const DeepImage<float>&                 sampleCountImage,
    const std::vector<DeepImage<float>>&    downscaledSampleCountImages,
    const int                               count)
{
    std::vector<DeepImage<float>> images;
    images.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        images.push_back(
            i == 0
                ? downscaleSampleCovarianceSum(covarianceImage, sampleCountImage)
                : downscaleSampleCovarianceSum(images.back(), downscaledSampleCountImages[i - 1]));
    }
    return images;
}

std::vector<DeepImage<float>> MultiscaleDenoiser::generateDownscaledEmptyImages(const DeepImage<float>& image, const int count)
{
    return pyramid(image, count, half_size_image);
}

// Gives the four pixels equal weight whatever their sample counts. downscaleSampleCovarianceSum()
// assumes just this average, so the two have to change together.
DeepImage<float> MultiscaleDenoiser::downscaleAverage(const DeepImage<float>& image)
{
    DeepImage<float> out = half_size_image(image);
    downscale(out, image);
    return out;
}

DeepImage<float> MultiscaleDenoiser::downscaleSum(const DeepImage<float>& image)
{
    DeepImage<float> out = half_size_image(image);
    for_each_reduced_value(image, out,
        [&image](const PixelPosition& p1, const PixelPosition& p2, const PixelPosition& p3, const PixelPosition& p4, const int c)
        {
            return sum_of_four(image, p1, p2, p3, p4, c);
        });
    return out;
}

// The sample counts must have the size of the covariance image and be above zero, as each one is a
// divisor.
DeepImage<float> MultiscaleDenoiser::downscaleSampleCovarianceSum(
    const DeepImage<float>& covarianceImage,
    const DeepImage<float>& sampleCountImage)
{
    DeepImage<float> out = half_size_image(covarianceImage);
    for_each_reduced_value(covarianceImage, out,
        [&](const PixelPosition& p1, const PixelPosition& p2, const PixelPosition& p3, const PixelPosition& p4, const int c)
        {
            // Divided later by the summed sample count, this is the covariance of the average
            // of the four pixel means.
            const PixelPosition* pixels[4] = { &p1, &p2, &p3, &p4 };
            // The average of four means has the covariance (C1/n1 + ... + C4/n4) / 16, and
            // multiplying by the summed count N cancels the later division by N. For four pixels
            // with C = 2 and n = 4, g is 16 / 16 = 1 and the sum is 4 * 2 / 4 = 2; divided by 16
            // samples this gives 0.125, a quarter of the 0.5 of one pixel mean.
            const float g = sum_of_four(sampleCountImage, p1, p2, p3, p4, 0) * 0.0625f;
            float sum = 0.0f;
            for (const PixelPosition* p : pixels)
            {
                sum += covarianceImage.get(p->m_row, p->m_column, c) *
                    (g / sampleCountImage.get(p->m_row, p->m_column, 0));
            }
            return sum;
        });
    return out;
}

void MultiscaleDenoiser::downscale(DeepImage<float>& out, const DeepImage<float>& in)
{
    for_each_reduced_value(in, out,
        [&in](const PixelPosition& p1, const PixelPosition& p2, const PixelPosition& p3, const PixelPosition& p4, const int c)
        {
            return sum_of_four(in, p1, p2, p3, p4, c) * 0.25f;
        });
}

// Bilinear upsampling by two. The size of out decides what is computed, and in must have at least
// one row and one column.
void MultiscaleDenoiser::interpolate(DeepImage<float>& out, const DeepImage<float>& in)
{
    const auto neighbours = [](const int y, const int size, int& nearest, int& other)
    {
        // The centre of a fine pixel lies a quarter of a coarse pixel from the nearest coarse
        // centre and three quarters from the next, on the left or top side for even positions and
        // on the right or bottom side for odd ones. Position 4 uses 2 and 1, position 5 uses 2 and
        // 3. At the borders both indices fall on the edge pixel.
        nearest = std::min(y / 2, size - 1);
        other = std::max(0, std::min(y % 2 == 0 ? y / 2 - 1 : y / 2 + 1, size - 1));
    };

    for (int y = 0; y < out.height(); ++y)
    {
        int nearestRow, otherRow;
        neighbours(y, in.height(), nearestRow, otherRow);
        for (int x = 0; x < out.width(); ++x)
        {
            int nearestColumn, otherColumn;
            neighbours(x, in.width(), nearestColumn, otherColumn);
            for (int c = 0; c < out.depth(); ++c)
            {
                // Products of the weights 3/4 and 1/4 per axis: 9/16, twice 3/16 and 1/16. They
                // add up to 1, so a flat area keeps its value, also at the borders.
                out.set(y, x, c,
                    0.5625f * in.get(nearestRow, nearestColumn, c) +
                    0.1875f * (in.get(nearestRow, otherColumn, c) + in.get(otherRow, nearestColumn, c)) +
                    0.0625f * in.get(otherRow, otherColumn, c));
            }
        }
    }
}

// Halving and enlarging again leaves only what the next coarser scale can represent. The buffer
// has to be half the size of in, and its old content is lost.
void MultiscaleDenoiser::lowPass(DeepImage<float>& out, DeepImage<float>& buffer, const DeepImage<float>& in)
{
    downscale(buffer, in);
    interpolate(out, buffer);
}

// The coarse output must not be the half-size buffer, which is overwritten before the coarse
// output is read. Where the fine value is 1.2, its low pass 1.0 and the upsampled coarse value
// 0.9, the result is 1.1.
void MultiscaleDenoiser::mergeOutputs(
    DeepImage<float>&       out,
    DeepImage<float>&       lowPassBuffer,
    DeepImage<float>&       halfSizeBuffer,
    const DeepImage<float>& coarseOutput,
    const DeepImage<float>& fineOutput)
{
    // fine - lowpass(fine) + upsampled(coarse).
    if (&out != &fineOutput)
        out = fineOutput;

    // Has to finish before out changes, because out and fineOutput may be the same image.
    lowPass(lowPassBuffer, halfSizeBuffer, fineOutput);
    // Walks both images as flat arrays, so the low-pass buffer must match out in width, height and
    // depth.
    for (std::size_t i = 0, e = out.size(); i < e; ++i)
        out.data()[i] -= lowPassBuffer.data()[i];

    // The low pass has been subtracted by now, so its buffer is free to take the upsampled coarse
    // image.
    interpolate(lowPassBuffer, coarseOutput);
    for (std::size_t i = 0, e = out.size(); i < e; ++i)
        out.data()[i] += lowPassBuffer.data()[i];
}

}   // namespace bcd
