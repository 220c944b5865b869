#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/rendering/ipixelrenderer.h"

#include "foundation/math/aabb.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class Dictionary; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class ISampleRenderer; }
namespace renderer { class ISampleRendererFactory; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The base of the pixel renderers. It owns the thread's sample renderer, places and
// renders the samples of a pixel, forwards the pixel events to the thread's AOV
// accumulators, and counts the invalid samples of each pixel and reports them: the
// first five pixels in detail, then once that more follow, then nothing, over the
// renderer's whole life. It reads "sampling_mode" and "force_antialiasing" (off by
// default); derived renderers decide how many samples each pixel takes. The
// samples' sampling contexts share the renderer's radical inverse cache.
//

class PixelRendererBase
  : public IPixelRenderer
{
  public:
    PixelRendererBase(
        ISampleRendererFactory*     sample_renderer_factory,
        const ParamArray&           params,
        const std::size_t           thread_index);

    ~PixelRendererBase() override;

    void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        foundation::Tile&           tile,
        TileStack&                  aov_tiles) override;

    void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        foundation::Tile&           tile,
        TileStack&                  aov_tiles) override;

    // The sampling dimensions of the samples, then the sample renderer's statistics.
    foundation::StatisticsVector get_statistics() const override;

    // Adds the description of "force_antialiasing", for settings editors, with the
    // default the derived renderer shows.
    static void insert_force_antialiasing_metadata(foundation::Dictionary& metadata, const char* default_value);

  protected:
    const bool                                  m_force_antialiasing;
    foundation::auto_release_ptr<ISampleRenderer> m_sample_renderer;

    void on_pixel_begin(
        const Frame&                frame,
        const foundation::Vector2i& pi,
        const foundation::Vector2i& pt,
        const foundation::AABB2i&   tile_bbox,
        AOVAccumulatorContainer&    aov_accumulators);

    void on_pixel_end(
        const Frame&                frame,
        const foundation::Vector2i& pi,
        const foundation::Vector2i& pt,
        const foundation::AABB2i&   tile_bbox,
        AOVAccumulatorContainer&    aov_accumulators);

    void signal_invalid_sample();

    // Renders sample_count samples of pixel pi (pt in the tile) into the framebuffer,
    // between the pixel's begin and end events. The samples depend only on the pass
    // hash, the pixel, the canvas width and the sampling mode: the pixel's sampling
    // context is seeded from them, and each sample is placed through the frame's
    // filter sampling table, at the pixel centre when the renderer takes at most one
    // sample per pixel (max_sample_count) and anti-aliasing is not forced. Invalid
    // results are signalled, not added. The abort switch is polled every few samples:
    // an aborted pixel keeps the samples taken so far.
    void render_pixel_samples(
        const Frame&                frame,
        const foundation::AABB2i&   tile_bbox,
        const std::uint32_t         pass_hash,
        const foundation::Vector2i& pi,
        const foundation::Vector2i& pt,
        const std::size_t           sample_count,
        const std::size_t           max_sample_count,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResultFrameBuffer&   framebuffer,
        foundation::IAbortSwitch&   abort_switch);

  private:
    const SamplingContext::Mode                 m_sampling_mode;
    foundation::RadicalInverseCache             m_radical_inverse_cache;
    foundation::Population<std::uint64_t>       m_sampling_dimensions;
    std::size_t                                 m_invalid_pixel_count;
    std::size_t                                 m_invalid_sample_count;
};

}   // namespace renderer
