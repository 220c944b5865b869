/*
 * Gathers per-pixel colour statistics of a render and writes them as two multichannel images.
 * create_image() sizes and zeroes three images, and the accumulators from create_accumulator()
 * hold references to them. Within a sample, write() composites the layers into one colour and
 * on_sample_end() adds it to the sums, the products and the histograms. The sample count sits in
 * the last histogram channel and divides the other two images, so the three must be filled and
 * cleared as one. write_images() first fills the empty pixels, then writes the histograms and the
 * covariances derived from the sums.
 */
#include "renderer/modeling/aov/denoiseraov.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "bcd/imageio.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Records each sample's colour, composited front to back over its layers, into the
    // shared images, only inside the tile being rendered.
    //

    class DenoiserAOVAccumulator
      : public AOVAccumulator
    {
      public:
        // The images are held by reference, so their owner must outlive the accumulator. The count
        // channel follows the three runs of bins: with 20 bins, the bins take channels 0 to 59 and
        // the count channel 60.
        DenoiserAOVAccumulator(
            const std::size_t       num_bins,
            const float             gamma,
            const float             max_hist_value,
            bcd::DeepImage<float>&  sum_image,
            bcd::DeepImage<float>&  covariance_image,
            bcd::DeepImage<float>&  histograms_image)
          : m_num_bins(num_bins)
          , m_gamma(gamma)
          , m_rcp_gamma(1.0f / gamma)
          , m_max_hist_value(max_hist_value)
          , m_sample_count_channel(3 * num_bins)
          , m_sum_image(sum_image)
          , m_covariance_image(covariance_image)
          , m_histograms_image(histograms_image)
        {
        }

        void on_tile_begin(
            const Frame&            frame,
            const std::size_t       tile_x,
            const std::size_t       tile_y,
            const std::size_t       max_spp) override
        {
            const CanvasProperties& props = frame.image().properties();
            const Tile& tile = frame.image().tile(tile_x, tile_y);
            // The origin uses the nominal tile size but the extent uses the tile's own, because an
            // edge tile can be smaller. With a nominal width of 64, tile 1 with a width of 36
            // spans x = 64 to 99, both ends included.
            m_tile_x0 = static_cast<int>(tile_x * props.m_tile_width);
            m_tile_y0 = static_cast<int>(tile_y * props.m_tile_height);
            m_tile_x1 = m_tile_x0 + static_cast<int>(tile.get_width()) - 1;
            m_tile_y1 = m_tile_y0 + static_cast<int>(tile.get_height()) - 1;
        }

        void on_sample_begin(const PixelContext& pixel_context) override
        {
            // A colour left over with alpha 1 would hide every layer of the next sample.
            m_color = Color4f(0.0f);
            m_layer_count = 0;
        }

        void write(
            const PixelContext&         pixel_context,
            const ShadingPoint&         shading_point,
            const ShadingComponents&    shading_components,
            const AOVComponents&        aov_components,
            ShadingResult&              shading_result) override
        {
            // An invalid layer is neither composited nor counted, so a sample with no valid layer
            // stays out of the statistics.
            if (!shading_result.is_main_valid())
                return;

            // The layer's colour is not premultiplied yet: premultiply it to composite it.
            Color4f main = shading_result.m_main;
            main.r *= main.a;
            main.g *= main.a;
            main.b *= main.a;
            // Each layer fills what the alpha of the layers before it left open, so the front
            // layer must come first. Red 1 at alpha 0.5 gives red 0.5; an opaque layer of red 0.2
            // behind it adds 0.5 * 0.2, for red 0.6 and alpha 1.
            m_color += (1.0f - m_color.a) * main;
            ++m_layer_count;
        }

        void on_sample_end(const PixelContext& pixel_context) override
        {
            const Vector2i& p = pixel_context.get_pixel_coords();
            // The layer count, not alpha, decides whether there is a sample: a valid layer of
            // alpha 0 is still recorded, as black. The tile test keeps this thread off pixels that
            // others may be updating, since nothing here locks.
            if (m_layer_count == 0 ||
                p.x < m_tile_x0 || p.x > m_tile_x1 ||
                p.y < m_tile_y0 || p.y > m_tile_y1)
                return;

            float rgb[3] = { m_color.r, m_color.g, m_color.b };
            // Undoes the premultiplication: a lone layer of red 0.8 at alpha 0.5 was composited as
            // 0.4 and is recorded as 0.8.
            if (m_color.a != 0.0f)
            {
                for (float& value : rgb)
                    value /= m_color.a;
            }

            float* histogram = m_histograms_image.pixel(p.y, p.x);
            histogram[m_sample_count_channel] += 1.0f;

            float* sum = m_sum_image.pixel(p.y, p.x);
            for (int c = 0; c < 3; ++c)
                sum[c] += rgb[c];

            // The order is RR, GG, BB, GB, RB, RG, which compute_covariances_image() relies on.
            // Sums and products take the colour as it is, without the clamping and gamma that the
            // histogram applies below.
            float* products = m_covariance_image.pixel(p.y, p.x);
            products[0] += rgb[0] * rgb[0];
            products[1] += rgb[1] * rgb[1];
            products[2] += rgb[2] * rgb[2];
            products[3] += rgb[1] * rgb[2];
            products[4] += rgb[0] * rgb[2];
            products[5] += rgb[0] * rgb[1];

            // Bins 0 to B - 2 cover [0, 1] with linear splatting, bin B - 1 the excess up to 2.
            const std::size_t b = m_num_bins;
            for (std::size_t k = 0; k < 3; ++k)
            {
                // A negative value would make pow() return NaN and could not be converted to an
                // unsigned bin index.
                float v = std::max(rgb[k], 0.0f);
                if (m_gamma > 1.0f)
                    v = std::pow(v, m_rcp_gamma);
                // The scale comes after the gamma, so the maximum is a gamma-encoded value: with a
                // maximum of 2.5 and a gamma of 2.2, v reaches 1 at a linear value of about 7.5. A
                // maximum of 0 or less turns scaling off.
                if (m_max_hist_value > 0.0f)
                    v /= m_max_hist_value;
                // At 2 the whole weight lands in the last bin; beyond it, the weight given to bin
                // B - 2 would turn negative.
                v = std::min(v, 2.0f);

                float* bins = histogram + k * b;
                // Each channel of a sample adds a total weight of 1, split over two neighbouring
                // bins. With 20 bins, 0.53 gives f = 9.54 and adds 0.46 to bin 9 and 0.54 to bin
                // 10, while 1.25 adds 0.75 to bin 18 and 0.25 to bin 19.
                const float f = v * static_cast<float>(b - 2);
                const std::size_t i = static_cast<std::size_t>(f);
                if (i < b - 2)
                {
                    const float w = f - static_cast<float>(i);
                    bins[i] += 1.0f - w;
                    bins[i + 1] += w;
                }
                else
                {
                    bins[b - 2] += 2.0f - v;
                    bins[b - 1] += v - 1.0f;
                }
            }
        }

      private:
        Color4f                 m_color;
        std::size_t             m_layer_count = 0;
        const std::size_t       m_num_bins;
        const float             m_gamma;
        const float             m_rcp_gamma;
        const float             m_max_hist_value;
        const std::size_t       m_sample_count_channel;
        int                     m_tile_x0 = 0;
        int                     m_tile_y0 = 0;
        // The range from 0 to -1 is empty, so on_sample_end() rejects every sample until
        // on_tile_begin() has run.
        int                     m_tile_x1 = -1;
        int                     m_tile_y1 = -1;
        bcd::DeepImage<float>&  m_sum_image;
        bcd::DeepImage<float>&  m_covariance_image;
        bcd::DeepImage<float>&  m_histograms_image;
    };

    // DIR/STEM + suffix + EXT of a path.
    std::string side_file_path(const char* file_path, const char* suffix)
    {
        const boost::filesystem::path path(file_path);
        // "beauty.exr" with ".hist" becomes "beauty.hist.exr". Only the last extension is split
        // off, so "a.b.exr" becomes "a.b.hist.exr".
        return (path.parent_path() / (path.stem().string() + suffix + path.extension().string())).string();
    }
}


//
// DenoiserAOV class implementation.
//

struct DenoiserAOV::Impl
{
    std::size_t             m_num_bins;
    float                   m_max_hist_value;
    float                   m_gamma;
    bcd::DeepImage<float>   m_sum_image;
    bcd::DeepImage<float>   m_covariance_image;
    mutable bcd::DeepImage<float> m_histograms_image;
};

DenoiserAOV::DenoiserAOV(const float max_hist_value, const std::size_t num_bins)
  : AOV("denoiser", ParamArray())
  , impl(new Impl())
{
    // The histogram scales by num_bins - 2, which must be at least 1: two bins for [0, 1] and one
    // for the excess.
    assert(num_bins >= 3);
    impl->m_num_bins = num_bins;
    impl->m_max_hist_value = max_hist_value;
    impl->m_gamma = 2.2f;
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
DenoiserAOV::~DenoiserAOV() = default;

const char* DenoiserAOV::get_model() const
{
    return "denoiser_aov";
}

std::size_t DenoiserAOV::get_channel_count() const
{
    // Asks for no channels of its own in the image stack: the statistics live in the images of
    // Impl.
    return 0;
}

const char** DenoiserAOV::get_channel_names() const
{
    return nullptr;
}

bool DenoiserAOV::has_color_data() const
{
    return false;
}

void DenoiserAOV::clear_image()
{
    impl->m_sum_image.fill(0.0f);
    impl->m_covariance_image.fill(0.0f);
    impl->m_histograms_image.fill(0.0f);
}

void DenoiserAOV::create_image(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    ImageStack&         aov_images)
{
    const int w = static_cast<int>(canvas_width);
    const int h = static_cast<int>(canvas_height);
    impl->m_sum_image.resize(w, h, 3);
    impl->m_covariance_image.resize(w, h, 6);
    impl->m_histograms_image.resize(w, h, static_cast<int>(3 * impl->m_num_bins + 1));
    // The accumulators add to what the images hold, so they must start from zero.
    clear_image();
}

bool DenoiserAOV::write_images(
    const char*             file_path,
    const ImageAttributes&  image_attributes) const
{
    // Must come before the histograms are written, or a pixel without samples would go out with a
    // count of 0.
    fill_empty_samples();

    const auto write = [this](const bcd::DeepImage<float>& image, const std::string& path, Stopwatch<DefaultWallclockTimer>& stopwatch)
    {
        std::string error;
        if (!bcd::ImageIO::writeMultiChannelsEXR(image, path.c_str(), &error))
        {
            LOG_ERROR(
                global_logger(),
                "failed to write image file %s for aov \"%s\": %s.",
                path.c_str(),
                get_path().c_str(),
                error.c_str());
            return false;
        }

        stopwatch.measure();
        LOG_INFO(
            global_logger(),
            "wrote image file %s for aov \"%s\" in %s.",
            path.c_str(),
            get_path().c_str(),
            pretty_time(stopwatch.get_seconds(), 1).c_str());
        return true;
    };

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();
    const bool hist_ok = write(impl->m_histograms_image, side_file_path(file_path, ".hist"), stopwatch);

    bcd::DeepImage<float> covariances;
    compute_covariances_image(covariances);
    // Restarted after the covariances are computed, so the logged time covers the file write
    // alone.
    stopwatch.start();
    const bool cov_ok = write(covariances, side_file_path(file_path, ".cov"), stopwatch);

    // Both results are already in hand; calling the writer inside this expression would skip the
    // second file when the first fails.
    return hist_ok && cov_ok;
}

auto_release_ptr<AOVAccumulator> DenoiserAOV::create_accumulator() const
{
    // The settings are copied but the images are shared. Constness stops at the unique_ptr, so a
    // const method can hand out writable references.
    return auto_release_ptr<AOVAccumulator>(
        new DenoiserAOVAccumulator(
            impl->m_num_bins,
            impl->m_gamma,
            impl->m_max_hist_value,
            impl->m_sum_image,
            impl->m_covariance_image,
            impl->m_histograms_image));
}

const bcd::DeepImage<float>& DenoiserAOV::sum_image() const         { return impl->m_sum_image; }
bcd::DeepImage<float>& DenoiserAOV::sum_image()                     { return impl->m_sum_image; }
const bcd::DeepImage<float>& DenoiserAOV::covariance_image() const  { return impl->m_covariance_image; }
bcd::DeepImage<float>& DenoiserAOV::covariance_image()              { return impl->m_covariance_image; }
const bcd::DeepImage<float>& DenoiserAOV::histograms_image() const  { return impl->m_histograms_image; }
bcd::DeepImage<float>& DenoiserAOV::histograms_image()              { return impl->m_histograms_image; }

void DenoiserAOV::fill_empty_samples() const
{
    bcd::DeepImage<float>& histograms = impl->m_histograms_image;
    const std::size_t b = impl->m_num_bins;

    for (int y = 0; y < histograms.height(); ++y)
    {
        for (int x = 0; x < histograms.width(); ++x)
        {
            float* histogram = histograms.pixel(y, x);
            // The count grows in whole steps from 0, so the exact comparison holds, and a second
            // call finds 1 and changes nothing. The sums stay 0, so the pixel reads as one black
            // sample with zero covariance.
            if (histogram[3 * b] == 0.0f)
            {
                histogram[0] = 1.0f;
                histogram[b] = 1.0f;
                histogram[2 * b] = 1.0f;
                histogram[3 * b] = 1.0f;
            }
        }
    }
}

// Copies the count channel, which is 0 for an unsampled pixel, or 1 once fill_empty_samples() has
// run.
void DenoiserAOV::extract_num_samples_image(bcd::DeepImage<float>& num_samples_image) const
{
    const bcd::DeepImage<float>& histograms = impl->m_histograms_image;
    const int count_channel = static_cast<int>(3 * impl->m_num_bins);

    num_samples_image.resize(histograms.width(), histograms.height(), 1);
    for (int y = 0; y < histograms.height(); ++y)
    {
        for (int x = 0; x < histograms.width(); ++x)
            num_samples_image.set(y, x, 0, histograms.get(y, x, count_channel));
    }
}

void DenoiserAOV::compute_covariances_image(bcd::DeepImage<float>& covariances_image) const
{
    const bcd::DeepImage<float>& histograms = impl->m_histograms_image;
    const int count_channel = static_cast<int>(3 * impl->m_num_bins);
    const int w = histograms.width();
    const int h = histograms.height();

    covariances_image.resize(w, h, 6);
    covariances_image.fill(0.0f);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const float n = histograms.get(y, x, count_channel);
            if (n == 0.0f)
                continue;

            const float l = 1.0f / n;
            // This is n / (n - 1), which turns the mean squared deviation into the sample
            // covariance. Red values 1 and 3 have sum 4 and product sum 10, so the mean is 2 and
            // the result (5 - 4) * 2 = 2. A single sample would divide by zero here, so it takes
            // 1, and its covariance comes out as 0.
            const float m = n == 1.0f ? 1.0f : 1.0f / (1.0f - l);
            const float* sum = impl->m_sum_image.pixel(y, x);
            const float* products = impl->m_covariance_image.pixel(y, x);
            const float r = sum[0] * l;
            const float g = sum[1] * l;
            const float b = sum[2] * l;

            float* out = covariances_image.pixel(y, x);
            out[0] = (products[0] * l - r * r) * m;
            out[1] = (products[1] * l - g * g) * m;
            out[2] = (products[2] * l - b * b) * m;
            out[3] = (products[3] * l - g * b) * m;
            out[4] = (products[4] * l - b * r) * m;
            out[5] = (products[5] * l - r * g) * m;
        }
    }
}


//
// DenoiserAOVFactory class implementation.
//

auto_release_ptr<DenoiserAOV> DenoiserAOVFactory::create(const float max_hist_value, const std::size_t num_bins)
{
    return auto_release_ptr<DenoiserAOV>(new DenoiserAOV(max_hist_value, num_bins));
}

}   // namespace renderer
