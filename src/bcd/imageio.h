#pragma once

// bcd headers.
#include "bcd/deepimage.h"

// Standard headers.
#include <string>

namespace bcd
{

//
// Denoiser images as OpenEXR files of 32-bit float channels: colour files with the channels
// R, G and B, multichannel files with one channel "Bin_%04d" per image channel. A failure
// returns false, with the reason in *error when given; a file is replaced only once written
// completely.
//

class ImageIO
{
  public:
    static bool loadEXR(DeepImage<float>& image, const char* path, std::string* error = nullptr);
    static bool writeEXR(const DeepImage<float>& image, const char* path, std::string* error = nullptr);
    static bool loadMultiChannelsEXR(DeepImage<float>& image, const char* path, std::string* error = nullptr);
    static bool writeMultiChannelsEXR(const DeepImage<float>& image, const char* path, std::string* error = nullptr);
};

}   // namespace bcd
