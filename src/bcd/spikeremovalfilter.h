#pragma once

// bcd headers.
#include "bcd/deepimage.h"

// Standard headers.
#include <vector>

namespace bcd
{

//
// Removes isolated outliers: a pixel whose R, G or B differs from the mean of its 3x3
// neighbourhood by more than threshold standard deviations takes over every value of the
// neighbour most central in colour. Decisions read copies of the images, so replacements
// never influence later ones. Images narrower or lower than 3 pixels are left unchanged.
//

class SpikeRemovalFilter
{
  public:
    static void filter(DeepImage<float>& colorImage, float threshold);

    // Filters the four denoiser inputs alike, so that they stay consistent.
    static void filter(
        DeepImage<float>&   colorImage,
        DeepImage<float>&   sampleCountImage,
        DeepImage<float>&   histogramImage,
        DeepImage<float>&   covarianceImage,
        float               threshold);

    static void computeAverageAndStandardDeviation(float& average, float& standardDeviation, const std::vector<float>& values);

    // The index k that minimises the sum over m of |R_m - R_k| + |G_m - G_k| + |B_m - B_k|.
    static int compute3DMedianIndex(const std::vector<float>& r, const std::vector<float>& g, const std::vector<float>& b);

  private:
    static void filter(const std::vector<DeepImage<float>*>& images, float threshold);
};

}   // namespace bcd
