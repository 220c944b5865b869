/*
 * Groups public counters that no method here updates, so whoever runs the queries has to fill them
 * before get_statistics() turns them into labelled entries.
 */
#pragma once

#include "foundation/math/population.h"

#include <cstdint>

namespace foundation { class Statistics; }

namespace foundation {
namespace knn {

// Work done by k-nearest-neighbour queries.
class QueryStatistics
{
  public:
    std::uint64_t               m_query_count;
    Population<std::uint64_t>   m_fetched_nodes;
    Population<std::uint64_t>   m_visited_leaves;
    Population<std::uint64_t>   m_tested_points;

    QueryStatistics();

    Statistics get_statistics() const;
};

}   // namespace knn
}   // namespace foundation
