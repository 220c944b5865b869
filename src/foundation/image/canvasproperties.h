#pragma once

#include "foundation/image/pixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// Geometry and pixel format of a canvas made of a grid of tiles. Tiles are laid out
// row-major; those of the last column and row are cut to what remains of the canvas.
//

class CanvasProperties
{
  public:
    std::size_t     m_canvas_width;
    std::size_t     m_canvas_height;
    std::size_t     m_tile_width;
    std::size_t     m_tile_height;
    std::size_t     m_channel_count;
    PixelFormat     m_pixel_format;
    double          m_rcp_canvas_width;
    double          m_rcp_canvas_height;
    double          m_rcp_tile_width;
    double          m_rcp_tile_height;
    std::size_t     m_tile_count_x;
    std::size_t     m_tile_count_y;
    std::size_t     m_tile_count;
    std::size_t     m_pixel_count;
    std::size_t     m_channel_size;
    std::size_t     m_pixel_size;

    CanvasProperties() = default;

    // Throws std::overflow_error when the canvas's pixels or bytes are more than a size
    // can count.
    CanvasProperties(
        const std::size_t   canvas_width,
        const std::size_t   canvas_height,
        const std::size_t   tile_width,
        const std::size_t   tile_height,
        const std::size_t   channel_count,
        const PixelFormat   pixel_format);

    // Width of the tiles of a tile column.
    std::size_t get_tile_width(const std::size_t tile_x) const
    {
        const std::size_t remaining = m_canvas_width - tile_x * m_tile_width;
        return m_tile_width < remaining ? m_tile_width : remaining;
    }

    // Height of the tiles of a tile row.
    std::size_t get_tile_height(const std::size_t tile_y) const
    {
        const std::size_t remaining = m_canvas_height - tile_y * m_tile_height;
        return m_tile_height < remaining ? m_tile_height : remaining;
    }
};

// The size in bytes of width x height pixels of the channels; throws std::overflow_error
// when their pixels or bytes are more than a size can count, its message naming them
// after what ("a tile", "an image").
std::size_t get_pixels_size(
    const char*         what,
    const std::size_t   width,
    const std::size_t   height,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format);

}   // namespace foundation
