/*
 * Runs a table of logging actions against an event counter and checks the warning and error totals
 * that result. Each row gets a fresh log capture, EventCounters and LoggedEventCounter; its action
 * logs, signals the counters directly, or both. The totals are read after update(), which raises
 * them to the logged counts and neither adds to them nor lowers them.
 */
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
    TEST_CASE(Update_RaisesTheCountsToWhatTheCountedThreadsLogged)
    {
        struct Row
        {
            LoggedEventCounter::Scope               scope;
            LogMessage::Category                    verbosity;
            std::function<void(EventCounters&)>     action;
            std::size_t                             expected_warnings;
            std::size_t                             expected_errors;
        };

        const Row rows[] =
        {
            // Logged only.
            { LoggedEventCounter::ConstructingThread, LogMessage::Debug,
              [](EventCounters&)
              {
                  LOG_WARNING(global_logger(), "w");
                  LOG_ERROR(global_logger(), "e");
                  LOG_ERROR(global_logger(), "e");
                  LOG_INFO(global_logger(), "i");
              },
              1, 2 },
            // Logged and counted.
            { LoggedEventCounter::ConstructingThread, LogMessage::Debug,
              [](EventCounters& counters)
              {
                  // Two errors are logged and one is signalled, so the total goes from 1 to 2;
                  // adding the logged ones would give 3.
                  LOG_ERROR(global_logger(), "e");
                  counters.signal_error();
                  LOG_WARNING(global_logger(), "w");
                  counters.signal_warning();
                  LOG_ERROR(global_logger(), "e");
              },
              1, 2 },
            // Counted, and dropped below the verbosity level.
            { LoggedEventCounter::ConstructingThread, LogMessage::Fatal,
              [](EventCounters& counters)
              {
                  // At level Fatal neither message gets through, yet one error was signalled: the
                  // total must stay 1 and not drop to the logged 0.
                  LOG_ERROR(global_logger(), "e");
                  counters.signal_error();
                  LOG_WARNING(global_logger(), "w");
              },
              0, 1 },
            // Logged by another thread.
            { LoggedEventCounter::ConstructingThread, LogMessage::Debug,
              [](EventCounters&)
              {
                  // Joined before update() runs, so the 0 expected comes from the scope and not
                  // from timing.
                  std::thread([]() { LOG_ERROR(global_logger(), "e"); }).join();
              },
              0, 0 },
            // Logged by several threads at once, as rendering threads do, and this one.
            { LoggedEventCounter::AllThreads, LogMessage::Debug,
              [](EventCounters&)
              {
                  std::vector<std::thread> threads;
                  for (std::size_t t = 0; t < 4; ++t)
                  {
                      threads.emplace_back(
                          []()
                          {
                              for (std::size_t i = 0; i < 100; ++i)
                              {
                                  // Each thread logs 100 errors, and a warning for each even i: 4
                                  // x 50 = 200 warnings, and 4 x 100 + 1 = 401 errors with the one
                                  // from this thread.
                                  LOG_ERROR(global_logger(), "e");
                                  if (i % 2 == 0)
                                      LOG_WARNING(global_logger(), "w");
                              }
                          });
                  }

                  LOG_ERROR(global_logger(), "e");

                  // The last message must be in before update(), and destroying a joinable
                  // std::thread would terminate the program.
                  for (std::thread& thread : threads)
                      thread.join();
              },
              200, 401 },
        };

        for (const Row& row : rows)
        {
            const global_log_test::CapturedGlobalLog log;
            global_logger().set_verbosity_level(row.verbosity);

            EventCounters counters;
            // Constructed on the thread that runs the action, which is what the ConstructingThread
            // rows rely on.
            LoggedEventCounter logged(counters, row.scope);
            row.action(counters);
            logged.update();
            // The second call must change nothing: in the first row, adding again would give 4
            // errors instead of 2.
            logged.update();

            EXPECT_EQ(row.expected_warnings, counters.get_warning_count());
            EXPECT_EQ(row.expected_errors, counters.get_error_count());
        }
    }
}
