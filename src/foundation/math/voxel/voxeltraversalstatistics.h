#pragma once

#include "foundation/math/population.h"

#include <cstdint>

namespace foundation { class Logger; }

namespace foundation {
namespace voxel {

// Work done by voxel tree traversals.
class TraversalStatistics
{
  public:
    std::uint64_t               m_traversal_count;
    Population<std::uint64_t>   m_visited_interior;
    Population<std::uint64_t>   m_visited_leaves;

    TraversalStatistics();

    // One debug message.
    void print(Logger& logger);
};

}   // namespace voxel
}   // namespace foundation
