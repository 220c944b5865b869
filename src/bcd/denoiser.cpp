// Interface header.
#include "denoiser.h"

// bcd headers.
#include "bcd/denoisingunit.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <exception>
#include <random>
#include <thread>
#include <utility>

namespace bcd
{

bool Denoiser::isAborted() const
{
    return m_callbacks != nullptr && m_callbacks->isAborted();
}

bool Denoiser::denoise()
{
    m_width = m_inputs.m_colorImage->width();
    m_height = m_inputs.m_colorImage->height();
    m_pixelCount = m_width * m_height;

    if (isAborted())
        return false;

    computePixelCovFromSampleCov();

    if (m_settings.m_threadCount == 0)
        m_settings.m_threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threadCount = m_settings.m_threadCount;

    // Every pixel whose patch lies wholly inside the image, in row-major order.
    const int r = m_settings.m_patchRadius;
    std::vector<PixelPosition> pixelSet;
    for (int row = r; row < m_height - r; ++row)
    {
        for (int column = r; column < m_width - r; ++column)
            pixelSet.push_back(PixelPosition{ row, column });
    }

    reorderPixelSet(pixelSet);

    if (isAborted())
        return false;

    m_summedColorImages.resize(threadCount);
    m_estimateCountImages.resize(threadCount);
    for (int i = 0; i < threadCount; ++i)
    {
        m_summedColorImages[i].resize(m_width, m_height, m_inputs.m_colorImage->depth());
        m_summedColorImages[i].fill(0.0f);
        m_estimateCountImages[i].resize(m_width, m_height, 1);
        m_estimateCountImages[i].fill(0);
    }
    m_denoisedCenterMarks.resize(m_width, m_height);

    std::atomic<int> counter(0);
    std::atomic<bool> abortFlag(false);

    const std::size_t n = pixelSet.size();
    const std::size_t chunk = n / threadCount;
    std::vector<std::thread> workers;
    try
    {
        for (int i = 0; i < threadCount; ++i)
        {
            const std::size_t first = i * chunk;
            const std::size_t last = i == threadCount - 1 ? n : (i + 1) * chunk;
            workers.emplace_back(
                &Denoiser::doDenoise, this, first, last, std::cref(pixelSet),
                std::ref(counter), static_cast<std::size_t>(i), std::ref(abortFlag));
        }
    }
    catch (...)
    {
        // Stop and join the workers already started before the failure goes on.
        abortFlag = true;
        for (std::thread& worker : workers)
            worker.join();
        throw;
    }
    for (std::thread& worker : workers)
        worker.join();

    m_outputImage->resize(m_width, m_height, 3);
    m_outputImage->fill(0.0f);

    if (isAborted())
        return false;

    finalAggregation();

    if (m_settings.m_markInvalidPixels)
        markNegativeInfNaNValues();
    else fixNegativeInfNaNValues();

    if (m_callbacks != nullptr)
        m_callbacks->progress(1.0f);

    return true;
}

void Denoiser::computePixelCovFromSampleCov()
{
    m_pixelCovarianceImage = *m_inputs.m_covarianceImage;

    for (int row = 0; row < m_height; ++row)
    {
        for (int column = 0; column < m_width; ++column)
        {
            const float rcp = 1.0f / m_inputs.m_sampleCountImage->get(row, column, 0);
            float* covariance = m_pixelCovarianceImage.pixel(row, column);
            for (int i = 0; i < 6; ++i)
                covariance[i] *= rcp;
        }
    }
}

void Denoiser::reorderPixelSet(std::vector<PixelPosition>& pixelSet) const
{
    if (m_settings.m_randomPixelOrder)
        reorderPixelSetShuffle(pixelSet);
    else if (m_settings.m_threadCount > 1)
        reorderPixelSetJumpNextStrip(pixelSet);
}

void Denoiser::reorderPixelSetShuffle(std::vector<PixelPosition>& pixelSet)
{
    const std::size_t n = pixelSet.size();
    if (n < 2)
        return;

    // Fixed seed: the same order in every run.
    std::mt19937 engine(15383617);

    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        const std::uint32_t k = static_cast<std::uint32_t>(n - 1 - i);

        // Uniform on [0, k]: the lowest w bits of the engine's outputs until one is not above k.
        int w = 0;
        while (w < 32 && (std::uint64_t(1) << w) <= k)
            ++w;
        const std::uint32_t mask = w == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << w) - 1;
        std::uint32_t j;
        do
        {
            j = static_cast<std::uint32_t>(engine()) & mask;
        } while (j > k);

        if (j != 0)
            std::swap(pixelSet[i], pixelSet[i + j]);
    }
}

void Denoiser::reorderPixelSetJumpNextChunk(std::vector<PixelPosition>& pixelSet, const int chunkSize)
{
    if (chunkSize <= 0)
        return;

    const std::vector<PixelPosition> copy(pixelSet);
    const std::size_t size = static_cast<std::size_t>(chunkSize);
    const std::size_t chunkCount = copy.size() / size;

    // Even chunks, then odd chunks; the positions after the last whole chunk stay at the end.
    std::size_t out = 0;
    for (std::size_t parity = 0; parity < 2; ++parity)
    {
        for (std::size_t c = parity; c < chunkCount; c += 2)
        {
            for (std::size_t i = 0; i < size; ++i)
                pixelSet[out++] = copy[c * size + i];
        }
    }
}

void Denoiser::reorderPixelSetJumpNextStrip(std::vector<PixelPosition>& pixelSet) const
{
    const int r = m_settings.m_patchRadius;
    reorderPixelSetJumpNextChunk(pixelSet, 2 * m_settings.m_searchWindowRadius * (m_width - 2 * r));
}

void Denoiser::doDenoise(
    const std::size_t                   first,
    const std::size_t                   last,
    const std::vector<PixelPosition>&   pixelSet,
    std::atomic<int>&                   counter,
    const std::size_t                   workerIndex,
    std::atomic<bool>&                  abortFlag)
{
    DenoisingUnit unit(*this, workerIndex);

    const std::uint64_t pixelsToProcess = pixelSet.size();
    std::uint64_t previousPercentage = 0;

    for (std::size_t i = first; i < last; ++i)
    {
        if (abortFlag)
            break;

        unit.denoisePatchAndSimilarPatches(pixelSet[i]);
        const int processed = ++counter;

        // Worker 0 alone reports progress and polls for an abort, once per percent.
        if (workerIndex == 0 && m_callbacks != nullptr)
        {
            const std::uint64_t percentage = static_cast<std::uint64_t>(processed) * 100 / pixelsToProcess;
            if (percentage != previousPercentage)
            {
                abortFlag = m_callbacks->isAborted();
                m_callbacks->progress(static_cast<float>(previousPercentage) * 0.01f);
                previousPercentage = percentage;
            }
        }
    }
}

void Denoiser::finalAggregation()
{
    DeepImage<float>& summed = m_summedColorImages[0];
    DeepImage<int>& counts = m_estimateCountImages[0];

    for (std::size_t t = 1; t < m_summedColorImages.size(); ++t)
    {
        for (int row = 0; row < m_height; ++row)
        {
            for (int column = 0; column < m_width; ++column)
            {
                float* target = summed.pixel(row, column);
                const float* source = m_summedColorImages[t].pixel(row, column);
                for (int c = 0; c < 3; ++c)
                    target[c] += source[c];
                counts.get(row, column, 0) += m_estimateCountImages[t].get(row, column, 0);
            }
        }
    }

    for (int row = 0; row < m_height; ++row)
    {
        for (int column = 0; column < m_width; ++column)
        {
            // A pixel no estimate covered gets non-finite values, treated afterwards.
            const float rcp = 1.0f / static_cast<float>(counts.get(row, column, 0));
            const float* source = summed.pixel(row, column);
            float* target = m_outputImage->pixel(row, column);
            for (int c = 0; c < 3; ++c)
                target[c] = source[c] * rcp;
        }
    }
}

namespace
{
    bool is_invalid(const float value)
    {
        return !std::isfinite(value) || value < 0.0f;
    }
}

void Denoiser::markNegativeInfNaNValues()
{
    static const float Mark[3] = { 1.0f, 0.0f, 1.0f };

    for (std::size_t i = 0, e = m_outputImage->size(); i < e; ++i)
    {
        float& value = m_outputImage->data()[i];
        if (is_invalid(value))
            value = Mark[i % 3];
    }
}

void Denoiser::fixNegativeInfNaNValues()
{
    for (int row = 0; row < m_height; ++row)
    {
        for (int column = 0; column < m_width; ++column)
        {
            float* output = m_outputImage->pixel(row, column);
            const float* input = m_inputs.m_colorImage->pixel(row, column);
            for (int c = 0; c < 3; ++c)
            {
                if (is_invalid(output[c]))
                    output[c] = input[c];
            }
        }
    }
}

}   // namespace bcd
