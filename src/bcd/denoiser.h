#pragma once

// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/idenoiser.h"

// Standard headers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bcd
{

struct PixelPosition
{
    int m_row;
    int m_column;
};

//
// The single-scale denoiser. The pixel set is cut into square blocks of 2(s + r) pixels a side
// (s the search window radius, r the patch radius): a patch centre marks centres at most s
// pixels away and adds estimates at most s + r pixels away, so two blocks whose rows or columns
// are two blocks apart never touch the same pixel. The blocks are run in four phases, one per
// parity of their row and column; within a phase workers take whole blocks, each in its own
// fixed order. The image is therefore the same at any thread count and in every run. Invalid
// output values are then repaired from the input colours or marked. The buffers are kept and
// reused by the next run.
//

class Denoiser
  : public IDenoiser
{
  public:
    bool denoise() override;

    void computePixelCovFromSampleCov();

    // Side of the blocks, in pixels.
    int blockSize() const;

    // The pixel set block by block, blocks in row-major order, each block's pixels in row-major
    // order; blockOffsets receives where each block starts, and the end of the set. Returns the
    // number of blocks in a row.
    int buildPixelSet(std::vector<PixelPosition>& pixelSet, std::vector<std::size_t>& blockOffsets) const;

    void reorderPixelSet(std::vector<PixelPosition>& pixelSet, const std::vector<std::size_t>& blockOffsets) const;
    static void reorderPixelSetShuffle(std::vector<PixelPosition>& pixelSet);

    void finalAggregation();
    void markNegativeInfNaNValues();
    void fixNegativeInfNaNValues();

  private:
    friend class DenoisingUnit;

    int                             m_width = 0;
    int                             m_height = 0;
    int                             m_pixelCount = 0;
    DeepImage<float>                m_pixelCovarianceImage;
    DeepImage<float>                m_summedColorImage;
    DeepImage<int>                  m_estimateCountImage;
    BitImage                        m_denoisedCenterMarks;

    void runPhase(
        const std::vector<std::size_t>& blocks,
        const std::vector<PixelPosition>& pixelSet,
        const std::vector<std::size_t>& blockOffsets,
        std::atomic<std::uint64_t>& counter,
        std::atomic<bool>&          abortFlag);

    void doDenoise(
        const std::vector<std::size_t>& blocks,
        std::atomic<std::size_t>&   nextBlock,
        const std::vector<PixelPosition>& pixelSet,
        const std::vector<std::size_t>& blockOffsets,
        std::atomic<std::uint64_t>& counter,
        std::size_t                 workerIndex,
        std::atomic<bool>&          abortFlag);

    bool isAborted() const;
};

}   // namespace bcd
