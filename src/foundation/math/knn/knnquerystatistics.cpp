/*
 * Zeroes the query count and turns the four public counters into a newly built Statistics object,
 * one labelled entry per counter, in a fixed order.
 */
#include "foundation/math/knn/knnquerystatistics.h"

#include "foundation/utility/statistics.h"

namespace foundation {
namespace knn {

QueryStatistics::QueryStatistics()
  : m_query_count(0)
{
}

Statistics QueryStatistics::get_statistics() const
{
    Statistics stats;
    stats.insert<std::uint64_t>("queries", m_query_count);
    stats.insert("fetched nodes", m_fetched_nodes);
    stats.insert("visited leaves", m_visited_leaves);
    stats.insert("tested points", m_tested_points);
    return stats;
}

}   // namespace knn
}   // namespace foundation
