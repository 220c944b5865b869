#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class StatisticsVector; }
namespace foundation { class Tile; }
namespace renderer { class AOVAccumulatorContainer; }
namespace renderer { class Frame; }
namespace renderer { class ShadingResultFrameBuffer; }
namespace renderer { class TileStack; }

namespace renderer
{

//
// Takes the samples of one pixel and adds them to the tile's framebuffer. Each
// rendering thread has its own pixel renderer, used by that thread only.
//

class IPixelRenderer
  : public foundation::IUnknown
{
  public:
    virtual void print_settings() const = 0;

    virtual void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        foundation::Tile&           tile,
        TileStack&                  aov_tiles) = 0;

    virtual void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        foundation::Tile&           tile,
        TileStack&                  aov_tiles) = 0;

    // pi is the pixel in the image, pt the same pixel in the tile; tile_bbox is the
    // part of the tile inside the crop window, in tile coordinates. An abort ends the
    // pixel after fewer samples, which the framebuffer weighs as it does any other.
    virtual void render_pixel(
        const Frame&                frame,
        foundation::Tile&           tile,
        TileStack&                  aov_tiles,
        const foundation::AABB2i&   tile_bbox,
        const std::uint32_t         pass_hash,
        const foundation::Vector2i& pi,
        const foundation::Vector2i& pt,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResultFrameBuffer&   framebuffer,
        foundation::IAbortSwitch&   abort_switch) = 0;

    virtual foundation::StatisticsVector get_statistics() const = 0;

    // The largest number of samples the renderer takes in one pixel.
    virtual std::size_t get_max_samples_per_pixel() const = 0;
};


// Makes the pixel renderer of one rendering thread; outlives every renderer it made.
class IPixelRendererFactory
  : public foundation::IUnknown
{
  public:
    // A new pixel renderer, owned by the caller.
    virtual IPixelRenderer* create(const std::size_t thread_index) = 0;
};

}   // namespace renderer
