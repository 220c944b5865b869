#pragma once

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/iaovfactory.h"

#include <cstdint>

namespace renderer
{

//
// The unfiltered AOV models that show how the renderer spent its effort on each pixel:
// which pixels had invalid samples, how far the image is from the frame's reference
// image, how many samples each pixel took, how much processor time its thread spent on
// it, and how much it varied under adaptive sampling. During rendering the first
// channel receives a raw measurement, from the AOV's accumulator or from the renderer
// that measures it; after the last pass of a tiled render that was not aborted,
// post_process_image() paints the crop window in false colours. Each factory below
// makes AOVs of one model, named after it.
//

class DiagnosticAOVFactory
  : public IAOVFactory
{
  public:
    struct Model;

    void release() override;

    const char* get_model() const override;

    // "name" and "label".
    foundation::Dictionary get_model_metadata() const override;

    // Empty.
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<AOV> create(const ParamArray& params) const override;

  protected:
    explicit DiagnosticAOVFactory(const Model& model);

  private:
    const Model& m_model;
};

// "invalid_samples_aov": 1 for a pixel with invalid samples, 2 for one whose samples
// were all valid; then magenta, a dimmed grey of the beauty, and cyan for no sample.
class InvalidSamplesAOVFactory : public DiagnosticAOVFactory { public: InvalidSamplesAOVFactory(); };

// "pixel_error_aov": the distance of the beauty to the reference image.
class PixelErrorAOVFactory : public DiagnosticAOVFactory { public: PixelErrorAOVFactory(); };

// "pixel_sample_count_aov": the samples of each pixel, written by the adaptive tile
// renderer; creates PixelSampleCountAOVs.
class PixelSampleCountAOVFactory : public DiagnosticAOVFactory { public: PixelSampleCountAOVFactory(); };

// "pixel_time_aov": the processor time of the rendering thread spent on each pixel, in
// seconds, summed over passes.
class PixelTimeAOVFactory : public DiagnosticAOVFactory { public: PixelTimeAOVFactory(); };

// "pixel_variation_aov": the noise estimate of each pixel, written by the adaptive
// tile renderer.
class PixelVariationAOVFactory : public DiagnosticAOVFactory { public: PixelVariationAOVFactory(); };


//
// The pixel sample count AOV, whose false colours span a range of samples per pixel
// that the renderer of the frame sets; a maximum of 0 takes the largest count found.
//

class PixelSampleCountAOV
  : public UnfilteredAOV
{
  public:
    explicit PixelSampleCountAOV(const ParamArray& params);

    const char* get_model() const override;

    void set_normalization_range(const std::uint64_t min_spp, const std::uint64_t max_spp);

    void post_process_image(const Frame& frame) override;

    foundation::auto_release_ptr<AOVAccumulator> create_accumulator() const override;

  private:
    std::uint64_t m_min_spp;
    std::uint64_t m_max_spp;
};

// Sets the range of the frame's AOV named "pixel_sample_count", when it has one.
void set_pixel_sample_count_range(const Frame& frame, const std::uint64_t min_spp, const std::uint64_t max_spp);

}   // namespace renderer
