#pragma once

#include "renderer/kernel/rendering/generic/tilejob.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/rng/simdmersennetwister.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace foundation { class CanvasProperties; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class Frame; }

namespace renderer
{

//
// Makes the tile jobs of one pass, one per tile of the frame's image, in the chosen
// order. The random order draws from the factory's own generator, seeded with 5489
// at construction, so that the passes of one factory get successive shuffles and
// every new factory repeats the same sequence. Used by one thread.
//

class TileJobFactory
{
  public:
    enum TileOrdering
    {
        TileOrderingLinear  = 0,
        TileOrderingSpiral  = 1,
        TileOrderingHilbert = 2,
        TileOrderingRandom  = 3
    };

    typedef std::vector<TileJob*> TileJobVector;

    TileJobFactory();

    // Appends the new jobs, which the caller takes.
    void create(
        const Frame&                            frame,
        const TileOrdering                      tile_ordering,
        const TileJob::TileRendererVector&      tile_renderers,
        const TileJob::TileCallbackVector&      tile_callbacks,
        const std::uint32_t                     pass_hash,
        const DynamicSpectrumMode::Mode         spectrum_mode,
        TileJobVector&                          tile_jobs,
        foundation::IAbortSwitch&               abort_switch);

    // Tile indices x + y * tile count x, appended in rendering order.
    void generate_tile_ordering(
        const foundation::CanvasProperties&     props,
        const TileOrdering                      tile_ordering,
        std::vector<std::size_t>&               ordering);

  private:
    foundation::SimdMersenneTwister m_rng;
};

}   // namespace renderer
