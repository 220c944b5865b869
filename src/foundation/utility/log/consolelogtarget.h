#pragma once

#include <cstdio>

namespace foundation { class ILogTarget; }

namespace foundation
{

// A target writing to a stream the caller keeps open (the applications pass standard
// error), coloured by category when standard error is a terminal.
ILogTarget* create_console_log_target(std::FILE* file);

}   // namespace foundation
