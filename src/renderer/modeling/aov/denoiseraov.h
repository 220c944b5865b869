#pragma once

#include "renderer/modeling/aov/aov.h"

#include "bcd/deepimage.h"

#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <memory>

namespace foundation { class ImageAttributes; }

namespace renderer
{

//
// The per-pixel sample statistics of the denoiser: a histogram of every sample's colour
// per channel followed by the pixel's sample count, the sums of the sample colours and the
// sums of their products. Internal: the frame makes it when denoising is on; no registrar
// knows it. Every rendering thread records into the shared images through an accumulator of
// its own, each only inside its tile, so no two threads touch one pixel.
//

class DenoiserAOV
  : public AOV
{
  public:
    DenoiserAOV(float max_hist_value, std::size_t num_bins);

    const char* get_model() const override;

    std::size_t get_channel_count() const override;
    const char** get_channel_names() const override;
    bool has_color_data() const override;

    void clear_image() override;

    // Sizes the three images to the canvas and clears them; the stack is not used.
    void create_image(
        const std::size_t                   canvas_width,
        const std::size_t                   canvas_height,
        const std::size_t                   tile_width,
        const std::size_t                   tile_height,
        ImageStack&                         aov_images) override;

    // Writes STEM.hist.EXT (3 x bins + 1 channels) and STEM.cov.EXT (6 channels) beside the
    // path; both are attempted. Returns false, and logs why, when either failed.
    bool write_images(
        const char*                         file_path,
        const foundation::ImageAttributes&  image_attributes) const override;

    foundation::auto_release_ptr<AOVAccumulator> create_accumulator() const override;

    const bcd::DeepImage<float>& sum_image() const;
    bcd::DeepImage<float>& sum_image();
    const bcd::DeepImage<float>& covariance_image() const;     // sums of products
    bcd::DeepImage<float>& covariance_image();
    const bcd::DeepImage<float>& histograms_image() const;
    bcd::DeepImage<float>& histograms_image();

    // Gives every pixel without a sample one sample in the first bin of each channel.
    void fill_empty_samples() const;

    void extract_num_samples_image(bcd::DeepImage<float>& num_samples_image) const;

    // The per-pixel sample covariances (RR, GG, BB, GB, RB, RG); 0 where no sample was taken.
    void compute_covariances_image(bcd::DeepImage<float>& covariances_image) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    ~DenoiserAOV() override;
};

class DenoiserAOVFactory
{
  public:
    static foundation::auto_release_ptr<DenoiserAOV> create(float max_hist_value, std::size_t num_bins);
};

}   // namespace renderer
