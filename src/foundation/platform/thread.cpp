#include "foundation/platform/thread.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/job/iabortswitch.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include <pthread.h>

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
    DefaultWallclockTimer timer;
    const std::uint64_t frequency = timer.frequency();
    const std::uint64_t start = timer.read();

    while (!abort_switch.is_aborted())
    {
        const std::uint64_t now = timer.read();
        const std::uint64_t elapsed_ms = now > start ? (now - start) * 1000 / frequency : 0;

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
