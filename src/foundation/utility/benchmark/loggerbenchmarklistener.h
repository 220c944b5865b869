#pragma once

namespace foundation { class IBenchmarkListener; }
namespace foundation { class Logger; }

namespace foundation
{

// A listener that prints benchmark results through a logger it does not own.
IBenchmarkListener* create_logger_benchmark_listener(Logger& logger);

}   // namespace foundation
