/*
 * Renders a tile by walking a precomputed list of pixel positions and handing each one that lies
 * in the crop box to the thread's pixel renderer. Samples gather in a framebuffer leased from a
 * factory for the length of one render_tile call, and reach the tile only in the develop step
 * after the last pixel. Leaving early therefore skips the develop step, and the lease still
 * returns the framebuffer. The pixel list is built once per renderer and reused for every tile.
 */
#include "renderer/kernel/rendering/generic/generictilerenderer.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/ordering.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/statistics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // A framebuffer handed back to its factory however the tile ends.
    class FrameBufferLease
      : public NonCopyable
    {
      public:
        // Takes charge of a framebuffer that the same factory has created; the factory must
        // outlive the lease.
        FrameBufferLease(IShadingResultFrameBufferFactory& factory, ShadingResultFrameBuffer* framebuffer)
          : m_factory(factory)
          , m_framebuffer(framebuffer)
        {
        }

        // Runs on normal return, on an early return after an abort and while an exception unwinds,
        // so render_tile needs no cleanup code of its own.
        ~FrameBufferLease()
        {
            m_factory.destroy(m_framebuffer);
        }

        // Const applies to the lease's pointer and not to what it points to, so a const lease
        // still gives a framebuffer that can be written.
        ShadingResultFrameBuffer& get() const
        {
            return *m_framebuffer;
        }

      private:
        IShadingResultFrameBufferFactory&   m_factory;
        ShadingResultFrameBuffer*           m_framebuffer;
    };

    // Holds the state that one rendering thread reuses from tile to tile: its pixel renderer, its
    // AOV accumulators and the pixel order.
    class GenericTileRenderer
      : public ITileRenderer
    {
      public:
        GenericTileRenderer(
            const Frame&                        frame,
            IPixelRendererFactory*              pixel_renderer_factory,
            IShadingResultFrameBufferFactory*   framebuffer_factory,
            const std::size_t                   thread_index)
          : m_pixel_renderer(pixel_renderer_factory->create(thread_index))
          , m_aov_accumulators(frame)
          , m_framebuffer_factory(framebuffer_factory)
        {
            // The order is computed for the nominal tile size, so one list serves all tiles;
            // render_tile filters out positions that a given tile doesn't render.
            const CanvasProperties& props = frame.image().properties();

            std::vector<std::size_t> ordering;
            ordering.reserve(props.m_tile_width * props.m_tile_height);
            hilbert_ordering(ordering, props.m_tile_width, props.m_tile_height);

            m_pixel_ordering.reserve(ordering.size());

            for (const std::size_t index : ordering)
            {
                // Splits a row-by-row index into a column and a row: with tiles 64 pixels wide,
                // index 130 becomes (130 % 64, 130 / 64) = (2, 2).
                m_pixel_ordering.emplace_back(
                    static_cast<int>(index % props.m_tile_width),
                    static_cast<int>(index / props.m_tile_width));
            }
        }

        void release() override
        {
            // The object destroys itself, so it must have been made with new, as the factory does,
            // and must not be used after this call.
            delete this;
        }

        void print_settings() const override
        {
            m_pixel_renderer->print_settings();
        }

        void render_tile(
            const Frame&                frame,
            const std::size_t           tile_x,
            const std::size_t           tile_y,
            const std::uint32_t         pass_hash,
            IAbortSwitch&               abort_switch) override
        {
            const CanvasProperties& props = frame.image().properties();
            Tile& tile = frame.image().tile(tile_x, tile_y);
            TileStack aov_tiles = frame.aov_images().tiles(tile_x, tile_y);

            const AABB2u crop_box = frame.get_tile_crop_box(tile_x, tile_y);

            // The bounds are inclusive, so a minimum equal to the maximum is still one pixel and
            // only a minimum above the maximum means empty. Returning here comes before any
            // on_tile_begin call and before a framebuffer is created, so there is nothing to undo.
            if (crop_box.min[0] > crop_box.max[0] || crop_box.min[1] > crop_box.max[1])
                return;

            // Image position of the tile's first pixel, from the nominal tile size: with 64-pixel
            // tiles, tile_x = 3 gives x0 = 192, and pixel 5 of that tile is image column 197.
            const int x0 = static_cast<int>(tile_x * props.m_tile_width);
            const int y0 = static_cast<int>(tile_y * props.m_tile_height);
            // A signed copy of the box, so that it compares with the signed pixel positions
            // without mixing signedness.
            const AABB2i tile_bbox(crop_box);

            m_pixel_renderer->on_tile_begin(frame, tile_x, tile_y, tile, aov_tiles);
            // The accumulators are told the pixel renderer's largest sample count per pixel before
            // the first pixel is rendered.
            m_aov_accumulators.on_tile_begin(frame, tile_x, tile_y, m_pixel_renderer->get_max_samples_per_pixel());

            // Created for this tile's crop box and handed back when this scope ends, whichever way
            // that happens.
            const FrameBufferLease framebuffer(
                *m_framebuffer_factory,
                m_framebuffer_factory->create(frame, tile_x, tile_y, crop_box));

            for (const Vector2i& pt : m_pixel_ordering)
            {
                // Checked before each pixel, so an abort costs at most the pixel in progress,
                // which gets the same switch.
                if (abort_switch.is_aborted())
                    return;

                // Both ends belong to the box: with min 10 and max 20, columns 10 to 20 are
                // rendered, 11 in all.
                if (pt[0] < tile_bbox.min[0] || pt[0] > tile_bbox.max[0] ||
                    pt[1] < tile_bbox.min[1] || pt[1] > tile_bbox.max[1])
                    continue;

                m_pixel_renderer->render_pixel(
                    frame,
                    tile,
                    aov_tiles,
                    tile_bbox,
                    pass_hash,
                    Vector2i(x0 + pt[0], y0 + pt[1]),
                    pt,
                    m_aov_accumulators,
                    framebuffer.get(),
                    abort_switch);
            }

            // The last pixel may have been cut short by an abort.
            if (abort_switch.is_aborted())
                return;

            // Developing comes before the two on_tile_end calls, so the pixel renderer's hook
            // receives tiles that already hold the developed result.
            framebuffer.get().develop_to_tile(tile, aov_tiles);

            m_aov_accumulators.on_tile_end(frame, tile_x, tile_y);
            m_pixel_renderer->on_tile_end(frame, tile_x, tile_y, tile, aov_tiles);
        }

        StatisticsVector get_statistics() const override
        {
            return m_pixel_renderer->get_statistics();
        }

      private:
        auto_release_ptr<IPixelRenderer>    m_pixel_renderer;
        AOVAccumulatorContainer             m_aov_accumulators;
        IShadingResultFrameBufferFactory*   m_framebuffer_factory;
        std::vector<Vector2i>               m_pixel_ordering;      // pixels of a nominal tile
    };
}

GenericTileRendererFactory::GenericTileRendererFactory(
    const Frame&                        frame,
    IPixelRendererFactory*              pixel_renderer_factory,
    IShadingResultFrameBufferFactory*   framebuffer_factory,
    const ParamArray&                   params)
  : m_frame(frame)
  , m_pixel_renderer_factory(pixel_renderer_factory)
  , m_framebuffer_factory(framebuffer_factory)
{
}

void GenericTileRendererFactory::release()
{
    delete this;
}

ITileRenderer* GenericTileRendererFactory::create(const std::size_t thread_index)
{
    // Each call makes a separate renderer with its own pixel renderer for the thread index; the
    // caller ends it through release().
    return new GenericTileRenderer(m_frame, m_pixel_renderer_factory, m_framebuffer_factory, thread_index);
}

}   // namespace renderer
