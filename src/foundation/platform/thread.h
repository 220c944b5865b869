#pragma once

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class Logger; }

namespace foundation
{

// Names the calling thread; names longer than 15 characters are cut.
void set_current_thread_name(const char* name);

// Blocks the calling thread for the given number of milliseconds.
void sleep(const std::uint32_t ms);

// Blocks for at most the given number of milliseconds, returning early once the switch
// is aborted. The switch is polled before the first millisecond and then once per millisecond.
void sleep(const std::uint32_t ms, IAbortSwitch& abort_switch);

// Gives up the rest of the calling thread's time slice.
void yield();

enum class ProcessPriority
{
    Lowest,
    Low,
    Normal,
    High,
    Highest
};

// Scope objects that stand for a priority change of the process or of the calling thread.
// They have no effect on this platform. The logger may be null.
class ProcessPriorityContext
{
  public:
    ProcessPriorityContext(const ProcessPriority priority, Logger* logger) {}
};

class ThreadPriorityContext
{
  public:
    ThreadPriorityContext(const ProcessPriority priority, Logger* logger) {}
};

// Held by the benchmark framework around the execution of a benchmark suite.
class BenchmarkingThreadContext
{
  public:
    explicit BenchmarkingThreadContext(Logger* logger = nullptr) {}
};

}   // namespace foundation
