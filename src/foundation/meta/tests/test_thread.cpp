/*
 * Checks that a sleep ends early once its abort switch is set, lasts at least the requested time
 * otherwise, and that long thread names are shortened. Sleep durations are in milliseconds.
 */
#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"

#include <boost/thread/thread.hpp>

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_Thread)
{
    TEST_CASE(InterruptibleSleep_AbortSwitchIsTriggered)
    {
        AbortSwitch abort_switch;
        // The switch is set before the sleep starts. Nothing is asserted: a failure would show as
        // a test that lasts an hour.
        abort_switch.abort();

        foundation::sleep(3600000, abort_switch);
    }
}

TEST_SUITE(Foundation_Platform_Thread_Sleep)
{
    TEST_CASE(InterruptibleSleep_GivenZeroDuration_ReturnsAtOnce)
    {
        AbortSwitch abort_switch;

        foundation::sleep(0, abort_switch);
    }

    // Only a lower bound: the machine may be slow, never fast.
    TEST_CASE(InterruptibleSleep_GivenClearSwitch_SleepsAtLeastTheDuration)
    {
        AbortSwitch abort_switch;
        DefaultWallclockTimer timer;

        const std::uint64_t start = timer.read();
        foundation::sleep(20, abort_switch);
        const std::uint64_t end = timer.read();

        // The 20 milliseconds asked for are compared with 20000, so the timer's ticks are taken to
        // be microseconds.
        EXPECT_TRUE(end - start >= 20000);
    }

    TEST_CASE(InterruptibleSleep_AbortedFromAnotherThread_Returns)
    {
        AbortSwitch abort_switch;

        boost::thread aborter([&abort_switch]()
        {
            foundation::sleep(10);
            abort_switch.abort();
        });

        // Would hold the run for an hour if the switch were not polled.
        foundation::sleep(3600000, abort_switch);
        // The lambda refers to the local switch, so the thread must finish before that switch goes
        // out of scope.
        aborter.join();

        EXPECT_TRUE(abort_switch.is_aborted());
    }
}

TEST_SUITE(Foundation_Platform_Thread_Name)
{
    std::string current_thread_name()
    {
        // Zero-filled, so the result is an empty string if the call writes nothing.
        char name[64] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        return name;
    }

    TEST_CASE(SetCurrentThreadName_GivenLongName_CutsItTo15Characters)
    {
        std::string name;

        // A separate thread is renamed so that the test runner's own thread keeps its name.
        // Joining it makes the string ready to read.
        boost::thread thread([&name]()
        {
            set_current_thread_name("a_very_long_thread_name");
            name = current_thread_name();
        });
        thread.join();

        // Linux allows 16 bytes for a thread name including the terminating null, which leaves 15
        // characters.
        EXPECT_EQ("a_very_long_thr", name);
    }
}
