/*
 * Derives a default name for a new entity from the numbers that end the existing names.
 */
#include "renderer/modeling/scene/containers.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstdint>

using namespace foundation;

namespace renderer
{

std::string make_unique_name(const std::string& prefix, const std::vector<std::string>& names)
{
    // With the prefix "light" and the names "light2", "light7", "lightx" and "lamp9", this goes
    // from 0 to 2 to 7; "lightx" throws and is skipped, "lamp9" lacks the prefix, and the result
    // is "light8".
    std::int32_t max_suffix = 0;

    for (const std::string& name : names)
    {
        if (name.size() < prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;

        try
        {
            max_suffix = std::max(max_suffix, from_string<std::int32_t>(name.substr(prefix.size())));
        }
        catch (const ExceptionStringConversionError&)
        {
        }
    }

    // In 64 bits, so that even the largest 32-bit suffix gets a larger one.
    return prefix + to_string(static_cast<std::int64_t>(max_suffix) + 1);
}

}   // namespace renderer
