#pragma once

#include "foundation/image/iimagefilereader.h"

namespace foundation
{

// Reads a whole image file at once, through the progressive reader.
class GenericImageFileReader
  : public IImageFileReader
{
  public:
    Image* read(const char* filename, ImageAttributes* image_attributes = nullptr) override;
};

}   // namespace foundation
