#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// A text is not exactly one value of the requested type.
class ExceptionStringConversionError
  : public Exception
{
};

}   // namespace foundation
