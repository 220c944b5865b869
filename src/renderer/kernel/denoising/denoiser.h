#pragma once

#include "bcd/deepimage.h"

#include <cstddef>

namespace foundation { class IAbortSwitch; }
namespace foundation { class Image; }

namespace renderer
{

// What the frame's denoising passes to the denoiser.
struct DenoiserOptions
{
    float           m_patch_distance_threshold = 1.0f;
    std::size_t     m_patch_radius = 1;
    std::size_t     m_search_radius = 6;
    float           m_min_eigenvalue = 1.0e-8f;
    bool            m_random_pixel_order = true;
    bool            m_prefilter_spikes = true;
    float           m_spike_threshold = 2.0f;
    float           m_skip_probability = 1.0f;
    std::size_t     m_scale_count = 3;          // below 2: the single-scale denoiser
    std::size_t     m_thread_count = 0;
    bool            m_mark_invalid_pixels = false;
};

// Denoise a premultiplied RGBA image with the denoiser AOV's statistics; true when the image
// was denoised, false (image unchanged) when the denoiser refused its inputs or was aborted.
// The beauty's spike prefiltering also changes the statistics, in place.
bool denoise_beauty_image(
    foundation::Image&              image,
    bcd::DeepImage<float>&          num_samples_image,
    bcd::DeepImage<float>&          histograms_image,
    bcd::DeepImage<float>&          covariances_image,
    const DenoiserOptions&          options,
    const foundation::IAbortSwitch* abort_switch);

bool denoise_aov_image(
    foundation::Image&              image,
    const bcd::DeepImage<float>&    num_samples_image,
    const bcd::DeepImage<float>&    histograms_image,
    const bcd::DeepImage<float>&    covariances_image,
    const DenoiserOptions&          options,
    const foundation::IAbortSwitch* abort_switch);

}   // namespace renderer
