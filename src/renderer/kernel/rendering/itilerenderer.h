#pragma once

#include "foundation/core/concepts/iunknown.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class StatisticsVector; }
namespace renderer { class Frame; }

namespace renderer
{

//
// Renders one tile of a frame. Each rendering thread has its own tile renderer, used
// by that thread only.
//

class ITileRenderer
  : public foundation::IUnknown
{
  public:
    virtual void print_settings() const = 0;

    // The pass hash seeds the samples of every pixel of the pass.
    virtual void render_tile(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::uint32_t         pass_hash,
        foundation::IAbortSwitch&   abort_switch) = 0;

    virtual foundation::StatisticsVector get_statistics() const = 0;
};


// Makes the tile renderer of one rendering thread; outlives every renderer it made.
class ITileRendererFactory
  : public foundation::IUnknown
{
  public:
    // A new tile renderer, owned by the caller.
    virtual ITileRenderer* create(const std::size_t thread_index) = 0;
};

}   // namespace renderer
