/*
 * Makes to_string accept Boost dates and durations without including Boost.Date_Time, whose
 * classes are only declared here.
 */
#pragma once

#include "foundation/utility/tostring.h"

#include <string>

namespace boost { namespace gregorian { class date; } }
namespace boost { namespace posix_time { class time_duration; } }

namespace foundation {
namespace impl {

// Boost.Date_Time's default stream output: "2010-Jun-22", "17:45:31".

template <>
struct ToString<boost::gregorian::date, false>
{
    // A reference parameter needs no complete type; code that creates a date must include the
    // Boost header itself.
    static std::string to_string(const boost::gregorian::date& date);
};

template <>
struct ToString<boost::posix_time::time_duration, false>
{
    static std::string to_string(const boost::posix_time::time_duration& duration);
};

}   // namespace impl
}   // namespace foundation
