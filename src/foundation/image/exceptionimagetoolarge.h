#pragma once

#include "foundation/core/exceptions/exceptionioerror.h"

namespace foundation
{

// An image file declares more pixels in one tile (or in its whole image, without tiles)
// than its reader was allowed to hold.
class ExceptionImageTooLarge
  : public ExceptionIOError
{
  public:
    explicit ExceptionImageTooLarge(const char* message)
      : ExceptionIOError(message)
    {
    }
};

}   // namespace foundation
