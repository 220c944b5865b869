/*
 * Formats a variadic message into a local buffer and passes it to the listener, with the other
 * arguments unchanged.
 */
#include "foundation/utility/test/testlistenerhelper.h"

#include "foundation/platform/snprintf.h"
#include "foundation/utility/test/itestlistener.h"

#include <cstdarg>

namespace foundation
{

void TestListenerHelper::write(
    ITestListener&          listener,
    const TestSuite&        test_suite,
    const char*             test_case_name,
    const char*             file,
    const std::uint64_t     line,
    const TestMessage::Type message_type,
    const char*             format,
    ...)
{
    // Gone when this call returns, so a listener that keeps the message must copy the text.
    char message[4096];

    va_list argptr;
    va_start(argptr, format);
    portable_vsnprintf(message, sizeof(message), format, argptr);
    va_end(argptr);

    listener.write(test_suite, test_case_name, file, line, message_type, message);
}

}   // namespace foundation
