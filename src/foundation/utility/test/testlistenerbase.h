/*
 * Supplies empty bodies for the events that ITestListener declares as pure virtual.
 * LoggerTestListener builds on it and leaves end_suite() empty. There is no body for release()
 * here, so a derived listener settles how it is destroyed, as LoggerTestListener does by deleting
 * itself.
 */
#pragma once

#include "foundation/utility/test/itestlistener.h"

namespace foundation
{

// A listener that ignores every event; concrete listeners override what they need.
class TestListenerBase
  : public ITestListener
{
  public:
    // The signatures must follow ITestListener; override makes the compiler reject one that has
    // drifted apart.
    void begin_suite(
        const TestSuite&        test_suite) override {}

    void end_suite(
        const TestSuite&        test_suite,
        const TestResult&       test_suite_result,
        const TestResult&       cumulated_result) override {}

    void begin_case(
        const TestSuite&        test_suite,
        const char*             test_case_name) override {}

    void end_case(
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const TestResult&       test_suite_result,
        const TestResult&       test_case_result,
        const TestResult&       cumulated_result) override {}

    void write(
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const char*             file,
        const std::uint64_t     line,
        const TestMessage::Type message_type,
        const char*             message) override {}
};

}   // namespace foundation
