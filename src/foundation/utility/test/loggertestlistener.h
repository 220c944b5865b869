#pragma once

namespace foundation { class ITestListener; }
namespace foundation { class Logger; }

namespace foundation
{

// A listener that prints test failures through a logger it does not own, and the
// cases that passed when verbose.
ITestListener* create_logger_test_listener(Logger& logger, const bool verbose = false);

}   // namespace foundation
