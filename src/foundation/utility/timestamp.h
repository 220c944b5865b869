#pragma once

#include <string>

namespace foundation
{

// The current local time as YYYYMMDD.hhmmss.mmm, every field zero-padded; the
// milliseconds are always 000. For file names such as autosaves and result files.
std::string get_time_stamp_string();

}   // namespace foundation
