/*
 * Turns finished tiles into log lines that give the share done and a time estimate. The factory
 * hands out its callback; each tile end passes through the counting base class, which takes the
 * lock, updates the TileProgress and gives it to report(), where the line is formatted. The totals
 * are read from the frame at each tile end, so they are zero until the first one. The callback is
 * handed out as a raw pointer, so the factory has to outlive the rendering.
 */
#include "shared/application/progresstilecallback.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <mutex>
#include <string>

namespace lanterrow {
namespace shared {

TileProgress::TileProgress(const std::size_t pass_count)
  : m_pass_count(pass_count)
  , m_rendered_pixels(0)
  , m_total_pixels(0)
  , m_rendered_tiles(0)
  , m_total_tiles(0)
  , m_elapsed(0.0)
{
}

void TileProgress::on_tiled_frame_begin()
{
    // The pixel count doubles as the sign that rendering is under way: it is nonzero when a second
    // pass begins, so the stopwatch keeps the time of the first.
    if (m_rendered_pixels == 0)
        m_stopwatch.start();
}

bool TileProgress::on_tile_end(
    const renderer::Frame&  frame,
    const std::size_t       tile_x,
    const std::size_t       tile_y)
{
    const foundation::Image& image = frame.image();
    const foundation::CanvasProperties& props = image.properties();

    m_rendered_pixels += image.tile(tile_x, tile_y).get_pixel_count();

    // Totals span all passes: 4 passes over a frame of 12 tiles make 48.
    m_total_pixels = m_pass_count * props.m_pixel_count;
    m_total_tiles = m_pass_count * props.m_tile_count;

    ++m_rendered_tiles;

    // Stored here rather than measured in the getters, so that the time belongs to the same tile
    // as the counts.
    m_elapsed = m_stopwatch.measure().get_seconds();

    // The tile is already counted, so with a total of 48 the 48th still gives true and the 49th
    // false.
    return m_rendered_tiles <= m_total_tiles;
}

std::size_t TileProgress::get_rendered_pixels() const
{
    return m_rendered_pixels;
}

double TileProgress::get_elapsed_seconds() const
{
    return m_elapsed;
}

bool TileProgress::is_complete() const
{
    return m_rendered_tiles >= m_total_tiles;
}

std::string TileProgress::get_done_text() const
{
    return
        m_total_pixels != 0 ? foundation::pretty_scalar(100.0 * m_rendered_pixels / m_total_pixels, 1) + "%" :
        m_rendered_pixels > 0 ? "infinite" :
        "n/a";
}

double TileProgress::get_remaining_seconds() const
{
    // The bounds prevent a division by zero and an unsigned subtraction that would wrap. With 12
    // of 48 tiles done in 30 seconds, 36 * 30 / 12 gives 90 seconds.
    return
        m_rendered_tiles > 0 && m_rendered_tiles < m_total_tiles
            ? (m_total_tiles - m_rendered_tiles) * m_elapsed / m_rendered_tiles
            : 0.0;
}

ProgressCountingTileCallback::ProgressCountingTileCallback(const std::size_t pass_count)
  : m_progress(pass_count)
{
}

void ProgressCountingTileCallback::on_tiled_frame_begin(const renderer::Frame* frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress.on_tiled_frame_begin();
}

void ProgressCountingTileCallback::on_tile_end(
    const renderer::Frame*  frame,
    const std::size_t       tile_x,
    const std::size_t       tile_y)
{
    // Held through report(), so an override must not lock m_mutex again.
    std::lock_guard<std::mutex> lock(m_mutex);

    if (m_progress.on_tile_end(*frame, tile_x, tile_y))
        report(m_progress);
}

namespace
{
    class ProgressTileCallback
      : public ProgressCountingTileCallback
    {
      public:
        ProgressTileCallback(foundation::Logger& logger, const std::size_t pass_count)
          : ProgressCountingTileCallback(pass_count)
          , m_logger(logger)
        {
        }

        // Owned by the factory.
        void release() override
        {
        }

      private:
        // Held by reference: the logger must outlive the callback.
        foundation::Logger&     m_logger;

        void report(const TileProgress& progress) override
        {
            LOG_INFO(
                m_logger,
                "rendering, %s done; about %s remaining...",
                progress.get_done_text().c_str(),
                foundation::pretty_time(progress.get_remaining_seconds(), 1).c_str());
        }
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
