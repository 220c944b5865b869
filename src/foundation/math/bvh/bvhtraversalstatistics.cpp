/*
 * Zeroes the traversal count at construction and, on request, builds a new Statistics object that
 * pairs the count and the five populations with the text labels shown in a report.
 */
#include "foundation/math/bvh/bvhtraversalstatistics.h"

#include "foundation/utility/statistics.h"

namespace foundation {
namespace bvh {

TraversalStatistics::TraversalStatistics()
  : m_traversal_count(0)
{
}

Statistics TraversalStatistics::get_statistics() const
{
    Statistics stats;
    stats.insert<std::uint64_t>("traversals", m_traversal_count);
    stats.insert("visited nodes", m_visited_nodes);
    stats.insert("visited leaves", m_visited_leaves);
    stats.insert("intersected bboxes", m_intersected_bboxes);
    stats.insert("discarded nodes", m_discarded_nodes);
    stats.insert("intersected items", m_intersected_items);
    return stats;
}

}   // namespace bvh
}   // namespace foundation
