#include "foundation/utility/test/assertions.h"

#include "foundation/utility/test/testlistenerhelper.h"

#include <cstring>

namespace foundation {
namespace test_impl {

bool are_c_strings_equal(const char* expected, const char* received)
{
    if (expected == nullptr || received == nullptr)
        return expected == received;

    return std::strcmp(expected, received) == 0;
}

void report_value_failure(
    ITestListener&      listener,
    const TestSuite&    test_suite,
    const char*         test_case_name,
    const char*         file,
    const std::size_t   line,
    const char*         operand,
    const char*         op,
    const std::string&  expected,
    const std::string&  received)
{
    TestListenerHelper::write(
        listener, test_suite, test_case_name, file, line, TestMessage::AssertionFailure,
        "expected: %s %s %s\nreceived: %s == %s",
        operand, op, expected.c_str(), operand, received.c_str());
}

void report_exception_failure(
    ITestListener&      listener,
    const TestSuite&    test_suite,
    const char*         test_case_name,
    const char*         file,
    const std::size_t   line,
    const char*         code,
    const char*         exception_type)
{
    TestListenerHelper::write(
        listener, test_suite, test_case_name, file, line, TestMessage::AssertionFailure,
        "expected: %s throws exception %s\nreceived: no exception",
        code, exception_type);
}

}   // namespace test_impl
}   // namespace foundation
