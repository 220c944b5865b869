#pragma once

#include "foundation/image/pixel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation
{

//
// A rectangle of pixels stored as one contiguous, row-major array of interleaved
// components of one pixel format, on its own or on caller storage.
//

class Tile
{
  public:
    // Allocates an uninitialized array unless storage is given (which the tile does not
    // own); throws std::overflow_error when the pixels are more bytes than a size can count.
    Tile(
        const std::size_t   width,
        const std::size_t   height,
        const std::size_t   channel_count,
        const PixelFormat   pixel_format,
        std::uint8_t*       storage = nullptr);

    // Copy of a tile in another pixel format.
    Tile(
        const Tile&         tile,
        const PixelFormat   pixel_format,
        std::uint8_t*       storage = nullptr);

    // Copy of a tile in another pixel format with channels reordered or dropped (see Pixel).
    Tile(
        const Tile&         tile,
        const PixelFormat   pixel_format,
        const std::size_t*  shuffle_table,
        std::uint8_t*       storage = nullptr);

    // Always allocates its own array.
    Tile(const Tile& rhs);

    Tile& operator=(const Tile&) = delete;

    // Virtual: derived tiles are released and destroyed through this type.
    virtual ~Tile();

    // Destroys the tile, whatever its derived type.
    void release();

    // Width, height and channel count must match; formats may differ.
    void copy_from(const Tile& source);

    std::size_t get_memory_size() const;

    PixelFormat get_pixel_format() const { return m_pixel_format; }
    std::size_t get_width() const { return m_width; }
    std::size_t get_height() const { return m_height; }
    std::size_t get_channel_count() const { return m_channel_count; }
    std::size_t get_pixel_count() const { return m_pixel_count; }
    std::size_t get_pixel_size() const { return m_pixel_size; }
    std::size_t get_size() const { return m_array_size; }
    std::uint8_t* get_storage() const { return m_pixel_array; }

    std::uint8_t* pixel(const std::size_t x, const std::size_t y) const
    {
        return pixel(y * m_width + x);
    }

    std::uint8_t* pixel(const std::size_t i) const
    {
        return m_pixel_array + i * m_pixel_size;
    }

    std::uint8_t* component(const std::size_t x, const std::size_t y, const std::size_t c) const
    {
        return pixel(x, y) + c * m_channel_size;
    }

    std::uint8_t* component(const std::size_t i, const std::size_t c) const
    {
        return pixel(i) + c * m_channel_size;
    }

    // Write the first N components of a pixel; the others keep their values.
    template <typename Color> void set_pixel(const std::size_t x, const std::size_t y, const Color& color);
    template <typename Color> void set_pixel(const std::size_t i, const Color& color);
    template <typename T> void set_pixel(const std::size_t x, const std::size_t y, const T components[], const std::size_t count);
    template <typename T> void set_pixel(const std::size_t i, const T components[], const std::size_t count);

    // Read the first N components of a pixel.
    template <typename Color> void get_pixel(const std::size_t x, const std::size_t y, Color& color) const;
    template <typename Color> void get_pixel(const std::size_t i, Color& color) const;
    template <typename T> void get_pixel(const std::size_t x, const std::size_t y, T components[], const std::size_t count) const;
    template <typename T> void get_pixel(const std::size_t i, T components[], const std::size_t count) const;

    // One component of a pixel.
    template <typename T> void set_component(const std::size_t x, const std::size_t y, const std::size_t c, const T value);
    template <typename T> void set_component(const std::size_t i, const std::size_t c, const T value);
    template <typename T> T get_component(const std::size_t x, const std::size_t y, const std::size_t c) const;
    template <typename T> T get_component(const std::size_t i, const std::size_t c) const;

    // Fill every pixel with one value (as many of its components as the tile has channels).
    template <typename Color> void clear(const Color& value);

  protected:
    std::size_t     m_width;
    std::size_t     m_height;
    std::size_t     m_channel_count;
    PixelFormat     m_pixel_format;
    std::size_t     m_pixel_count;
    std::size_t     m_channel_size;
    std::size_t     m_pixel_size;
    std::size_t     m_array_size;
    std::uint8_t*   m_pixel_array;
    bool            m_own_storage;

    // Copy pixel 0 over the first row, then the first row over every other row.
    void replicate_first_pixel();
};


//
// Tile class implementation. Colors are any type with a component type
// ValueType, a component count Components and operator[].
//

template <typename T>
inline void Tile::set_pixel(const std::size_t i, const T components[], const std::size_t count)
{
    // Components beyond the tile's channels are dropped, never written into the next pixel.
    const std::size_t n = count < m_channel_count ? count : m_channel_count;
    Pixel::convert_to_format(components, components + n, 1, m_pixel_format, pixel(i), 1);
}

template <typename T>
inline void Tile::set_pixel(const std::size_t x, const std::size_t y, const T components[], const std::size_t count)
{
    set_pixel(y * m_width + x, components, count);
}

template <typename Color>
inline void Tile::set_pixel(const std::size_t i, const Color& color)
{
    set_pixel(i, &color[0], Color::Components);
}

template <typename Color>
inline void Tile::set_pixel(const std::size_t x, const std::size_t y, const Color& color)
{
    set_pixel(y * m_width + x, &color[0], Color::Components);
}

template <typename T>
inline void Tile::get_pixel(const std::size_t i, T components[], const std::size_t count) const
{
    // Components beyond the tile's channels are left unchanged.
    const std::size_t n = count < m_channel_count ? count : m_channel_count;
    const std::uint8_t* src = pixel(i);
    Pixel::convert_from_format(m_pixel_format, src, src + n * m_channel_size, 1, components, 1);
}

template <typename T>
inline void Tile::get_pixel(const std::size_t x, const std::size_t y, T components[], const std::size_t count) const
{
    get_pixel(y * m_width + x, components, count);
}

template <typename Color>
inline void Tile::get_pixel(const std::size_t i, Color& color) const
{
    get_pixel(i, &color[0], Color::Components);
}

template <typename Color>
inline void Tile::get_pixel(const std::size_t x, const std::size_t y, Color& color) const
{
    get_pixel(y * m_width + x, &color[0], Color::Components);
}

template <typename T>
inline void Tile::set_component(const std::size_t i, const std::size_t c, const T value)
{
    Pixel::convert_to_format(&value, &value + 1, 1, m_pixel_format, component(i, c), 1);
}

template <typename T>
inline void Tile::set_component(const std::size_t x, const std::size_t y, const std::size_t c, const T value)
{
    set_component(y * m_width + x, c, value);
}

template <typename T>
inline T Tile::get_component(const std::size_t i, const std::size_t c) const
{
    T value = T();
    const std::uint8_t* src = component(i, c);
    Pixel::convert_from_format(m_pixel_format, src, src + m_channel_size, 1, &value, 1);
    return value;
}

template <typename T>
inline T Tile::get_component(const std::size_t x, const std::size_t y, const std::size_t c) const
{
    return get_component<T>(y * m_width + x, c);
}

template <typename Color>
inline void Tile::clear(const Color& value)
{
    if (m_pixel_count == 0)
        return;

    // Channels beyond the value's components become 0; the value is never read past its end.
    const std::size_t n = Color::Components < m_channel_count ? Color::Components : m_channel_count;
    if (n < m_channel_count)
        std::memset(m_pixel_array, 0, m_pixel_size);

    Pixel::convert_to_format(&value[0], &value[0] + n, 1, m_pixel_format, m_pixel_array, 1);
    replicate_first_pixel();
}

}   // namespace foundation
