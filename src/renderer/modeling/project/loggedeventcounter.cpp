/*
 * Counts logged warnings and errors through a log target that is registered with the global logger
 * for as long as the counter lives. Logging threads reach write(), which bumps two atomics;
 * update() later raises the shared event counters to those totals. The destructor does not call
 * update(), so messages logged after the last call never reach the event counters.
 */
#include "renderer/modeling/project/loggedeventcounter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/eventcounters.h"

#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"

#include <atomic>
#include <cstddef>
#include <thread>

using namespace foundation;

namespace renderer
{

struct LoggedEventCounter::Impl
  : public ILogTarget
{
    EventCounters&              m_event_counters;
    const Scope                 m_scope;
    // Taken at construction, so the counter must be created on the thread whose messages it is to
    // count.
    const std::thread::id       m_thread;

    // Written by write() on any thread, read by update() on the constructing one.
    std::atomic<std::size_t>    m_warning_count{ 0 };
    std::atomic<std::size_t>    m_error_count{ 0 };

    Impl(EventCounters& event_counters, const Scope scope)
      : m_event_counters(event_counters)
      , m_scope(scope)
      , m_thread(std::this_thread::get_id())
    {
    }

    // Owned by LoggedEventCounter.
    void release() override
    {
    }

    void write(
        const LogMessage::Category  category,
        const char*                 file,
        const std::size_t           line,
        const char*                 header,
        const char*                 message) override
    {
        if (m_scope == ConstructingThread && std::this_thread::get_id() != m_thread)
            return;

        // Relies on the order of the categories: whatever ranks at or above Error is an error, and
        // other categories below it are ignored.
        if (category == LogMessage::Warning)
            ++m_warning_count;
        else if (category >= LogMessage::Error)
            ++m_error_count;
    }
};

LoggedEventCounter::LoggedEventCounter(EventCounters& event_counters, const Scope scope)
  : impl(new Impl(event_counters, scope))
{
    // Registered last, because write() may be called from another thread at once and needs a
    // complete Impl.
    global_logger().add_target(impl.get());
}

LoggedEventCounter::~LoggedEventCounter()
{
    // Must come before impl is destroyed, or the logger would keep a dangling target.
    global_logger().remove_target(impl.get());
}

void LoggedEventCounter::update()
{
    EventCounters& counters = impl->m_event_counters;
    const std::size_t warning_count = impl->m_warning_count.load();
    const std::size_t error_count = impl->m_error_count.load();

    // With 5 logged and 3 counted, 2 are added; a second call finds 5 and 5 and adds none. The
    // test also keeps the unsigned subtraction from wrapping.
    if (warning_count > counters.get_warning_count())
        counters.signal_warnings(warning_count - counters.get_warning_count());

    if (error_count > counters.get_error_count())
        counters.signal_errors(error_count - counters.get_error_count());
}

}   // namespace renderer
