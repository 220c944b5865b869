#pragma once

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/icanvas.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"

#include <cstddef>
#include <vector>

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

// Every channel of every pixel drawn at random in [0, 1): an image that no format
// compresses much below its raw size.
inline void fill_with_noise(ICanvas& image)
{
    const CanvasProperties& props = image.properties();
    std::vector<float> pixel(props.m_channel_count);
    Xoroshiro128plus rng;

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            Tile& tile = image.tile(tx, ty);

            for (std::size_t i = 0; i < tile.get_pixel_count(); ++i)
            {
                for (float& value : pixel)
                    value = rand_float2(rng);

                tile.set_pixel(i, pixel.data(), pixel.size());
            }
        }
    }
}

}   // namespace image_test
}   // namespace foundation
