/*
 * Keeps an image as a row-major table of owned tile pointers, where null marks a tile that does
 * not exist yet. Plain construction makes only the table, and tile() adds zeroed tiles on demand.
 * The copying constructors fill every slot at once, either tile by tile when the tiling is kept or
 * pixel by pixel when it changes. They read through the source's tile(), so copying can add tiles
 * to the source.
 */
#include "foundation/image/image.h"

#include <cstring>
#include <memory>

namespace foundation
{

Image::Image(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format)
  : m_props(canvas_width, canvas_height, tile_width, tile_height, channel_count, pixel_format)
{
    allocate_tile_table();
}

Image::Image(const CanvasProperties& props)
  : m_props(props)
{
    allocate_tile_table();
}

Image::Image(const Image& source)
  : ICanvas()
  , IUnknown()
  , m_props(source.m_props)
{
    // Stays outside the try block: if this allocation throws, m_tiles holds no valid pointer for
    // destroy_tiles to free.
    allocate_tile_table();

    // The destructor does not run when a constructor throws, so the handler frees the table and
    // the tiles made so far. Slots not yet filled are null, which delete accepts.
    try
    {
        const ICanvas& src = source;
        for (std::size_t ty = 0; ty < m_props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < m_props.m_tile_count_x; ++tx)
                m_tiles[ty * m_props.m_tile_count_x + tx] = new Tile(src.tile(tx, ty));
        }
    }
    catch (...)
    {
        destroy_tiles();
        throw;
    }
}

Image::Image(
    const Image&        source,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    const PixelFormat   pixel_format)
  : m_props(
        source.m_props.m_canvas_width,
        source.m_props.m_canvas_height,
        tile_width,
        tile_height,
        source.m_props.m_channel_count,
        pixel_format)
{
    allocate_tile_table();

    try
    {
        fill_converted(source);
    }
    catch (...)
    {
        destroy_tiles();
        throw;
    }
}

void Image::fill_converted(const Image& source)
{
    const PixelFormat pixel_format = m_props.m_pixel_format;
    const ICanvas& src = source;
    const CanvasProperties& src_props = source.m_props;

    for (std::size_t ty = 0; ty < m_props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < m_props.m_tile_count_x; ++tx)
        {
            // Owned here until it is complete: a tile that is not yet in the table would be missed
            // by destroy_tiles if the conversion threw.
            std::unique_ptr<Tile> tile(create_tile(tx, ty, pixel_format));

            for (std::size_t y = 0; y < tile->get_height(); ++y)
            {
                for (std::size_t x = 0; x < tile->get_width(); ++x)
                {
                    // Goes through canvas coordinates because the tilings differ. With new tiles
                    // 32 wide and source tiles 64 wide, tx = 3 and x = 5 give cx = 101, which is
                    // column 37 of source tile 1.
                    const std::size_t cx = tx * m_props.m_tile_width + x;
                    const std::size_t cy = ty * m_props.m_tile_height + y;
                    const Tile& src_tile = src.tile(cx / src_props.m_tile_width, cy / src_props.m_tile_height);
                    const std::uint8_t* src_pixel =
                        src_tile.pixel(cx % src_props.m_tile_width, cy % src_props.m_tile_height);

                    Pixel::convert(
                        src_props.m_pixel_format,
                        src_pixel,
                        src_pixel + src_props.m_pixel_size,
                        1,
                        pixel_format,
                        tile->pixel(x, y),
                        1);
                }
            }

            m_tiles[ty * m_props.m_tile_count_x + tx] = tile.release();
        }
    }
}

Image::Image(
    const Image&        source,
    const PixelFormat   pixel_format,
    const std::size_t*  shuffle_table)
  : m_props(
        source.m_props.m_canvas_width,
        source.m_props.m_canvas_height,
        source.m_props.m_tile_width,
        source.m_props.m_tile_height,
        Pixel::get_dest_channel_count(source.m_props.m_channel_count, shuffle_table),
        pixel_format)
{
    allocate_tile_table();

    try
    {
        const ICanvas& src = source;
        for (std::size_t ty = 0; ty < m_props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < m_props.m_tile_count_x; ++tx)
            {
                m_tiles[ty * m_props.m_tile_count_x + tx] =
                    new Tile(src.tile(tx, ty), pixel_format, shuffle_table);
            }
        }
    }
    catch (...)
    {
        destroy_tiles();
        throw;
    }
}

Image::~Image()
{
    destroy_tiles();
}

void Image::destroy_tiles()
{
    // Must run only once per table, since the loop reads m_tiles, which is null afterwards.
    for (std::size_t i = 0; i < m_props.m_tile_count; ++i)
        delete m_tiles[i];

    delete[] m_tiles;
    m_tiles = nullptr;
}

void Image::release()
{
    // Requires an image created with new, which the caller must not touch afterwards.
    delete this;
}

const CanvasProperties& Image::properties() const
{
    return m_props;
}

Tile& Image::tile(const std::size_t tile_x, const std::size_t tile_y)
{
    // A reference to the slot, so that the assignment below stores the new tile in the table. With
    // 4 tiles per row, tile (1, 2) is slot 9; the indices are not checked. If create_tile throws,
    // the slot stays null and a later call tries again.
    Tile*& tile = m_tiles[tile_y * m_props.m_tile_count_x + tile_x];

    if (tile == nullptr)
    {
        tile = create_tile(tile_x, tile_y, m_props.m_pixel_format);
        std::memset(tile->get_storage(), 0, tile->get_size());
    }

    return *tile;
}

const Tile& Image::tile(const std::size_t tile_x, const std::size_t tile_y) const
{
    // Reading creates missing tiles too; they read as zero.
    return const_cast<Image*>(this)->tile(tile_x, tile_y);
}

void Image::set_tile(const std::size_t tile_x, const std::size_t tile_y, Tile* tile)
{
    Tile*& slot = m_tiles[tile_y * m_props.m_tile_count_x + tile_x];
    // References obtained from tile() for this position dangle from here on. The new tile must
    // come from new and must not be the one already in the slot; null is allowed and makes the
    // next tile() call create a zeroed tile.
    delete slot;
    slot = tile;
}

void Image::copy_from(const Image& source)
{
    const ICanvas& src = source;

    // The loop follows this image's tile counts and uses the same indices in the source, hence the
    // need for equal geometry.
    for (std::size_t ty = 0; ty < m_props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < m_props.m_tile_count_x; ++tx)
            tile(tx, ty).copy_from(src.tile(tx, ty));
    }
}

void Image::allocate_tile_table()
{
    m_tiles = new Tile*[m_props.m_tile_count];

    // new[] leaves the pointers indeterminate, but tile() and destroy_tiles rely on null for
    // missing tiles.
    for (std::size_t i = 0; i < m_props.m_tile_count; ++i)
        m_tiles[i] = nullptr;
}

Tile* Image::create_tile(const std::size_t tile_x, const std::size_t tile_y, const PixelFormat format) const
{
    // Leaves storing and filling the tile to the caller: tile() zeroes it, fill_converted writes
    // each pixel.
    return new Tile(
        m_props.get_tile_width(tile_x),
        m_props.get_tile_height(tile_y),
        m_props.m_channel_count,
        format);
}

}   // namespace foundation
