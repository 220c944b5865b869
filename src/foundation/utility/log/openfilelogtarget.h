#pragma once

#include <cstdio>

namespace foundation { class ILogTarget; }

namespace foundation
{

// A target writing to a stream that the caller opened and keeps open: the console
// target without colours (both are made in streamlogtarget.cpp).
ILogTarget* create_open_file_log_target(std::FILE* file);

}   // namespace foundation
