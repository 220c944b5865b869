#pragma once

namespace foundation { class Logger; }

namespace renderer
{

// The library's process-wide logger, created on first use; it has no target until
// an application or a test attaches one.
foundation::Logger& global_logger();

}   // namespace renderer
