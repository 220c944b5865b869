#pragma once

#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"

#include <cstddef>

namespace foundation {
namespace image_test {

// A picture of three float channels in one tile, black until written.
inline Image make_rgb_image(const std::size_t width, const std::size_t height)
{
    return Image(width, height, width, height, 3, PixelFormatFloat);
}

// Pixel (x, y) of a picture made by make_rgb_image().
inline void set_pixel(Image& image, const std::size_t x, const std::size_t y, const Color3f& color)
{
    image.tile(0, 0).set_pixel(x, y, color);
}

// Writes in the format the file's extension names; throws when it cannot.
inline void write_image(const Image& image, const char* filename)
{
    GenericImageFileWriter writer(filename);
    writer.append_image(&image);
    writer.write();
}

}   // namespace image_test
}   // namespace foundation
