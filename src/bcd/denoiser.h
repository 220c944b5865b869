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
// The single-scale denoiser. The pixel set is cut into strips of 2(s + r) rows (s the search
// window radius, r the patch radius): a patch centre marks centres at most s rows away and adds
// estimates at most s + r rows away, so strips two apart never touch the same pixel. Workers
// take the even strips, then the odd ones, then the short last one, each strip in its own fixed
// order; the image is therefore the same at any thread count and in every run. Invalid output
// values are then repaired from the input colours or marked. The buffers are kept and reused by
// the next run.
//

class Denoiser
  : public IDenoiser
{
  public:
    bool denoise() override;

    void computePixelCovFromSampleCov();

    // Number of pixel set positions in one strip.
    int stripSize() const;

    void reorderPixelSet(std::vector<PixelPosition>& pixelSet) const;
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
        std::size_t                 parity,
        const std::vector<PixelPosition>& pixelSet,
        std::atomic<std::uint64_t>& counter,
        std::atomic<bool>&          abortFlag);

    void doDenoise(
        std::size_t                 parity,
        std::atomic<std::size_t>&   nextStrip,
        const std::vector<PixelPosition>& pixelSet,
        std::atomic<std::uint64_t>& counter,
        std::size_t                 workerIndex,
        std::atomic<bool>&          abortFlag);

    bool isAborted() const;
};

}   // namespace bcd
