#pragma once

#include "foundation/math/population.h"

#include <cstdint>
#include <initializer_list>

namespace foundation { class Logger; }

namespace foundation
{

// A population of a traversal record and the label of its line.
struct LabelledPopulation
{
    const char*                         m_label;
    const Population<std::uint64_t>&    m_population;
};

// Writes one debug message: the traversal count, then one line per population with
// its average, minimum, maximum and deviation, each line behind its label.
void print_traversal_statistics(
    Logger&                                         logger,
    const std::uint64_t                             traversal_count,
    std::initializer_list<LabelledPopulation>       populations);

}   // namespace foundation
