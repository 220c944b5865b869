#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/tile.h"

#include <cstddef>

namespace foundation
{

//
// Interface of everything that hands out the tiles of a canvas.
//

class ICanvas
  : public NonCopyable
{
  public:
    virtual ~ICanvas() = default;

    virtual const CanvasProperties& properties() const = 0;

    virtual Tile& tile(const std::size_t tile_x, const std::size_t tile_y) = 0;
    virtual const Tile& tile(const std::size_t tile_x, const std::size_t tile_y) const = 0;

    // First N components of pixel (x, y) of the canvas.
    template <typename Color> void get_pixel(const std::size_t x, const std::size_t y, Color& color) const;
    template <typename T> void get_pixel(const std::size_t x, const std::size_t y, T components[], const std::size_t count) const;

    // Writes the first N components of pixel (x, y) of the canvas.
    template <typename Color> void set_pixel(const std::size_t x, const std::size_t y, const Color& color);

    // Every pixel of every tile, tile rows outer.
    template <typename Color> void clear(const Color& value);
};


//
// ICanvas class implementation.
//

template <typename T>
inline void ICanvas::get_pixel(const std::size_t x, const std::size_t y, T components[], const std::size_t count) const
{
    const CanvasProperties& props = properties();
    const Tile& t = tile(x / props.m_tile_width, y / props.m_tile_height);
    t.get_pixel(x % props.m_tile_width, y % props.m_tile_height, components, count);
}

template <typename Color>
inline void ICanvas::get_pixel(const std::size_t x, const std::size_t y, Color& color) const
{
    get_pixel(x, y, &color[0], Color::Components);
}

template <typename Color>
inline void ICanvas::set_pixel(const std::size_t x, const std::size_t y, const Color& color)
{
    const CanvasProperties& props = properties();
    tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(x % props.m_tile_width, y % props.m_tile_height, color);
}

template <typename Color>
inline void ICanvas::clear(const Color& value)
{
    const CanvasProperties& props = properties();

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            tile(tx, ty).clear(value);
    }
}

}   // namespace foundation
