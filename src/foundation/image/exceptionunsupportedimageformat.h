#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

// The pixel type of an image file has no pixel format here.
class ExceptionUnsupportedImageFormat
  : public Exception
{
  public:
    ExceptionUnsupportedImageFormat()
      : Exception("unsupported image format")
    {
    }

    explicit ExceptionUnsupportedImageFormat(const char* message)
      : Exception(message)
    {
    }
};

}   // namespace foundation
