#pragma once

namespace foundation { class Logger; }

namespace renderer
{

// The library's process-wide logger, created on first use; thread-safe.
foundation::Logger& global_logger();

}   // namespace renderer
