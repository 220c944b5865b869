/*
 * Computes every tile of a texture up front from a function of the texel position and keeps the
 * tiles until the texture dies. Loading a tile lends a plain pointer into that store and unloading
 * only counts, so a test can compare the two counters to see whether each load was matched by an
 * unload. The constructor's tile order and the index in load_tile have to agree.
 */
#include "renderer/meta/tests/texturetestutils.h"

#include "renderer/modeling/input/texturesource.h"

#include "foundation/image/tile.h"

namespace renderer {
namespace texture_test {

MemoryTexture::MemoryTexture(
    const char*                         name,
    const foundation::CanvasProperties& props,
    const TexelFunction&                texel)
  : Texture(name, ParamArray())
  , m_props(props)
  , m_load_count(0)
  , m_unload_count(0)
{
    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            // Tiles in the last column or row may be smaller: a canvas 10 wide with tiles of 4 has
            // widths 4, 4 and 2.
            const std::size_t width = props.get_tile_width(tx);
            const std::size_t height = props.get_tile_height(ty);

            std::unique_ptr<foundation::Tile> tile(
                new foundation::Tile(width, height, props.m_channel_count, props.m_pixel_format));

            for (std::size_t y = 0; y < height; ++y)
            {
                for (std::size_t x = 0; x < width; ++x)
                {
                    // The offset uses the nominal tile size, not the width of this tile: in the
                    // example above the last tile starts at 2 * 4 = 8, while its own width would
                    // give 4.
                    const foundation::Color4f c = texel(tx * props.m_tile_width + x, ty * props.m_tile_height + y);
                    // The color holds four floats, so the canvas may have at most four channels.
                    tile->set_pixel(x, y, &c[0], props.m_channel_count);
                }
            }

            // Row by row, the order load_tile relies on.
            m_tiles.push_back(std::move(tile));
        }
    }
}

// Out of line, where Tile is a complete type.
MemoryTexture::~MemoryTexture() = default;

void MemoryTexture::release()
{
    // The texture must have been allocated with new, as make_texture does, and can't be used after
    // this call.
    delete this;
}

const char* MemoryTexture::get_model() const
{
    return "memory_test_texture";
}

foundation::ColorSpace MemoryTexture::get_color_space() const
{
    return foundation::ColorSpaceLinearRGB;
}

const foundation::CanvasProperties& MemoryTexture::properties()
{
    return m_props;
}

Source* MemoryTexture::create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance)
{
    return new TextureSource(scope_uid, texture_instance);
}

foundation::Tile* MemoryTexture::load_tile(const std::size_t tile_x, const std::size_t tile_y)
{
    ++m_load_count;
    // With 3 tiles across, tile (1, 2) is entry 2 * 3 + 1 = 7. The indices aren't checked here,
    // and the texture keeps ownership, so the caller must not delete the tile.
    return m_tiles[tile_y * m_props.m_tile_count_x + tile_x].get();
}

void MemoryTexture::unload_tile(const std::size_t tile_x, const std::size_t tile_y, const foundation::Tile* tile)
{
    // Nothing is freed: the tile stays in m_tiles and can be lent again.
    ++m_unload_count;
}

foundation::auto_release_ptr<MemoryTexture> make_texture(
    const char*                         name,
    const foundation::CanvasProperties& props,
    const TexelFunction&                texel)
{
    return foundation::auto_release_ptr<MemoryTexture>(new MemoryTexture(name, props, texel));
}

foundation::CanvasProperties make_canvas(
    const std::size_t                   width,
    const std::size_t                   height,
    const std::size_t                   tile_width,
    const std::size_t                   tile_height,
    const std::size_t                   channel_count,
    const foundation::PixelFormat       pixel_format)
{
    return foundation::CanvasProperties(width, height, tile_width, tile_height, channel_count, pixel_format);
}

}   // namespace texture_test
}   // namespace renderer
