#pragma once

#include "foundation/utility/test/testmessage.h"

#include <cstdint>

namespace foundation { class ITestListener; }
namespace foundation { class TestSuite; }

namespace foundation
{

class TestListenerHelper
{
  public:
    // Format a printf-style message (cut to 4095 characters) and hand it to the listener.
    static void write(
        ITestListener&          listener,
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const char*             file,
        const std::uint64_t     line,
        const TestMessage::Type message_type,
        const char*             format,
        ...)
#ifdef __GNUC__
        __attribute__((format(printf, 7, 8)))
#endif
        ;
};

}   // namespace foundation
