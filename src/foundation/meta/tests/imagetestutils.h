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
#include <cstdint>
#include <string>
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

// OpenEXR header bytes, little-endian.
inline std::string exr_u32(const std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One attribute: its name, its type name, the size of its value and the value; the
// declared size is the value's unless given.
inline std::string exr_attribute(
    const std::string&  name,
    const std::string&  type,
    const std::string&  value,
    const std::int64_t  declared_size = -1)
{
    return
        name + '\0' + type + '\0' +
        exr_u32(static_cast<std::uint32_t>(declared_size >= 0 ? declared_size : static_cast<std::int64_t>(value.size()))) +
        value;
}

// The start of a single-part scanline OpenEXR file without compression: the magic
// number, the version, a header of one channel of the pixel type (0 uint, 1 half,
// 2 float) over a data window of width x height pixels from (0, 0), the extra
// attributes, and the header's end; neither offset table nor pixels follow.
inline std::string make_exr_header(
    const std::uint32_t width,
    const std::uint32_t height,
    const std::string&  channel_name = "R",
    const std::uint32_t pixel_type = 1,
    const std::string&  extra_attributes = std::string())
{
    const std::string zero(1, '\0');
    const std::string window = exr_u32(0) + exr_u32(0) + exr_u32(width - 1) + exr_u32(height - 1);

    return
        exr_u32(20000630) + exr_u32(2) +
        exr_attribute("channels", "chlist", channel_name + zero + exr_u32(pixel_type) + std::string(4, '\0') + exr_u32(1) + exr_u32(1) + zero) +
        exr_attribute("compression", "compression", zero) +
        exr_attribute("dataWindow", "box2i", window) +
        exr_attribute("displayWindow", "box2i", window) +
        exr_attribute("lineOrder", "lineOrder", zero) +
        exr_attribute("pixelAspectRatio", "float", exr_u32(0x3F800000)) +
        exr_attribute("screenWindowCenter", "v2f", exr_u32(0) + exr_u32(0)) +
        exr_attribute("screenWindowWidth", "float", exr_u32(0x3F800000)) +
        extra_attributes +
        zero;
}

}   // namespace image_test
}   // namespace foundation
