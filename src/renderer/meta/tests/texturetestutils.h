#pragma once

#include "renderer/modeling/input/texturesource.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace renderer {
namespace texture_test {

// The colour of the texel (x, y) of a test texture.
typedef std::function<foundation::Color4f (std::size_t x, std::size_t y)> TexelFunction;

// A texture held in memory, tile by tile, in linear RGB. It lends its own tiles and
// counts how often they are lent and handed back.
class MemoryTexture
  : public Texture
{
  public:
    MemoryTexture(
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
                const std::size_t width = props.get_tile_width(tx);
                const std::size_t height = props.get_tile_height(ty);

                std::unique_ptr<foundation::Tile> tile(
                    new foundation::Tile(width, height, props.m_channel_count, props.m_pixel_format));

                for (std::size_t y = 0; y < height; ++y)
                {
                    for (std::size_t x = 0; x < width; ++x)
                    {
                        const foundation::Color4f c = texel(tx * props.m_tile_width + x, ty * props.m_tile_height + y);
                        tile->set_pixel(x, y, &c[0], props.m_channel_count);
                    }
                }

                m_tiles.push_back(std::move(tile));
            }
        }
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return "memory_test_texture";
    }

    foundation::ColorSpace get_color_space() const override
    {
        return foundation::ColorSpaceLinearRGB;
    }

    const foundation::CanvasProperties& properties() override
    {
        return m_props;
    }

    Source* create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance) override
    {
        return new TextureSource(scope_uid, texture_instance);
    }

    foundation::Tile* load_tile(const std::size_t tile_x, const std::size_t tile_y) override
    {
        ++m_load_count;
        return m_tiles[tile_y * m_props.m_tile_count_x + tile_x].get();
    }

    void unload_tile(const std::size_t tile_x, const std::size_t tile_y, const foundation::Tile* tile) override
    {
        ++m_unload_count;
    }

    std::size_t get_load_count() const { return m_load_count; }
    std::size_t get_unload_count() const { return m_unload_count; }

  private:
    const foundation::CanvasProperties              m_props;
    std::vector<std::unique_ptr<foundation::Tile>>  m_tiles;
    std::size_t                                     m_load_count;
    std::size_t                                     m_unload_count;
};

inline foundation::auto_release_ptr<MemoryTexture> make_texture(
    const char*                         name,
    const foundation::CanvasProperties& props,
    const TexelFunction&                texel)
{
    return foundation::auto_release_ptr<MemoryTexture>(new MemoryTexture(name, props, texel));
}

// A float RGBA canvas of the given size and tile size.
inline foundation::CanvasProperties make_canvas(
    const std::size_t                   width,
    const std::size_t                   height,
    const std::size_t                   tile_width,
    const std::size_t                   tile_height,
    const std::size_t                   channel_count = 4,
    const foundation::PixelFormat       pixel_format = foundation::PixelFormatFloat)
{
    return foundation::CanvasProperties(width, height, tile_width, tile_height, channel_count, pixel_format);
}

}   // namespace texture_test
}   // namespace renderer
