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

    CanvasProperties(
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
        m_rcp_canvas_width = 1.0 / m_canvas_width;
        m_rcp_canvas_height = 1.0 / m_canvas_height;
        m_rcp_tile_width = 1.0 / m_tile_width;
        m_rcp_tile_height = 1.0 / m_tile_height;
        m_tile_count_x = static_cast<std::size_t>(std::ceil(static_cast<double>(m_canvas_width) / m_tile_width));
        m_tile_count_y = static_cast<std::size_t>(std::ceil(static_cast<double>(m_canvas_height) / m_tile_height));
        m_tile_count = m_tile_count_x * m_tile_count_y;
        m_pixel_count = m_canvas_width * m_canvas_height;
        m_channel_size = Pixel::size(m_pixel_format);
        m_pixel_size = m_channel_size * m_channel_count;
    }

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

}   // namespace foundation
