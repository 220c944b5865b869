/*
 * Builds, copies and frees the pixel arrays behind tiles. The converting and copying constructors
 * delegate to the first one, which fixes the sizes and picks the storage, and then fill the array.
 * The ownership flag set there decides whether the destructor frees it.
 */
#include "foundation/image/tile.h"

#include "foundation/image/canvasproperties.h"

#include <cstring>

namespace foundation
{

// Members initialize in declaration order, so the size check throws before anything is allocated.
Tile::Tile(
    const std::size_t   width,
    const std::size_t   height,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format,
    std::uint8_t*       storage)
  : m_width(width)
  , m_height(height)
  , m_channel_count(channel_count)
  , m_pixel_format(pixel_format)
  , m_pixel_count(width * height)
  , m_channel_size(Pixel::size(pixel_format))
  , m_pixel_size(m_channel_size * channel_count)
  , m_array_size(get_pixels_size("a tile", width, height, channel_count, pixel_format))
  , m_pixel_array(storage != nullptr ? storage : new std::uint8_t[m_array_size])
  , m_own_storage(storage == nullptr)
{
}

Tile::Tile(
    const Tile&         tile,
    const PixelFormat   pixel_format,
    std::uint8_t*       storage)
  : Tile(tile.m_width, tile.m_height, tile.m_channel_count, pixel_format, storage)
{
    copy_from(tile);
}

Tile::Tile(
    const Tile&         tile,
    const PixelFormat   pixel_format,
    const std::size_t*  shuffle_table,
    std::uint8_t*       storage)
  : Tile(
        tile.m_width,
        tile.m_height,
        Pixel::get_dest_channel_count(tile.m_channel_count, shuffle_table),
        pixel_format,
        storage)
{
    // The source's channel count bounds the reading, while this tile's own count, derived from the
    // table, sets the output layout.
    Pixel::convert_and_shuffle(
        tile.m_pixel_format,
        tile.m_channel_count,
        tile.m_pixel_array,
        tile.m_pixel_array + tile.m_array_size,
        m_pixel_format,
        m_channel_count,
        m_pixel_array,
        shuffle_table);
}

Tile::Tile(const Tile& rhs)
  : Tile(rhs.m_width, rhs.m_height, rhs.m_channel_count, rhs.m_pixel_format)
{
    std::memcpy(m_pixel_array, rhs.m_pixel_array, m_array_size);
}

Tile::~Tile()
{
    if (m_own_storage)
        delete[] m_pixel_array;
}

void Tile::release()
{
    // Requires a tile created with new and not touched afterwards.
    delete this;
}

void Tile::copy_from(const Tile& source)
{
    if (m_pixel_format == source.m_pixel_format)
        std::memcpy(m_pixel_array, source.m_pixel_array, source.m_array_size);
    else
    {
        // Strides of 1 treat both arrays as flat runs of components, which keeps channels aligned
        // only when the counts match.
        Pixel::convert(
            source.m_pixel_format,
            source.m_pixel_array,
            source.m_pixel_array + source.m_array_size,
            1,
            m_pixel_format,
            m_pixel_array,
            1);
    }
}

std::size_t Tile::get_memory_size() const
{
    // Pixels count even when the caller owns them.
    return sizeof(*this) + m_array_size;
}

void Tile::replicate_first_pixel()
{
    for (std::size_t x = 1; x < m_width; ++x)
        std::memcpy(m_pixel_array + x * m_pixel_size, m_pixel_array, m_pixel_size);

    const std::size_t row_size = m_width * m_pixel_size;
    // Needs the finished first row: with 4 x 3 pixels of 16 bytes, three 16-byte copies fill it,
    // then two 64-byte copies fill the rest.
    for (std::size_t y = 1; y < m_height; ++y)
        std::memcpy(m_pixel_array + y * row_size, m_pixel_array, row_size);
}

}   // namespace foundation
