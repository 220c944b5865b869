/*
 * Runs the bcd denoiser on an image in place. Both entry points go through one template, which
 * copies the unpremultiplied colours to a float buffer, optionally filters spikes out of them,
 * denoises into a second buffer and writes that back only on success. They differ in the spike
 * filter they hand to the template: the beauty's works on the statistics images as well, the AOV's
 * on the colours alone.
 */
#include "renderer/kernel/denoising/denoiser.h"

#include "renderer/global/globallogger.h"

#include "bcd/denoiser.h"
#include "bcd/idenoiser.h"
#include "bcd/multiscaledenoiser.h"
#include "bcd/spikeremovalfilter.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"

#include <memory>

using namespace foundation;

namespace renderer
{

namespace
{
    // Routes the denoiser's messages to the library's log and its abort polls to the switch.
    class DenoiserCallbacks
      : public bcd::ICallbacks
    {
      public:
        explicit DenoiserCallbacks(const IAbortSwitch* abort_switch)
          : m_abort_switch(abort_switch)
        {
        }

        // Progress reports are dropped.
        void progress(const float) const override
        {
        }

        bool isAborted() const override
        {
            // Without a switch the answer is always false, so the denoiser is never told to stop.
            return m_abort_switch != nullptr && m_abort_switch->is_aborted();
        }

        void logInfo(const char* message) const override
        {
            // The message is passed as an argument, not as the format, so a percent sign in it is
            // printed as it stands.
            LOG_INFO(global_logger(), "%s", message);
        }

        void logWarning(const char* message) const override
        {
            LOG_WARNING(global_logger(), "%s", message);
        }

        void logError(const char* message) const override
        {
            LOG_ERROR(global_logger(), "%s", message);
        }

        void logDebug(const char* message) const override
        {
            LOG_DEBUG(global_logger(), "%s", message);
        }

      private:
        // Borrowed and possibly null; a switch given here has to outlive this object.
        const IAbortSwitch* m_abort_switch;
    };

    // Unpremultiplied RGB of a premultiplied RGBA image.
    void image_to_deepimage(const Image& image, bcd::DeepImage<float>& color_image)
    {
        const CanvasProperties& props = image.properties();
        // Three channels only: alpha is not denoised, and deepimage_to_image() takes it from the
        // image again.
        color_image.resize(static_cast<int>(props.m_canvas_width), static_cast<int>(props.m_canvas_height), 3);

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color4f color;
                image.get_pixel(x, y, color);

                // A NaN alpha counts as not 0.
                if (!(color.a == 0.0f))
                {
                    // A premultiplied (0.2, 0.1, 0) with alpha 0.5 becomes (0.4, 0.2, 0). Pixels
                    // with alpha 0 keep their RGB as stored, as there is nothing to divide by.
                    const float rcp_alpha = 1.0f / color.a;
                    color.r *= rcp_alpha;
                    color.g *= rcp_alpha;
                    color.b *= rcp_alpha;
                }

                // The deep image is addressed by row, then column, the reverse of get_pixel().
                float* pixel = color_image.pixel(static_cast<int>(y), static_cast<int>(x));
                pixel[0] = color.r;
                pixel[1] = color.g;
                pixel[2] = color.b;
            }
        }
    }

    // Premultiplies the RGB back by each pixel's alpha, which is kept.
    void deepimage_to_image(const bcd::DeepImage<float>& color_image, Image& image)
    {
        const CanvasProperties& props = image.properties();

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color4f color;
                // Read for its alpha, the RGB being replaced below, so the image must still hold
                // its input pixels at this point. Where alpha is 0, any finite denoised colour
                // comes out black.
                image.get_pixel(x, y, color);

                const float* pixel = color_image.pixel(static_cast<int>(y), static_cast<int>(x));
                color.r = pixel[0] * color.a;
                color.g = pixel[1] * color.a;
                color.b = pixel[2] * color.a;

                // The quotients select the tile and the remainders the pixel in it: with 32x32
                // tiles, pixel (70, 10) is pixel (6, 10) of tile (2, 0).
                image
                    .tile(x / props.m_tile_width, y / props.m_tile_height)
                    .set_pixel(x % props.m_tile_width, y % props.m_tile_height, color);
            }
        }
    }

    bool do_denoise_image(
        const bcd::DeepImage<float>&    color_image,
        const bcd::DeepImage<float>&    num_samples_image,
        const bcd::DeepImage<float>&    histograms_image,
        const bcd::DeepImage<float>&    covariances_image,
        const DenoiserOptions&          options,
        const IAbortSwitch*             abort_switch,
        bcd::DeepImage<float>&          output_image)
    {
        std::unique_ptr<bcd::IDenoiser> denoiser;
        // Scale counts of 0 and 1 both end up here; from 2 upwards the count is handed to the
        // multiscale denoiser.
        if (options.m_scale_count < 2)
            denoiser.reset(new bcd::Denoiser());
        else denoiser.reset(new bcd::MultiscaleDenoiser(static_cast<int>(options.m_scale_count)));

        // The denoiser receives the address of this local, which therefore has to live until
        // denoise() returns.
        const DenoiserCallbacks callbacks(abort_switch);
        denoiser->setCallbacks(&callbacks);

        bcd::DenoiserInputs inputs;
        // The inputs hold pointers, not copies, so the caller's four images must stay alive during
        // the denoising.
        inputs.m_colorImage = &color_image;
        inputs.m_sampleCountImage = &num_samples_image;
        inputs.m_histogramImage = &histograms_image;
        inputs.m_covarianceImage = &covariances_image;
        denoiser->setInputs(inputs);

        denoiser->setOutputImage(output_image);

        bcd::DenoiserSettings settings;
        settings.m_patchDistanceThreshold = options.m_patch_distance_threshold;
        // The radii and the thread count are converted from size_t and have to fit in an int.
        settings.m_patchRadius = static_cast<int>(options.m_patch_radius);
        settings.m_searchWindowRadius = static_cast<int>(options.m_search_radius);
        settings.m_minEigenvalue = options.m_min_eigenvalue;
        settings.m_randomPixelOrder = options.m_random_pixel_order;
        settings.m_markedPixelSkipProbability = options.m_skip_probability;
        settings.m_threadCount = static_cast<int>(options.m_thread_count);
        settings.m_markInvalidPixels = options.m_mark_invalid_pixels;
        denoiser->setSettings(settings);

        // Comes after all the setters, since it checks what they installed; when the check fails,
        // denoise() is not run.
        return denoiser->inputsOutputsAreOk() && denoiser->denoise();
    }

    // The steps shared by both kinds of image. The prefilter_spikes callable edits the colour
    // buffer in place and is called only when the options ask for it.
    template <typename PrefilterSpikes>
    bool denoise_image(
        Image&                          image,
        const bcd::DeepImage<float>&    num_samples_image,
        const bcd::DeepImage<float>&    histograms_image,
        const bcd::DeepImage<float>&    covariances_image,
        const DenoiserOptions&          options,
        const IAbortSwitch*             abort_switch,
        const PrefilterSpikes&          prefilter_spikes)
    {
        bcd::DeepImage<float> color_image;
        image_to_deepimage(image, color_image);

        // Runs before the copy below and before the denoiser reads anything, so that both the
        // colours and any statistics the filter changes are seen in their filtered state.
        if (options.m_prefilter_spikes)
            prefilter_spikes(color_image);

        // Copying gives the output the dimensions of the input, while a buffer of its own leaves
        // the input colours intact for the denoiser to read.
        bcd::DeepImage<float> output_image(color_image);
        // The image has not been written to yet, so a failure leaves it as it was. Statistics
        // already changed by the beauty's prefilter are not restored.
        if (!do_denoise_image(
                color_image,
                num_samples_image,
                histograms_image,
                covariances_image,
                options,
                abort_switch,
                output_image))
            return false;

        deepimage_to_image(output_image, image);
        return true;
    }
}

bool denoise_beauty_image(
    Image&                          image,
    bcd::DeepImage<float>&          num_samples_image,
    bcd::DeepImage<float>&          histograms_image,
    bcd::DeepImage<float>&          covariances_image,
    const DenoiserOptions&          options,
    const IAbortSwitch*             abort_switch)
{
    return denoise_image(
        image, num_samples_image, histograms_image, covariances_image, options, abort_switch,
        [&](bcd::DeepImage<float>& color_image)
        {
            // The statistics are captured by reference and filtered along with the colours. With
            // prefiltering on, a later call given the same statistics works from the filtered
            // ones, so the order of calls matters.
            bcd::SpikeRemovalFilter::filter(
                color_image, num_samples_image, histograms_image, covariances_image, options.m_spike_threshold);
        });
}

bool denoise_aov_image(
    Image&                          image,
    const bcd::DeepImage<float>&    num_samples_image,
    const bcd::DeepImage<float>&    histograms_image,
    const bcd::DeepImage<float>&    covariances_image,
    const DenoiserOptions&          options,
    const IAbortSwitch*             abort_switch)
{
    return denoise_image(
        image, num_samples_image, histograms_image, covariances_image, options, abort_switch,
        [&](bcd::DeepImage<float>& color_image)
        {
            // Needs only the colours and the threshold, so the const statistics stay as they are
            // and can serve several AOV images in turn.
            bcd::SpikeRemovalFilter::filter(color_image, options.m_spike_threshold);
        });
}

}   // namespace renderer
