/*
 * Overwrites the frame's tile in place with a constant colour; the factory only allocates
 * renderers.
 */
#include "renderer/kernel/rendering/debug/blanktilerenderer.h"

#include "renderer/kernel/rendering/debug/diagnosticrenderer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

namespace renderer
{

namespace
{
    class BlankTileRenderer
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
            frame.image().tile(tile_x, tile_y).clear(foundation::Color4f(0.0f, 0.0f, 0.0f, 1.0f));
        }
    };
}

void BlankTileRendererFactory::release()
{
    // Ends the factory alone; renderers it has made live until their own release().
    delete this;
}

ITileRenderer* BlankTileRendererFactory::create(const std::size_t thread_index)
{
    // The caller ends it through release(), which deletes it, hence new. With no state to keep per
    // thread, thread_index goes unused.
    return new BlankTileRenderer();
}

}   // namespace renderer
