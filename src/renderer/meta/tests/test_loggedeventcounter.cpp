#include "renderer/global/globallogger.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/loggedeventcounter.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_LoggedEventCounter)
{
    TEST_CASE(Update_RaisesTheCountsToWhatTheCountingThreadLogged)
    {
        struct Row
        {
            LogMessage::Category                    verbosity;
            std::function<void(EventCounters&)>     action;
            std::size_t                             expected_warnings;
            std::size_t                             expected_errors;
        };

        const Row rows[] =
        {
            // Logged only.
            { LogMessage::Debug,
              [](EventCounters&)
              {
                  LOG_WARNING(global_logger(), "w");
                  LOG_ERROR(global_logger(), "e");
                  LOG_ERROR(global_logger(), "e");
                  LOG_INFO(global_logger(), "i");
              },
              1, 2 },
            // Logged and counted.
            { LogMessage::Debug,
              [](EventCounters& counters)
              {
                  LOG_ERROR(global_logger(), "e");
                  counters.signal_error();
                  LOG_WARNING(global_logger(), "w");
                  counters.signal_warning();
                  LOG_ERROR(global_logger(), "e");
              },
              1, 2 },
            // Counted, and dropped below the verbosity level.
            { LogMessage::Fatal,
              [](EventCounters& counters)
              {
                  LOG_ERROR(global_logger(), "e");
                  counters.signal_error();
                  LOG_WARNING(global_logger(), "w");
              },
              0, 1 },
            // Logged by another thread.
            { LogMessage::Debug,
              [](EventCounters&)
              {
                  std::thread([]() { LOG_ERROR(global_logger(), "e"); }).join();
              },
              0, 0 },
        };

        for (const Row& row : rows)
        {
            const global_log_test::CapturedGlobalLog log;
            global_logger().set_verbosity_level(row.verbosity);

            EventCounters counters;
            LoggedEventCounter logged(counters);
            row.action(counters);
            logged.update();
            logged.update();

            EXPECT_EQ(row.expected_warnings, counters.get_warning_count());
            EXPECT_EQ(row.expected_errors, counters.get_error_count());
        }
    }

    TEST_CASE(Update_GivenAllThreads_CountsWhatEveryThreadLogged)
    {
        const global_log_test::CapturedGlobalLog log;

        EventCounters counters;
        LoggedEventCounter logged(counters, LoggedEventCounter::AllThreads);

        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < 8; ++i)
        {
            threads.emplace_back(
                []()
                {
                    for (std::size_t j = 0; j < 100; ++j)
                    {
                        LOG_ERROR(global_logger(), "e");
                        LOG_WARNING(global_logger(), "w");
                    }
                });
        }

        LOG_ERROR(global_logger(), "e");

        for (std::thread& thread : threads)
            thread.join();

        logged.update();

        EXPECT_EQ(800, counters.get_warning_count());
        EXPECT_EQ(801, counters.get_error_count());
    }
}
