/*
 * Prints Boost dates and durations through their own stream operators. Keeping this in a separate
 * unit confines the heavy Boost headers to it.
 */
#include "foundation/utility/tostringdatetime.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <locale>
#include <sstream>

namespace foundation {
namespace impl {

namespace
{
    template <typename T>
    std::string stream_to_string(const T& value)
    {
        std::ostringstream stream;
        // The classic locale carries no Boost.Date_Time facet, so the library falls back on its
        // default format even if the global locale was given a custom one.
        stream.imbue(std::locale::classic());
        stream << value;
        return stream.str();
    }
}

std::string ToString<boost::gregorian::date, false>::to_string(const boost::gregorian::date& date)
{
    return stream_to_string(date);
}

std::string ToString<boost::posix_time::time_duration, false>::to_string(const boost::posix_time::time_duration& duration)
{
    return stream_to_string(duration);
}

}   // namespace impl
}   // namespace foundation
