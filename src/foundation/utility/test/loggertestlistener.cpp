/*
 * Turns test events into an indented log: the suite name, the case name below it, then the failure
 * messages. Headers are written late: the start of a suite or case only clears a flag, and the
 * first line that needs a header writes it. A run in which every case passes therefore logs
 * nothing unless verbose is set, when end_case() adds a passed line. The two flags rely on the
 * event order of TestSuite::run(), with one suite and one case open at a time.
 */
#include "foundation/utility/test/loggertestlistener.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test/testlistenerbase.h"
#include "foundation/utility/test/testmessage.h"
#include "foundation/utility/test/testsuite.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Source lines under which the listener logs, fixed so that every line of the
    // same kind has the same origin.
    const std::size_t PassedSuiteLine = 103;
    const std::size_t PassedCaseLine = 107;
    const std::size_t FailedSuiteLine = 129;
    const std::size_t FailedCaseLine = 133;
    const std::size_t AssertionHeaderLine = 145;
    const std::size_t MessageHeaderLine = 149;
    const std::size_t MessageLine = 158;

    class LoggerTestListener
      : public TestListenerBase
    {
      public:
        LoggerTestListener(Logger& logger, const bool verbose)
          : m_logger(logger)
          , m_verbose(verbose)
          , m_suite_header_written(false)
          , m_case_header_written(false)
        {
        }

        void release() override
        {
            // The object comes from new in create_logger_test_listener(), so it must be released
            // once and not used afterwards.
            delete this;
        }

        void begin_suite(const TestSuite& test_suite) override
        {
            m_suite_header_written = false;
        }

        void begin_case(const TestSuite& test_suite, const char* test_case_name) override
        {
            m_case_header_written = false;
        }

        void end_case(
            const TestSuite&    test_suite,
            const char*         test_case_name,
            const TestResult&   test_suite_result,
            const TestResult&   test_case_result,
            const TestResult&   cumulated_result) override
        {
            // A case header that is already there means write() has reported a failure, so the
            // case must not be listed as passed.
            if (!m_verbose || m_case_header_written)
                return;

            if (!m_suite_header_written)
            {
                m_logger.write(LogMessage::Info, __FILE__, PassedSuiteLine, "%s:", test_suite.get_name());
                m_suite_header_written = true;
            }

            m_logger.write(LogMessage::Info, __FILE__, PassedCaseLine, "  [passed] %s", test_case_name);
            m_case_header_written = true;
        }

        void write(
            const TestSuite&        test_suite,
            const char*             test_case_name,
            const char*             file,
            const std::uint64_t     line,
            const TestMessage::Type message_type,
            const char*             message) override
        {
            // A case with three failures gets one header: the first call writes it and sets the
            // flag, and the other two go straight to their messages.
            if (!m_case_header_written)
            {
                if (!m_suite_header_written)
                {
                    // When verbose, passed cases can follow under this header, so it has the same
                    // level as the one in end_case(). Otherwise it introduces failures alone and
                    // is logged as an error like them.
                    m_logger.write(
                        m_verbose ? LogMessage::Info : LogMessage::Error,
                        __FILE__, FailedSuiteLine, "%s:", test_suite.get_name());
                    m_suite_header_written = true;
                }

                m_logger.write(LogMessage::Error, __FILE__, FailedCaseLine, "  [failed] %s", test_case_name);
                m_case_header_written = true;
            }

            if (message_type == TestMessage::AssertionFailure)
            {
                // The cast gives %zu the std::size_t it expects, which need not be the same type
                // as std::uint64_t.
                m_logger.write(
                    LogMessage::Error, __FILE__, AssertionHeaderLine,
                    "    %s in %s, line %zu:", TestMessage::name(message_type), file, static_cast<std::size_t>(line));
            }
            else
            {
                // The location is left out here: for an exception caught by TestSuite, file and
                // line point into the suite's own source, not into the test.
                m_logger.write(
                    LogMessage::Error, __FILE__, MessageHeaderLine,
                    "    %s:", TestMessage::name(message_type));
            }

            std::vector<std::string> lines;
            split(message, "\n", lines);

            // One log entry per line keeps the indentation of a multi-line message. Passing the
            // text as an argument keeps a percent sign in it from being read as a format.
            for (const std::string& text : lines)
                m_logger.write(LogMessage::Error, __FILE__, MessageLine, "      %s", text.c_str());
        }

      private:
        // Held by reference, so the logger must outlive the listener.
        Logger&     m_logger;
        const bool  m_verbose;
        bool        m_suite_header_written;
        bool        m_case_header_written;
    };
}

ITestListener* create_logger_test_listener(Logger& logger, const bool verbose)
{
    return new LoggerTestListener(logger, verbose);
}

}   // namespace foundation
