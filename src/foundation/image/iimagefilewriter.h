#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// Interface of image file writers.
class IImageFileWriter
  : public NonCopyable
{
  public:
    virtual ~IImageFileWriter() = default;
};

}   // namespace foundation
