/*
 * Builds the whole report in one string, a line at a time through a fixed buffer, and logs it once
 * so that its lines stay in one message.
 */
#include "foundation/math/traversalstatisticsprinter.h"

#include "foundation/platform/snprintf.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <string>

namespace foundation
{

void print_traversal_statistics(
    Logger&                                         logger,
    const std::uint64_t                             traversal_count,
    std::initializer_list<LabelledPopulation>       populations)
{
    char line[256];

    portable_snprintf(line, sizeof(line), "  %-16s %s", "traversals", pretty_uint(traversal_count).c_str());
    std::string text = line;

    for (const LabelledPopulation& item : populations)
    {
        // The newline leads each entry, so the text ends without one. Labels longer than 16
        // characters push their columns right.
        portable_snprintf(
            line, sizeof(line), "\n  %-16s avg %.1f  min %s  max %s  dev %.1f",
            item.m_label,
            item.m_population.get_mean(),
            pretty_uint(item.m_population.get_min()).c_str(),
            pretty_uint(item.m_population.get_max()).c_str(),
            item.m_population.get_dev());
        text += line;
    }

    // Passed as an argument, not as the format, so a percent sign in a label stays literal.
    LOG_DEBUG(logger, "%s", text.c_str());
}

}   // namespace foundation
