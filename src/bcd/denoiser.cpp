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

// Runs one whole denoising pass over the input images and writes a three-channel result. The noise
// covariances are prepared first, then the possible patch centres are cut into blocks, and workers
// go through the blocks phase by phase, each with its own DenoisingUnit that adds estimates
// straight into the sum and count images held here. Once the last phase has been joined, the sums
// are divided by the counts and unusable values are replaced. The optional callbacks are asked for
// a cancel between the stages, and by worker 0 during a phase.
bool Denoiser::isAborted() const
{
    return m_callbacks != nullptr && m_callbacks->isAborted();
}

// Returns false when cancelled. A cancel seen before the phases leaves the output image untouched,
// while one seen after them leaves it resized and all zero.
bool Denoiser::denoise()
{
    m_width = m_inputs.m_colorImage->width();
    m_height = m_inputs.m_colorImage->height();
    m_pixelCount = m_width * m_height;

    if (isAborted())
        return false;

    computePixelCovFromSampleCov();

    // The resolved count stays in the settings for later runs. hardware_concurrency() may itself
    // return 0, hence the lower bound of 1.
    if (m_settings.m_threadCount == 0)
        m_settings.m_threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::vector<PixelPosition> pixelSet;
    std::vector<std::size_t> blockOffsets;
    const std::size_t blockColumnCount = std::max(buildPixelSet(pixelSet, blockOffsets), 1);
    reorderPixelSet(pixelSet, blockOffsets);

    if (isAborted())
        return false;

    // resize() keeps the old values when the size is unchanged, so a second run needs the explicit
    // fills to start from zero. The marks are cleared by their own resize().
    m_summedColorImage.resize(m_width, m_height, m_inputs.m_colorImage->depth());
    m_summedColorImage.fill(0.0f);
    m_estimateCountImage.resize(m_width, m_height, 1);
    m_estimateCountImage.fill(0);
    m_denoisedCenterMarks.resize(m_width, m_height);

    std::atomic<std::uint64_t> counter(0);
    std::atomic<bool> abortFlag(false);

    // One phase per parity of the blocks' row and column.
    const std::size_t blockCount = blockOffsets.size() - 1;
    std::vector<std::size_t> phaseBlocks;
    for (std::size_t phase = 0; phase < 4 && !abortFlag; ++phase)
    {
        phaseBlocks.clear();
        for (std::size_t block = 0; block < blockCount; ++block)
        {
            const std::size_t row = block / blockColumnCount;
            const std::size_t column = block % blockColumnCount;
            // With 5 blocks in a row, block 7 is at row 1, column 2, and so runs in phase 1 * 2 +
            // 0 = 2.
            if ((row % 2) * 2 + column % 2 == phase)
                phaseBlocks.push_back(block);
        }
        runPhase(phaseBlocks, pixelSet, blockOffsets, counter, abortFlag);
    }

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

// Divides the covariance of the samples by their number, which gives the covariance of the pixel's
// mean colour: a variance of 0.8 over 16 samples becomes 0.05. It works on a copy, so the input
// stays as it is, and relies on m_width and m_height, which denoise() sets first.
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

// With s = 6 and r = 1 the side is 14. Centres 0 to 13 write no further than pixel 20, and the
// block starting at 28 no lower than 21, so the two just miss each other. A smaller side would let
// two workers add to one pixel.
int Denoiser::blockSize() const
{
    return 2 * (m_settings.m_searchWindowRadius + m_settings.m_patchRadius);
}

int Denoiser::buildPixelSet(std::vector<PixelPosition>& pixelSet, std::vector<std::size_t>& blockOffsets) const
{
    // Every pixel whose patch lies wholly inside the image.
    const int r = m_settings.m_patchRadius;
    const int b = std::max(blockSize(), 1);
    const int rowCount = std::max(m_height - 2 * r, 0);
    const int columnCount = std::max(m_width - 2 * r, 0);
    // Rounded up to keep a partial block: 30 columns with a side of 14 give (30 + 13) / 14 = 3
    // blocks, the last one 2 pixels wide. An image smaller than a patch gives no blocks, and
    // blockOffsets is then just { 0 }.
    const int blockRowCount = (rowCount + b - 1) / b;
    const int blockColumnCount = (columnCount + b - 1) / b;

    pixelSet.clear();
    pixelSet.reserve(static_cast<std::size_t>(rowCount) * columnCount);
    blockOffsets.assign(1, 0);
    for (int blockRow = 0; blockRow < blockRowCount; ++blockRow)
    {
        for (int blockColumn = 0; blockColumn < blockColumnCount; ++blockColumn)
        {
            for (int row = r + blockRow * b, e = std::min(row + b, r + rowCount); row < e; ++row)
            {
                for (int column = r + blockColumn * b, f = std::min(column + b, r + columnCount); column < f; ++column)
                    pixelSet.push_back(PixelPosition{ row, column });
            }
            blockOffsets.push_back(pixelSet.size());
        }
    }

    return blockColumnCount;
}

// The generator restarts for each block, so blocks of equal size get the same permutation. The
// ranges keep their bounds, so blockOffsets stays valid.
void Denoiser::reorderPixelSet(std::vector<PixelPosition>& pixelSet, const std::vector<std::size_t>& blockOffsets) const
{
    if (!m_settings.m_randomPixelOrder)
        return;

    // Shuffled within each block, so that blocks stay apart.
    std::vector<PixelPosition> block;
    for (std::size_t i = 0; i + 1 < blockOffsets.size(); ++i)
    {
        const auto begin = pixelSet.begin() + blockOffsets[i];
        const auto end = pixelSet.begin() + blockOffsets[i + 1];
        block.assign(begin, end);
        reorderPixelSetShuffle(block);
        std::copy(block.begin(), block.end(), begin);
    }
}

// Fisher-Yates shuffle from the front: position i swaps with a position between i and the end. It
// builds on the raw output of mt19937, which the standard prescribes, whereas the result of
// std::shuffle may differ between libraries.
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
        // w becomes the bit length of k: for k = 5 it stops at 3, the mask is 7, and draws of 6
        // and 7 are rejected. More than half of the draws pass on average, and no value is
        // favoured, as it would be with a modulo.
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

// Returns only when the workers have been joined. This keeps blocks of different phases, which may
// share pixels, from running together, and keeps nextBlock alive while workers refer to it. An
// empty phase still runs on the calling thread, which finds nothing to take.
void Denoiser::runPhase(
    const std::vector<std::size_t>&     blocks,
    const std::vector<PixelPosition>&   pixelSet,
    const std::vector<std::size_t>&     blockOffsets,
    std::atomic<std::uint64_t>&         counter,
    std::atomic<bool>&                  abortFlag)
{
    const std::size_t threadCount =
        std::min(static_cast<std::size_t>(m_settings.m_threadCount), std::max<std::size_t>(blocks.size(), 1));

    std::atomic<std::size_t> nextBlock(0);
    std::vector<std::thread> workers;
    try
    {
        for (std::size_t i = 1; i < threadCount; ++i)
        {
            workers.emplace_back(
                &Denoiser::doDenoise, this, std::cref(blocks), std::ref(nextBlock), std::cref(pixelSet),
                std::cref(blockOffsets), std::ref(counter), i, std::ref(abortFlag));
        }
    }
    catch (...)
    {
        // Stop and join the workers already started before the failure goes on.
        abortFlag = true;
        // Destroying a thread that is still joinable would end the program.
        for (std::thread& worker : workers)
            worker.join();
        throw;
    }

    // This thread is worker 0.
    doDenoise(blocks, nextBlock, pixelSet, blockOffsets, counter, 0, abortFlag);

    for (std::thread& worker : workers)
        worker.join();
}

void Denoiser::doDenoise(
    const std::vector<std::size_t>&     blocks,
    std::atomic<std::size_t>&           nextBlock,
    const std::vector<PixelPosition>&   pixelSet,
    const std::vector<std::size_t>&     blockOffsets,
    std::atomic<std::uint64_t>&         counter,
    const std::size_t                   workerIndex,
    std::atomic<bool>&                  abortFlag)
{
    DenoisingUnit unit(*this);

    const std::uint64_t pixelsToProcess = pixelSet.size();
    std::uint64_t previousPercentage = counter * 100 / std::max<std::uint64_t>(pixelsToProcess, 1);

    while (!abortFlag)
    {
        // The atomic increment hands each block to exactly one worker, and a quick worker simply
        // takes more of them.
        const std::size_t k = nextBlock++;
        if (k >= blocks.size())
            break;

        const std::size_t block = blocks[k];
        unit.beginBlock(block);

        for (std::size_t i = blockOffsets[block], e = blockOffsets[block + 1]; i < e; ++i)
        {
            if (abortFlag)
                break;

            unit.denoisePatchAndSimilarPatches(pixelSet[i]);
            const std::uint64_t processed = ++counter;

            // Worker 0 alone reports progress and polls for an abort, once per percent.
            if (workerIndex == 0 && m_callbacks != nullptr)
            {
                const std::uint64_t percentage = processed * 100 / pixelsToProcess;
                if (percentage != previousPercentage)
                {
                    abortFlag = m_callbacks->isAborted();
                    m_callbacks->progress(static_cast<float>(previousPercentage) * 0.01f);
                    previousPercentage = percentage;
                }
            }
        }
    }
}

void Denoiser::finalAggregation()
{
    for (int row = 0; row < m_height; ++row)
    {
        for (int column = 0; column < m_width; ++column)
        {
            // A pixel no estimate covered gets non-finite values, treated afterwards.
            const float rcp = 1.0f / static_cast<float>(m_estimateCountImage.get(row, column, 0));
            const float* source = m_summedColorImage.pixel(row, column);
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

// Judged channel by channel: i % 3 is the channel, because the output has three per pixel and no
// padding between rows. A pixel with three invalid channels turns magenta, while one with a single
// invalid channel keeps the other two.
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
