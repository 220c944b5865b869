/*
 * Turns a pixel and a sample count into shaded samples in a tile framebuffer.
 * render_pixel_samples() drives the rest: it opens the pixel, seeds one sampling context for it,
 * then places, renders and checks each sample before closing the pixel. The invalid sample count
 * ties these steps together: the begin event clears it, signal_invalid_sample() raises it and the
 * end event reads it to decide on a warning. The counters, the radical inverse cache and the
 * dimension statistics are plain members used without a lock, so one renderer must not serve two
 * threads at once.
 */
#include "renderer/kernel/rendering/pixelrendererbase.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/hash.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

namespace renderer
{

namespace
{
    // The limit applies to each renderer object, so several renderers can each report this many
    // pixels.
    const std::size_t MaxReportedInvalidPixels = 5;

    // Samples between two polls of the abort switch: a pixel of many samples stops
    // soon after an abort, and the poll costs nothing next to the samples.
    const std::size_t AbortPollPeriod = 16;
}

// The factory is used only here, to create the sample renderer for this thread index; the pointer
// to the factory is not kept.
PixelRendererBase::PixelRendererBase(
    ISampleRendererFactory*     sample_renderer_factory,
    const ParamArray&           params,
    const std::size_t           thread_index)
  : m_force_antialiasing(params.get_optional<bool>("force_antialiasing", false))
  , m_sample_renderer(sample_renderer_factory->create(thread_index))
  , m_sampling_mode(static_cast<SamplingContext::Mode>(get_sampling_context_mode(params)))
  , m_invalid_pixel_count(0)
  , m_invalid_sample_count(0)
{
}

PixelRendererBase::~PixelRendererBase() = default;

void PixelRendererBase::on_tile_begin(
    const Frame&                frame,
    const std::size_t           tile_x,
    const std::size_t           tile_y,
    foundation::Tile&           tile,
    TileStack&                  aov_tiles)
{
}

void PixelRendererBase::on_tile_end(
    const Frame&                frame,
    const std::size_t           tile_x,
    const std::size_t           tile_y,
    foundation::Tile&           tile,
    TileStack&                  aov_tiles)
{
}

void PixelRendererBase::on_pixel_begin(
    const Frame&                frame,
    const foundation::Vector2i& pi,
    const foundation::Vector2i& pt,
    const foundation::AABB2i&   tile_bbox,
    AOVAccumulatorContainer&    aov_accumulators)
{
    // Only the per-pixel count restarts; m_invalid_pixel_count runs on, as it limits the warnings.
    m_invalid_sample_count = 0;
    aov_accumulators.on_pixel_begin(pi);
}

void PixelRendererBase::on_pixel_end(
    const Frame&                frame,
    const foundation::Vector2i& pi,
    const foundation::Vector2i& pt,
    const foundation::AABB2i&   tile_bbox,
    AOVAccumulatorContainer&    aov_accumulators)
{
    // Forwarded before the early return below, so that the accumulators get their end event for
    // pixels without invalid samples too.
    aov_accumulators.on_pixel_end(pi);

    if (m_invalid_sample_count == 0)
        return;

    ++m_invalid_pixel_count;

    // The count already includes this pixel: values 1 to 5 log the details, 6 logs the closing
    // notice, and from 7 on neither branch is taken.
    if (m_invalid_pixel_count <= MaxReportedInvalidPixels)
    {
        const bool plural = m_invalid_sample_count > 1;

        LOG_WARNING(
            global_logger(),
            "%s sample%s at pixel (%d, %d) had nan, negative or infinite components and %s ignored.",
            foundation::pretty_uint(m_invalid_sample_count).c_str(),
            plural ? "s" : "",
            pi[0],
            pi[1],
            plural ? "were" : "was");
    }
    else if (m_invalid_pixel_count == MaxReportedInvalidPixels + 1)
        LOG_WARNING(global_logger(), "more invalid samples found, omitting warning messages for brevity.");
}

// Counts toward the current pixel, so it must be called between on_pixel_begin() and
// on_pixel_end(); a call made before the begin event is wiped by its reset.
void PixelRendererBase::signal_invalid_sample()
{
    ++m_invalid_sample_count;
}

void PixelRendererBase::render_pixel_samples(
    const Frame&                frame,
    const foundation::AABB2i&   tile_bbox,
    const std::uint32_t         pass_hash,
    const foundation::Vector2i& pi,
    const foundation::Vector2i& pt,
    const std::size_t           sample_count,
    const std::size_t           max_sample_count,
    AOVAccumulatorContainer&    aov_accumulators,
    ShadingResultFrameBuffer&   framebuffer,
    foundation::IAbortSwitch&   abort_switch)
{
    on_pixel_begin(frame, pi, pt, tile_bbox, aov_accumulators);

    const foundation::CanvasProperties& props = frame.image().properties();
    const foundation::FilterSamplingTable& filter_table = frame.get_filter_sampling_table();
    const std::size_t aov_count = frame.aov_images().size();
    // Decided by the maximum, not by this pixel's own count: with sample_count 1 and
    // max_sample_count 16 the sample is still spread by the filter.
    const bool centered = max_sample_count <= 1 && !m_force_antialiasing;

    // Unsigned 32-bit arithmetic throughout, as the seed is defined.
    const std::uint32_t instance =
        foundation::hash_uint32(
            pass_hash +
            static_cast<std::uint32_t>(pi[1]) * static_cast<std::uint32_t>(props.m_canvas_width) +
            static_cast<std::uint32_t>(pi[0]));

    // For pixel (3, 2) on a canvas 640 wide, 2 * 640 + 3 = 1283 is added to the pass hash before
    // hashing. Changing this sum or its 32-bit wrapping changes the noise pattern of every image.
    foundation::Xoroshiro128plus rng(pass_hash, instance);
    // Made once per pixel, outside the loop, so that successive next2() calls move on through the
    // pixel's sequence.
    SamplingContext sampling_context(rng, m_sampling_mode, 2, 0, instance, &m_radical_inverse_cache);

    // The framebuffer is addressed within the tile, while the seed and the sample position use
    // frame coordinates. pt must not be negative, as the cast would wrap it to a huge index.
    const foundation::Vector2u framebuffer_pixel(
        static_cast<std::size_t>(pt[0]),
        static_cast<std::size_t>(pt[1]));

    for (std::size_t i = 0; i < sample_count; ++i)
    {
        const foundation::Vector2f s =
            centered
                ? foundation::Vector2f(0.5f, 0.5f)
                : sampling_context.next2<float, 2>();

        // The table gives an offset from the pixel centre, in pixels. With offset 0, x = 3 on a
        // canvas 640 wide becomes 3.5 / 640, about 0.0055. Whatever the offset, the result is
        // credited to pixel pi.
        const foundation::Vector2d sample_position(
            (pi[0] + (static_cast<double>(filter_table.sample(s[0])) + 0.5)) * props.m_rcp_canvas_width,
            (pi[1] + (static_cast<double>(filter_table.sample(s[1])) + 0.5)) * props.m_rcp_canvas_height);

        // A fresh result for each sample, cleared for the frame's number of AOVs, so nothing
        // carries over from the previous sample.
        ShadingResult shading_result;
        shading_result.clear(aov_count);

        const PixelContext pixel_context(pi, sample_position);

        // The sample renderer works on its own copy, so the dimensions it uses do not advance the
        // context that places the pixel's next samples.
        SamplingContext child_context(sampling_context);
        m_sample_renderer->render_sample(
            child_context,
            pixel_context,
            sample_position,
            aov_accumulators,
            shading_result);

        // Read after the call, when the copy's counters show how far the sample went. Samples
        // found invalid below are counted here as well.
        m_sampling_dimensions.insert(child_context.m_base_dimension + child_context.m_dimension);

        // One nan added to the framebuffer would spoil the pixel's whole sum. A rejected sample is
        // not replaced, so the pixel ends up with fewer than sample_count samples.
        if (shading_result.is_valid())
            framebuffer.add(framebuffer_pixel, shading_result);
        else
            signal_invalid_sample();

        // Polls after samples 16, 32 and so on; a pixel of fewer than 16 samples runs to its end.
        // It breaks rather than returns so that on_pixel_end() still closes the pixel for the
        // accumulators.
        if ((i + 1) % AbortPollPeriod == 0 && abort_switch.is_aborted())
            break;
    }

    on_pixel_end(frame, pi, pt, tile_bbox, aov_accumulators);
}

foundation::StatisticsVector PixelRendererBase::get_statistics() const
{
    foundation::Statistics stats;
    stats.insert("max sampling dimension", m_sampling_dimensions);

    foundation::StatisticsVector result =
        foundation::StatisticsVector::make("generic sample generator statistics", stats);
    result.merge(m_sample_renderer->get_statistics());

    return result;
}

// default_value only fills in the description; when the parameter is absent, the constructor falls
// back to false whatever is passed here.
void PixelRendererBase::insert_force_antialiasing_metadata(foundation::Dictionary& metadata, const char* default_value)
{
    metadata.insert(
        "force_antialiasing",
        foundation::Dictionary()
            .insert("type", "bool")
            .insert("default", default_value)
            .insert("label", "Force Anti-Aliasing")
            .insert(
                "help",
                "When using 1 sample/pixel and Force Anti-Aliasing is disabled, samples are placed at the center of pixels"));
}

}   // namespace renderer
