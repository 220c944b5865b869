/*
 * Defines the events that TestSuite::run() sends while it executes a suite. They arrive as
 * begin_suite(), then for each accepted case begin_case(), the write() calls if there are any, and
 * end_case(), and finally end_suite(). A suite with no accepted case sends none of them.
 */
#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/test/testmessage.h"

#include <cstdint>

namespace foundation { class TestResult; }
namespace foundation { class TestSuite; }

namespace foundation
{

// Receiver of the events of a test run.
class ITestListener
  : public IUnknown
{
  public:
    virtual void begin_suite(
        const TestSuite&        test_suite) = 0;

    // cumulated_result does not yet include this suite.
    virtual void end_suite(
        const TestSuite&        test_suite,
        const TestResult&       test_suite_result,
        const TestResult&       cumulated_result) = 0;

    virtual void begin_case(
        const TestSuite&        test_suite,
        const char*             test_case_name) = 0;

    // Both test_suite_result and cumulated_result already include this case. A suite failure is
    // not counted in either yet, since that is settled just before end_suite().
    virtual void end_case(
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const TestResult&       test_suite_result,
        const TestResult&       test_case_result,
        const TestResult&       cumulated_result) = 0;

    virtual void write(
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const char*             file,
        const std::uint64_t     line,
        const TestMessage::Type message_type,
        const char*             message) = 0;
};

}   // namespace foundation
