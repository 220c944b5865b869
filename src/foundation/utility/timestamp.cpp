/*
 * Formats the local time field by field: 22 June 2010, 17:45:31 gives 20100622.174531.000.
 */
#include "foundation/utility/timestamp.h"

#include <cstdio>
#include <ctime>

namespace foundation
{

std::string get_time_stamp_string()
{
    const std::time_t now = std::time(nullptr);

    std::tm local;
    // Fills the caller's structure rather than a static one shared between threads.
    localtime_r(&now, &local);

    char text[64];
    // tm_year counts from 1900 and tm_mon from 0: 110 and 5 print as 201006.
    std::snprintf(
        text,
        sizeof(text),
        "%04d%02d%02d.%02d%02d%02d.000",
        local.tm_year + 1900,
        local.tm_mon + 1,
        local.tm_mday,
        local.tm_hour,
        local.tm_min,
        local.tm_sec);

    return text;
}

}   // namespace foundation
