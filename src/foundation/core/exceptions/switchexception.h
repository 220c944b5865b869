#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// A selection over an enumeration met a value it does not handle.
class SwitchException
  : public Exception
{
  public:
    SwitchException()
      : Exception("unhandled case in switch statement")
    {
    }
};

}   // namespace foundation
