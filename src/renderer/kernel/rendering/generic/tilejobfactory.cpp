/*
 * Turns a tile order into a list of jobs in two steps: generate_tile_ordering yields tile indices,
 * and create splits each into a column and a row for a new TileJob. Only the random order draws
 * from the generator, so passes in other orders leave its state as it was.
 */
#include "renderer/kernel/rendering/generic/tilejobfactory.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/ordering.h"

#include <utility>

namespace renderer
{

TileJobFactory::TileJobFactory()
  : m_rng(5489)
{
}

// The jobs refer to the two vectors rather than copying them, so the caller must keep both alive
// until the last job has run.
void TileJobFactory::create(
    const Frame&                            frame,
    const TileOrdering                      tile_ordering,
    const TileJob::TileRendererVector&      tile_renderers,
    const TileJob::TileCallbackVector&      tile_callbacks,
    const std::uint32_t                     pass_hash,
    const DynamicSpectrumMode::Mode         spectrum_mode,
    TileJobVector&                          tile_jobs,
    foundation::IAbortSwitch&               abort_switch)
{
    const foundation::CanvasProperties& props = frame.image().properties();

    std::vector<std::size_t> ordering;
    ordering.reserve(props.m_tile_count);
    generate_tile_ordering(props, tile_ordering, ordering);

    // Counts the jobs already in the vector too, since new ones are added behind them.
    tile_jobs.reserve(tile_jobs.size() + ordering.size());

    for (const std::size_t index : ordering)
    {
        // With 5 tiles across, index 13 is column 13 % 5 = 3 and row 13 / 5 = 2.
        tile_jobs.push_back(
            new TileJob(
                tile_renderers,
                tile_callbacks,
                frame,
                index % props.m_tile_count_x,
                index / props.m_tile_count_x,
                pass_hash,
                spectrum_mode,
                abort_switch));
    }
}

void TileJobFactory::generate_tile_ordering(
    const foundation::CanvasProperties&     props,
    const TileOrdering                      tile_ordering,
    std::vector<std::size_t>&               ordering)
{
    switch (tile_ordering)
    {
      case TileOrderingLinear:
        foundation::linear_ordering(ordering, props.m_tile_count);
        break;

      case TileOrderingSpiral:
        foundation::spiral_ordering(ordering, props.m_tile_count_x, props.m_tile_count_y);
        break;

      case TileOrderingHilbert:
        foundation::hilbert_ordering(ordering, props.m_tile_count_x, props.m_tile_count_y);
        break;

      case TileOrderingRandom:
        {
            const std::size_t n = props.m_tile_count;
            foundation::linear_ordering(ordering, n);

            // Nothing to shuffle, and with n = 0 the unsigned n - 1 below would wrap to a huge
            // loop bound.
            if (n < 2)
                break;

            // Each swap partner j is drawn uniformly from i to n - 1.
            for (std::size_t i = 0; i < n - 1; ++i)
            {
                // Dividing by 2^32 puts u in [0, 1), with 1 itself out of reach, which keeps j
                // below n.
                const double u = m_rng.rand_uint32() * (1.0 / 4294967296.0);
                // Interpolates between i and n, then truncates: with n = 4, i = 1 and u = 0.5, 2.0
                // + 0.5 = 2.5 gives j = 2. A result of j = i leaves the entry in place.
                const std::size_t j = static_cast<std::size_t>(u * n + (1.0 - u) * i);
                std::swap(ordering[i], ordering[j]);
            }
        }
        break;
    }
}

}   // namespace renderer
