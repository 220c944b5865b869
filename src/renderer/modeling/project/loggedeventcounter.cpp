#include "renderer/modeling/project/loggedeventcounter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/eventcounters.h"

#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"

#include <cstddef>
#include <thread>

using namespace foundation;

namespace renderer
{

struct LoggedEventCounter::Impl
  : public ILogTarget
{
    EventCounters&          m_event_counters;
    const std::thread::id   m_thread;

    // Written by write() on the counting thread only; the logger calls it under its lock.
    std::size_t             m_warning_count = 0;
    std::size_t             m_error_count = 0;

    explicit Impl(EventCounters& event_counters)
      : m_event_counters(event_counters)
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
        if (std::this_thread::get_id() != m_thread)
            return;

        if (category == LogMessage::Warning)
            ++m_warning_count;
        else if (category >= LogMessage::Error)
            ++m_error_count;
    }
};

LoggedEventCounter::LoggedEventCounter(EventCounters& event_counters)
  : impl(new Impl(event_counters))
{
    global_logger().add_target(impl.get());
}

LoggedEventCounter::~LoggedEventCounter()
{
    global_logger().remove_target(impl.get());
}

void LoggedEventCounter::update()
{
    EventCounters& counters = impl->m_event_counters;

    if (impl->m_warning_count > counters.get_warning_count())
        counters.signal_warnings(impl->m_warning_count - counters.get_warning_count());

    if (impl->m_error_count > counters.get_error_count())
        counters.signal_errors(impl->m_error_count - counters.get_error_count());
}

}   // namespace renderer
