#pragma once

#include "foundation/core/exceptions/stringexception.h"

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

}   // namespace foundation
