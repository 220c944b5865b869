#pragma once

// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/idenoiser.h"

// Standard headers.
#include <vector>

namespace bcd
{

//
// Runs the single-scale denoiser on a pyramid of half-resolution inputs, coarsest first, and
// replaces the low frequencies of each finer result by those of the coarser one, which removes
// low-frequency noise that small patches cannot see. The caller's output image must already
// have the colour image's size and depth 3.
//

class MultiscaleDenoiser
  : public IDenoiser
{
  public:
    explicit MultiscaleDenoiser(int scaleCount);

    bool denoise() override;

    // Also lowers the number of scales to what the image's size allows.
    void setInputs(const DenoiserInputs& inputs) override;

    int getScaleCount() const { return m_scaleCount; }

    static std::vector<DeepImage<float>> generateDownscaledAverageImages(const DeepImage<float>& image, int count);
    static std::vector<DeepImage<float>> generateDownscaledSumImages(const DeepImage<float>& image, int count);
    static std::vector<DeepImage<float>> generateDownscaledSampleCovarianceSumImages(
        const DeepImage<float>&                 covarianceImage,
        const DeepImage<float>&                 sampleCountImage,
        const std::vector<DeepImage<float>>&    downscaledSampleCountImages,
        int                                     count);
    static std::vector<DeepImage<float>> generateDownscaledEmptyImages(const DeepImage<float>& image, int count);

    static DeepImage<float> downscaleAverage(const DeepImage<float>& image);
    static DeepImage<float> downscaleSum(const DeepImage<float>& image);
    static DeepImage<float> downscaleSampleCovarianceSum(
        const DeepImage<float>& covarianceImage,
        const DeepImage<float>& sampleCountImage);
    static void downscale(DeepImage<float>& out, const DeepImage<float>& in);
    static void interpolate(DeepImage<float>& out, const DeepImage<float>& in);
    static void lowPass(DeepImage<float>& out, DeepImage<float>& buffer, const DeepImage<float>& in);
    static void mergeOutputs(
        DeepImage<float>&       out,
        DeepImage<float>&       lowPassBuffer,
        DeepImage<float>&       halfSizeBuffer,
        const DeepImage<float>& coarseOutput,
        const DeepImage<float>& fineOutput);

  private:
    int m_scaleCount;
};

}   // namespace bcd
