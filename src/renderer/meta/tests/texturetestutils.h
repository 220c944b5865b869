#pragma once

#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/pixel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace foundation { class Tile; }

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
        const TexelFunction&                texel);

    ~MemoryTexture() override;

    void release() override;

    const char* get_model() const override;

    foundation::ColorSpace get_color_space() const override;

    const foundation::CanvasProperties& properties() override;

    Source* create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance) override;

    foundation::Tile* load_tile(const std::size_t tile_x, const std::size_t tile_y) override;

    void unload_tile(const std::size_t tile_x, const std::size_t tile_y, const foundation::Tile* tile) override;

    std::size_t get_load_count() const { return m_load_count; }
    std::size_t get_unload_count() const { return m_unload_count; }

  private:
    const foundation::CanvasProperties              m_props;
    std::vector<std::unique_ptr<foundation::Tile>>  m_tiles;
    std::size_t                                     m_load_count;
    std::size_t                                     m_unload_count;
};

foundation::auto_release_ptr<MemoryTexture> make_texture(
    const char*                         name,
    const foundation::CanvasProperties& props,
    const TexelFunction&                texel);

// A float RGBA canvas of the given size and tile size.
foundation::CanvasProperties make_canvas(
    const std::size_t                   width,
    const std::size_t                   height,
    const std::size_t                   tile_width,
    const std::size_t                   tile_height,
    const std::size_t                   channel_count = 4,
    const foundation::PixelFormat       pixel_format = foundation::PixelFormatFloat);

}   // namespace texture_test
}   // namespace renderer
