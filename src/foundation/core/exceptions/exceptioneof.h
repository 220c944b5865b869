#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// Binary input ended before a complete record was read.
class ExceptionEOF
  : public Exception
{
};

}   // namespace foundation
