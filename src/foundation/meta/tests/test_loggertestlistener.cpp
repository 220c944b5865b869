/*
 * Feeds a scripted sequence of suite and case events to a logger test listener and compares the
 * text that reaches a string log target. The fixture attaches one StringLogTarget to one Logger,
 * so what the listener logs ends up in the string the tests read. Two tests play the same script
 * with verbosity off and on, and the third drives a listener directly to check a repeated suite.
 */
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"
#include "foundation/utility/test/loggertestlistener.h"

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Test_LoggerTestListener)
{
    struct Fixture
    {
        Logger              m_logger;
        StringLogTarget*    m_target;
        TestSuite           m_suite;
        TestResult          m_result;

        Fixture()
          : m_target(create_string_log_target())
          , m_suite("Suite")
        {
            // Reduces each line to category and message, so the expected strings depend only on
            // severity and text.
            m_logger.set_all_formats("{category}|{message}");
            m_logger.add_target(m_target);
        }

        ~Fixture()
        {
            // The target is detached before its release because m_logger is destroyed after this
            // body and would otherwise still hold the released pointer.
            m_logger.remove_target(m_target);
            m_target->release();
        }

        // Plays one case without messages and two with failures, then returns the logged text by
        // value. The same untouched m_result is passed everywhere, so the [failed] marks in the
        // expected output stem from the write() calls and not from result counts.
        std::string run_events(const bool verbose)
        {
            ITestListener* listener = create_logger_test_listener(m_logger, verbose);

            listener->begin_suite(m_suite);

            listener->begin_case(m_suite, "Passing");
            listener->end_case(m_suite, "Passing", m_result, m_result, m_result);

            listener->begin_case(m_suite, "Failing");
            // The embedded newline checks that each line of a message gets its own indentation and
            // its own category prefix.
            listener->write(m_suite, "Failing", "file.cpp", 12, TestMessage::AssertionFailure, "line 1\nline 2");
            // The expected output for this message type shows no location, so "file.cpp" and 14 do
            // not appear in it.
            listener->write(m_suite, "Failing", "file.cpp", 14, TestMessage::TestCaseFailure, "other");
            listener->end_case(m_suite, "Failing", m_result, m_result, m_result);

            listener->begin_case(m_suite, "AlsoFailing");
            listener->write(m_suite, "AlsoFailing", "file.cpp", 20, TestMessage::AssertionFailure, "text");
            listener->end_case(m_suite, "AlsoFailing", m_result, m_result, m_result);

            listener->end_suite(m_suite, m_result, m_result);
            listener->release();

            return m_target->get_string();
        }
    };

    TEST_CASE_F(Write_GivenNonVerboseListener_PrintsFailuresOnly, Fixture)
    {
        // The passing case leaves no trace. The suite header carries the error category here and
        // appears once, although two cases fail.
        EXPECT_EQ(
            "error|Suite:\n"
            "error|  [failed] Failing\n"
            "error|    assertion failure in file.cpp, line 12:\n"
            "error|      line 1\n"
            "error|      line 2\n"
            "error|    test case failure:\n"
            "error|      other\n"
            "error|  [failed] AlsoFailing\n"
            "error|    assertion failure in file.cpp, line 20:\n"
            "error|      text\n",
            run_events(false));
    }

    TEST_CASE_F(Write_GivenVerboseListener_PrintsPassedCasesToo, Fixture)
    {
        // With the passing case printed first, the suite header comes out as info instead of
        // error.
        EXPECT_EQ(
            "info|Suite:\n"
            "info|  [passed] Passing\n"
            "error|  [failed] Failing\n"
            "error|    assertion failure in file.cpp, line 12:\n"
            "error|      line 1\n"
            "error|      line 2\n"
            "error|    test case failure:\n"
            "error|      other\n"
            "error|  [failed] AlsoFailing\n"
            "error|    assertion failure in file.cpp, line 20:\n"
            "error|      text\n",
            run_events(true));
    }

    TEST_CASE_F(BeginSuite_StartsNewSuiteHeader, Fixture)
    {
        ITestListener* listener = create_logger_test_listener(m_logger, true);

        // One listener sees the same suite twice. If it kept its "header already printed" state
        // across suites, the second "Suite:" line would be missing.
        for (int i = 0; i < 2; ++i)
        {
            listener->begin_suite(m_suite);
            listener->begin_case(m_suite, "Case");
            listener->end_case(m_suite, "Case", m_result, m_result, m_result);
            listener->end_suite(m_suite, m_result, m_result);
        }

        listener->release();

        EXPECT_EQ(
            "info|Suite:\ninfo|  [passed] Case\ninfo|Suite:\ninfo|  [passed] Case\n",
            std::string(m_target->get_string()));
    }
}
