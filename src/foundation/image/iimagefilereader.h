#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class Image; }
namespace foundation { class ImageAttributes; }

namespace foundation
{

// Interface of whole-file image readers.
class IImageFileReader
  : public NonCopyable
{
  public:
    virtual ~IImageFileReader() = default;

    // A new image owned by the caller; fills the attributes when given.
    virtual Image* read(const char* filename, ImageAttributes* image_attributes = nullptr) = 0;
};

}   // namespace foundation
