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
// The single-scale denoiser. T workers each denoise a fixed range of the ordered pixel set
// into images of their own (no lock), summed once at the end; invalid output values are then
// repaired from the input colours or marked. The buffers are kept and reused by the next run.
//

class Denoiser
  : public IDenoiser
{
  public:
    bool denoise() override;

    void computePixelCovFromSampleCov();

    void reorderPixelSet(std::vector<PixelPosition>& pixelSet) const;
    static void reorderPixelSetShuffle(std::vector<PixelPosition>& pixelSet);
    static void reorderPixelSetJumpNextChunk(std::vector<PixelPosition>& pixelSet, int chunkSize);
    void reorderPixelSetJumpNextStrip(std::vector<PixelPosition>& pixelSet) const;

    void finalAggregation();
    void markNegativeInfNaNValues();
    void fixNegativeInfNaNValues();

  private:
    friend class DenoisingUnit;

    int                             m_width = 0;
    int                             m_height = 0;
    int                             m_pixelCount = 0;
    DeepImage<float>                m_pixelCovarianceImage;
    std::vector<DeepImage<float>>   m_summedColorImages;
    std::vector<DeepImage<int>>     m_estimateCountImages;
    BitImage                        m_denoisedCenterMarks;

    void doDenoise(
        std::size_t                 first,
        std::size_t                 last,
        const std::vector<PixelPosition>& pixelSet,
        std::atomic<int>&           counter,
        std::size_t                 workerIndex,
        std::atomic<bool>&          abortFlag);

    bool isAborted() const;
};

}   // namespace bcd
