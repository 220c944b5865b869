#pragma once

#include "foundation/core/exceptions/stringexception.h"

namespace foundation
{

// A file whose format is unknown or not supported; the file name is the subject.
class ExceptionUnsupportedFileFormat
  : public StringException
{
  public:
    explicit ExceptionUnsupportedFileFormat(const char* filename)
      : StringException("could not determine the format of this file, or this format is unsupported", filename)
    {
    }
};

}   // namespace foundation
