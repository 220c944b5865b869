#include "foundation/math/bsp/bsptraversalstatistics.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

namespace foundation {
namespace bsp {

TraversalStatistics::TraversalStatistics()
  : m_traversal_count(0)
{
}

void TraversalStatistics::print(Logger& logger)
{
    LOG_DEBUG(
        logger,
        "  traversals       %s\n"
        "  visited interior avg %.1f  min %s  max %s  dev %.1f\n"
        "  visited leaves   avg %.1f  min %s  max %s  dev %.1f\n"
        "  tested items     avg %.1f  min %s  max %s  dev %.1f",
        pretty_uint(m_traversal_count).c_str(),
        m_visited_interior.get_mean(),
        pretty_uint(m_visited_interior.get_min()).c_str(),
        pretty_uint(m_visited_interior.get_max()).c_str(),
        m_visited_interior.get_dev(),
        m_visited_leaves.get_mean(),
        pretty_uint(m_visited_leaves.get_min()).c_str(),
        pretty_uint(m_visited_leaves.get_max()).c_str(),
        m_visited_leaves.get_dev(),
        m_tested_items.get_mean(),
        pretty_uint(m_tested_items.get_min()).c_str(),
        pretty_uint(m_tested_items.get_max()).c_str(),
        m_tested_items.get_dev());
}

}   // namespace bsp
}   // namespace foundation
