#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/icanvas.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"

#include <cstddef>

namespace foundation
{

//
// The library's in-memory picture: a canvas whose tiles are created, zero-filled,
// when first touched through either tile accessor. Holds no lock: creating a
// missing tile is not safe against concurrent access to the same tile.
//

class Image
  : public ICanvas
  , public IUnknown
{
  public:
    // No tile exists yet.
    Image(
        const std::size_t   canvas_width,
        const std::size_t   canvas_height,
        const std::size_t   tile_width,
        const std::size_t   tile_height,
        const std::size_t   channel_count,
        const PixelFormat   pixel_format);

    explicit Image(const CanvasProperties& props);

    // Every tile of the copy exists (missing source tiles are created, as zeros).
    Image(const Image& source);

    // Re-tiled copy in another pixel format.
    Image(
        const Image&        source,
        const std::size_t   tile_width,
        const std::size_t   tile_height,
        const PixelFormat   pixel_format);

    // Copy in another pixel format with channels reordered or dropped (see Pixel).
    Image(
        const Image&        source,
        const PixelFormat   pixel_format,
        const std::size_t*  shuffle_table);

    Image& operator=(const Image&) = delete;

    ~Image() override;

    void release() override;

    const CanvasProperties& properties() const override;

    Tile& tile(const std::size_t tile_x, const std::size_t tile_y) override;
    const Tile& tile(const std::size_t tile_x, const std::size_t tile_y) const override;

    // Replaces (and destroys) the tile at that position; the image takes ownership.
    void set_tile(const std::size_t tile_x, const std::size_t tile_y, Tile* tile);

    // Same canvas and tile geometry and channel count required; formats may differ.
    void copy_from(const Image& source);

  protected:
    CanvasProperties    m_props;
    Tile**              m_tiles;

  private:
    void allocate_tile_table();
    void destroy_tiles();
    void fill_converted(const Image& source);
    Tile* create_tile(const std::size_t tile_x, const std::size_t tile_y, const PixelFormat format) const;
};

}   // namespace foundation
