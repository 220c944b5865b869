/*
 * Gives code paths without an implementation an exception with one fixed message.
 */
#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

class ExceptionNotImplemented
  : public Exception
{
  public:
    ExceptionNotImplemented()
      : Exception("reached non-implemented code path")
    {
    }
};

}   // namespace foundation
