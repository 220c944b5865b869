#pragma once

#include "foundation/core/exceptions/stringexception.h"

#include <string>

namespace foundation
{

// An input or output operation failed.
class ExceptionIOError
  : public StringException
{
  public:
    ExceptionIOError()
    {
        set_message("i/o error");
    }

    explicit ExceptionIOError(const char* message)
    {
        set_message(message);
    }
};

// The reason that an error number (errno after a failed call) gives, in the system's
// words; for 0, "i/o error", the message of an ExceptionIOError without a reason.
std::string describe_io_error(const int error);

}   // namespace foundation
