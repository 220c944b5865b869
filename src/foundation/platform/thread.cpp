#include "foundation/platform/thread.h"

#include "foundation/utility/job/iabortswitch.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include <pthread.h>

#include <chrono>
#include <cstring>

namespace foundation
{

void set_current_thread_name(const char* name)
{
    // The platform refuses names longer than 15 characters.
    char buffer[16];
    std::strncpy(buffer, name, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';

    pthread_setname_np(pthread_self(), buffer);
}

void sleep(const std::uint32_t ms)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(ms));
}

void sleep(const std::uint32_t ms, IAbortSwitch& abort_switch)
{
    // Elapsed time is read from a monotonic clock, so that setting the system
    // clock neither cuts the sleep short nor stretches it.
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point start = Clock::now();

    while (!abort_switch.is_aborted())
    {
        const std::uint64_t elapsed_ms =
            static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

        if (elapsed_ms >= ms)
            break;

        sleep(1);
    }
}

void yield()
{
    boost::this_thread::yield();
}

}   // namespace foundation
