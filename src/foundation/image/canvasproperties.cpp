/*
 * Derives the tile grid, the counts and the byte sizes of a canvas from six given values, once a
 * checked product has shown that its pixels and bytes fit in a size.
 */
#include "foundation/image/canvasproperties.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace foundation
{

CanvasProperties::CanvasProperties(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format)
  : m_canvas_width(canvas_width)
  , m_canvas_height(canvas_height)
  , m_tile_width(tile_width)
  , m_tile_height(tile_height)
  , m_channel_count(channel_count)
  , m_pixel_format(pixel_format)
{
    // Called for its exception only, the returned size being dropped. It must run before the plain
    // products for the pixel count and pixel size below, which would otherwise wrap round
    // unnoticed.
    get_pixels_size("an image", canvas_width, canvas_height, channel_count, pixel_format);

    m_rcp_canvas_width = 1.0 / m_canvas_width;
    m_rcp_canvas_height = 1.0 / m_canvas_height;
    m_rcp_tile_width = 1.0 / m_tile_width;
    m_rcp_tile_height = 1.0 / m_tile_height;
    // Rounded up so that a partial tile counts: a width of 100 in tiles of 32 gives ceil(3.125) =
    // 4 columns, the last one 4 pixels wide.
    m_tile_count_x = static_cast<std::size_t>(std::ceil(static_cast<double>(m_canvas_width) / m_tile_width));
    m_tile_count_y = static_cast<std::size_t>(std::ceil(static_cast<double>(m_canvas_height) / m_tile_height));
    m_tile_count = m_tile_count_x * m_tile_count_y;
    m_pixel_count = m_canvas_width * m_canvas_height;
    m_channel_size = Pixel::size(m_pixel_format);
    m_pixel_size = m_channel_size * m_channel_count;
}

std::size_t get_pixels_size(
    const char*         what,
    const std::size_t   width,
    const std::size_t   height,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format)
{
    std::size_t pixel_count, pixel_size, size;
    // The builtin returns true on overflow and || stops there, so the last product is formed from
    // exact factors only.
    if (__builtin_mul_overflow(width, height, &pixel_count) ||
        __builtin_mul_overflow(channel_count, Pixel::size(pixel_format), &pixel_size) ||
        __builtin_mul_overflow(pixel_count, pixel_size, &size))
    {
        // The message lists the factors, since their product is what could not be represented.
        throw std::overflow_error(
            std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
            std::to_string(channel_count) + " x " + std::to_string(Pixel::size(pixel_format)) +
            " bytes holds more bytes than a size can count");
    }

    return size;
}

}   // namespace foundation
