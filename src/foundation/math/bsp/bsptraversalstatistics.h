#pragma once

#include "foundation/math/population.h"

#include <cstdint>

namespace foundation { class Logger; }

namespace foundation {
namespace bsp {

// Work done by BSP tree traversals.
class TraversalStatistics
{
  public:
    std::uint64_t               m_traversal_count;
    Population<std::uint64_t>   m_visited_interior;
    Population<std::uint64_t>   m_visited_leaves;
    Population<std::uint64_t>   m_tested_items;

    TraversalStatistics();

    // One debug message.
    void print(Logger& logger);
};

}   // namespace bsp
}   // namespace foundation
