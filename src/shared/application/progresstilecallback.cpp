#include "shared/application/progresstilecallback.h"

#include "renderer/kernel/rendering/tilecallbackbase.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <mutex>
#include <string>

namespace lanterrow {
namespace shared {

namespace
{
    //
    // Counts the finished tiles of all passes under a lock, as the worker threads end
    // tiles concurrently; messages therefore come in completion order.
    //

    class ProgressTileCallback
      : public renderer::TileCallbackBase
    {
      public:
        ProgressTileCallback(foundation::Logger& logger, const std::size_t pass_count)
          : m_logger(logger)
          , m_pass_count(pass_count)
          , m_rendered_pixels(0)
          , m_rendered_tiles(0)
        {
        }

        // Owned by the factory.
        void release() override
        {
        }

        // Runs before each pass; the stopwatch starts with the first one only.
        void on_tiled_frame_begin(const renderer::Frame* frame) override
        {
            if (m_rendered_pixels == 0)
                m_stopwatch.start();
        }

        void on_tile_end(
            const renderer::Frame*  frame,
            const std::size_t       tile_x,
            const std::size_t       tile_y) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);

            const foundation::Image& image = frame->image();
            const foundation::CanvasProperties& props = image.properties();

            m_rendered_pixels += image.tile(tile_x, tile_y).get_pixel_count();

            const std::size_t total_pixels = m_pass_count * props.m_pixel_count;
            const std::size_t total_tiles = m_pass_count * props.m_tile_count;

            ++m_rendered_tiles;

            const double elapsed = m_stopwatch.measure().get_seconds();

            // Tiles beyond the render's extent, such as those of a second render.
            if (m_rendered_tiles > total_tiles)
                return;

            const std::string done =
                total_pixels != 0 ? foundation::pretty_scalar(100.0 * m_rendered_pixels / total_pixels, 1) + "%" :
                m_rendered_pixels > 0 ? "infinite" :
                "n/a";

            // Every remaining tile is assumed to take the average time of those done so far.
            const double remaining = (total_tiles - m_rendered_tiles) * elapsed / m_rendered_tiles;

            LOG_INFO(
                m_logger,
                "rendering, %s done; about %s remaining...",
                done.c_str(),
                foundation::pretty_time(remaining, 1).c_str());
        }

      private:
        foundation::Logger&                                     m_logger;
        const std::size_t                                       m_pass_count;
        std::mutex                                              m_mutex;
        std::size_t                                             m_rendered_pixels;
        std::size_t                                             m_rendered_tiles;
        foundation::Stopwatch<foundation::DefaultWallclockTimer> m_stopwatch;
    };
}

ProgressTileCallbackFactory::ProgressTileCallbackFactory(
    foundation::Logger&     logger,
    const std::size_t       pass_count)
  : m_callback(new ProgressTileCallback(logger, pass_count))
{
}

ProgressTileCallbackFactory::~ProgressTileCallbackFactory() = default;

void ProgressTileCallbackFactory::release()
{
    delete this;
}

renderer::ITileCallback* ProgressTileCallbackFactory::create()
{
    return m_callback.get();
}

}   // namespace shared
}   // namespace lanterrow
