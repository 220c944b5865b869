#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/job/ijob.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace foundation { class IAbortSwitch; }
namespace renderer { class Frame; }
namespace renderer { class ITileCallback; }
namespace renderer { class ITileRenderer; }

namespace renderer
{

//
// Renders one tile of the frame for one pass on the worker that runs it, with that
// worker's tile renderer, between the tile callback's on_tile_begin and on_tile_end.
// Owns nothing; the renderers and callbacks, indexed by worker, belong to the frame
// renderer. Tile events are raised only when there is one callback per renderer.
//

class TileJob
  : public foundation::IJob
{
  public:
    typedef std::vector<ITileRenderer*> TileRendererVector;
    typedef std::vector<ITileCallback*> TileCallbackVector;

    TileJob(
        const TileRendererVector&           tile_renderers,
        const TileCallbackVector&           tile_callbacks,
        const Frame&                        frame,
        const std::size_t                   tile_x,
        const std::size_t                   tile_y,
        const std::uint32_t                 pass_hash,
        const DynamicSpectrumMode::Mode     spectrum_mode,
        foundation::IAbortSwitch&           abort_switch);

    // A standard exception of the tile renderer still ends the tile's events, then
    // propagates to the worker, which reports it.
    void execute(const std::size_t thread_index) override;

  private:
    const TileRendererVector&           m_tile_renderers;
    const TileCallbackVector&           m_tile_callbacks;
    const Frame&                        m_frame;
    const std::size_t                   m_tile_x;
    const std::size_t                   m_tile_y;
    const std::uint32_t                 m_pass_hash;
    const DynamicSpectrumMode::Mode     m_spectrum_mode;
    foundation::IAbortSwitch&           m_abort_switch;
};

}   // namespace renderer
