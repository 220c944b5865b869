/*
 * Writes a fixed pattern straight into the frame's tile, which makes tile borders and orientation
 * visible. The grey pass covers every pixel first and the four corners are painted over it, so the
 * corner writes have to stay last.
 */
#include "renderer/kernel/rendering/debug/debugtilerenderer.h"

#include "renderer/kernel/rendering/debug/diagnosticrenderer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

namespace renderer
{

namespace
{
    class DebugTileRenderer
      : public DiagnosticRenderer<ITileRenderer>
    {
      public:
        void render_tile(
            const Frame&                frame,
            const std::size_t           tile_x,
            const std::size_t           tile_y,
            const std::uint32_t         pass_hash,
            foundation::IAbortSwitch&   abort_switch) override
        {
            foundation::Tile& tile = frame.image().tile(tile_x, tile_y);

            const std::size_t w = tile.get_width();
            const std::size_t h = tile.get_height();

            for (std::size_t y = 0; y < h; ++y)
            {
                for (std::size_t x = 0; x < w; ++x)
                {
                    // Neighbours differ in the parity of x + y: pixel (0, 0) gets 0.6 and pixel
                    // (1, 0) gets 0.8.
                    const float v = ((x + y) % 2) * 0.2f + 0.6f;
                    tile.set_pixel(x, y, foundation::Color4f(v, v, v, 1.0f));
                }
            }

            // In this order, so that a 1 x 1 tile ends blue.
            tile.set_pixel(0, 0, foundation::Color4f(1.0f, 0.0f, 0.0f, 1.0f));
            // The last column is w - 1, so the tile must be at least one pixel wide. At a width of
            // exactly one, green replaces red here.
            tile.set_pixel(w - 1, 0, foundation::Color4f(0.0f, 1.0f, 0.0f, 1.0f));
            tile.set_pixel(0, h - 1, foundation::Color4f(1.0f, 1.0f, 1.0f, 1.0f));
            // On a tile one pixel high, white has replaced red and this blue replaces green.
            tile.set_pixel(w - 1, h - 1, foundation::Color4f(0.0f, 0.0f, 1.0f, 1.0f));
        }
    };
}

void DebugTileRendererFactory::release()
{
    delete this;
}

ITileRenderer* DebugTileRendererFactory::create(const std::size_t thread_index)
{
    return new DebugTileRenderer();
}

}   // namespace renderer
