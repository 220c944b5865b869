/*
 * Starts the traversal count of the BSP statistics at zero and hands that count, with labelled
 * figures for interior nodes, leaves and tested items, to print_traversal_statistics.
 */
#include "foundation/math/bsp/bsptraversalstatistics.h"

#include "foundation/math/traversalstatisticsprinter.h"

namespace foundation {
namespace bsp {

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
            { "visited leaves", m_visited_leaves },
            { "tested items", m_tested_items }
        });
}

}   // namespace bsp
}   // namespace foundation
