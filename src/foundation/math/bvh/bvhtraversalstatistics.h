/*
 * Holds public accumulators, one plain count and five populations, that code outside the class
 * updates directly and get_statistics() gathers into a report.
 */
#pragma once

#include "foundation/math/population.h"

#include <cstdint>

namespace foundation { class Statistics; }

namespace foundation {
namespace bvh {

// Work done by BVH traversals.
class TraversalStatistics
{
  public:
    // A plain integer, so the constructor has to zero it.
    std::uint64_t               m_traversal_count;
    Population<std::uint64_t>   m_visited_nodes;
    Population<std::uint64_t>   m_visited_leaves;
    Population<std::uint64_t>   m_intersected_bboxes;
    Population<std::uint64_t>   m_discarded_nodes;
    Population<std::uint64_t>   m_intersected_items;

    TraversalStatistics();

    Statistics get_statistics() const;
};

}   // namespace bvh
}   // namespace foundation
