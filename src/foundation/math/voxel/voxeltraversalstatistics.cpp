/*
 * Starts the traversal count at zero and passes it, with both visit populations under their
 * printed labels, to the printer in traversalstatisticsprinter.h.
 */
#include "foundation/math/voxel/voxeltraversalstatistics.h"

#include "foundation/math/traversalstatisticsprinter.h"

namespace foundation {
namespace voxel {

TraversalStatistics::TraversalStatistics()
  : m_traversal_count(0)
{
}

void TraversalStatistics::print(Logger& logger)
{
    print_traversal_statistics(
        logger,
        m_traversal_count,
        {
            { "visited interior", m_visited_interior },
            { "visited leaves", m_visited_leaves }
        });
}

}   // namespace voxel
}   // namespace foundation
