#pragma once

#include "foundation/utility/dictionary.h"

namespace foundation
{

//
// Metadata of image files, as string keys and values. Keys the image file writer
// recognizes: "author", "copyright", "title", "description", "date", "software",
// "computer", "image_name", "color_space", "compression", "compression_quality",
// "dpi", "dither", "dwa_compression_lvl" and the "*_xy_chromaticity" keys.
//

class ImageAttributes
  : public StringDictionary
{
  public:
    // "software": the library's synthetic version string, and "dpi": "72".
    static ImageAttributes create_default_attributes();
};

}   // namespace foundation
