#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// Thrown by a fatal assertion after it has reported its failure.
class ExceptionAssertionFailure
  : public Exception
{
  public:
    ExceptionAssertionFailure()
      : Exception("assertion failure")
    {
    }
};

}   // namespace foundation
