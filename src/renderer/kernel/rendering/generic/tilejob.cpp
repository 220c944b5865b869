/*
 * Uses the worker's index to pick the renderer and, if there is one, the callback for a single
 * tile, then brackets the rendering with the callback's two events. The job keeps references to
 * the vectors, the frame and the abort switch, so these must outlive it; the tile position, pass
 * hash and spectrum mode are copies. It doesn't test the abort switch itself, so a renderer that
 * returns early still gets its end event.
 */
#include "renderer/kernel/rendering/generic/tilejob.h"

#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/image.h"

#include <cassert>
#include <exception>

namespace renderer
{

TileJob::TileJob(
    const TileRendererVector&           tile_renderers,
    const TileCallbackVector&           tile_callbacks,
    const Frame&                        frame,
    const std::size_t                   tile_x,
    const std::size_t                   tile_y,
    const std::uint32_t                 pass_hash,
    const DynamicSpectrumMode::Mode     spectrum_mode,
    foundation::IAbortSwitch&           abort_switch)
  : m_tile_renderers(tile_renderers)
  , m_tile_callbacks(tile_callbacks)
  , m_frame(frame)
  , m_tile_x(tile_x)
  , m_tile_y(tile_y)
  , m_pass_hash(pass_hash)
  , m_spectrum_mode(spectrum_mode)
  , m_abort_switch(abort_switch)
{
}

void TileJob::execute(const std::size_t thread_index)
{
    assert(thread_index < m_tile_renderers.size());

    // Set before the renderer runs, because the mode travels with the job.
    DynamicSpectrum31f::set_mode(m_spectrum_mode);

    // The tile exists, zeroed, before anyone looks at it.
    m_frame.image().tile(m_tile_x, m_tile_y);

    // Sizes that differ mean no events at all: with 8 renderers and an empty callback vector the
    // pointer is null, and the vector is never indexed.
    ITileCallback* tile_callback =
        m_tile_callbacks.size() == m_tile_renderers.size()
            ? m_tile_callbacks[thread_index]
            : nullptr;

    if (tile_callback != nullptr)
        tile_callback->on_tile_begin(&m_frame, m_tile_x, m_tile_y);

    try
    {
        m_tile_renderers[thread_index]->render_tile(
            m_frame,
            m_tile_x,
            m_tile_y,
            m_pass_hash,
            m_abort_switch);
    }
    catch (const std::exception&)
    {
        if (tile_callback != nullptr)
            tile_callback->on_tile_end(&m_frame, m_tile_x, m_tile_y);

        // A bare throw passes on the original exception with its dynamic type intact.
        throw;
    }

    if (tile_callback != nullptr)
        tile_callback->on_tile_end(&m_frame, m_tile_x, m_tile_y);
}

}   // namespace renderer
