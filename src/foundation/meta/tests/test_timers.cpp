#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Platform_Timers)
{
    TEST_CASE(TestX86TimerFrequency)
    {
        X86Timer timer(10);

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestX86TimerValues)
    {
        X86Timer timer(10);

        const std::uint64_t val1 = timer.read_start();
        const std::uint64_t val2 = timer.read_start();

        EXPECT_TRUE(val1 <= val2);
    }

    TEST_CASE(TestDefaultProcessorTimerFrequency)
    {
        DefaultProcessorTimer timer;

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestDefaultProcessorTimerValues)
    {
        DefaultProcessorTimer timer;

        const std::uint64_t val1 = timer.read();
        const std::uint64_t val2 = timer.read();

        EXPECT_TRUE(val1 <= val2);
    }

    TEST_CASE(TestDefaultWallclockTimerFrequency)
    {
        DefaultWallclockTimer timer;

        EXPECT_TRUE(timer.frequency() > 0);
    }

    TEST_CASE(TestDefaultWallclockTimerValues)
    {
        DefaultWallclockTimer timer;

        const std::uint64_t val1 = timer.read();
        const std::uint64_t val2 = timer.read();

        EXPECT_TRUE(val1 <= val2);
    }
}
