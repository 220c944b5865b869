#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// An array of an element type that an operation does not handle.
class BadArrayTypeException
  : public Exception
{
  public:
    BadArrayTypeException() = default;

    explicit BadArrayTypeException(const char* message)
      : Exception(message)
    {
    }
};

}   // namespace foundation
