#pragma once

#include <string>

namespace foundation
{

// A duration in seconds as text for messages: below one second in milliseconds
// ("500 ms", with precision - 3 decimals above precision 3), otherwise in weeks, days,
// hours, minutes and seconds ("2 hours 30 minutes 15.0 seconds"), every unit below the
// largest one reached written even when empty, the seconds with precision decimals. A
// unit's word takes an "s" only after a count above one, the seconds being counted by
// their whole part ("1 hour 0 minute 0.0 second", "1.5 second", "2.0 seconds").
// A fraction that rounds up to a whole second carries: 1.96 at precision 1 is
// "2.0 seconds".
std::string pretty_time(const double seconds, const long precision = 1);

}   // namespace foundation
