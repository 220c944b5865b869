#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// Thrown when a switch statement meets a value that none of its cases handles.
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

// The default branch of a switch statement that must handle every value.
#define throw_otherwise default: throw foundation::SwitchException()
