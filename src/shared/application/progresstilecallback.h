#pragma once

#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/tilecallbackbase.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/stopwatch.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace foundation { class Logger; }
namespace renderer { class Frame; }

namespace lanterrow {
namespace shared {

//
// The progress of a tiled render of a given number of passes, counted over the frame's
// main image as tiles end, with the wall-clock time since the first pass began: what
// progress callbacks report. Not thread-safe: see ProgressCountingTileCallback.
//

class TileProgress
{
  public:
    explicit TileProgress(const std::size_t pass_count);

    // Starts the clock before the first pass; later passes leave it running.
    void on_tiled_frame_begin();

    // Counts the tile and reads the clock. False for a tile beyond the render's extent
    // (one of a second render), of which nothing is to be reported.
    bool on_tile_end(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y);

    // As of the last tile counted.
    std::size_t get_rendered_pixels() const;
    double get_elapsed_seconds() const;
    bool is_complete() const;

    // The share of the pixels of all passes rendered ("37.5%"), "infinite" for a frame
    // without pixels of which some were rendered, else "n/a".
    std::string get_done_text() const;

    // Every remaining tile is assumed to take the average time of those done so far.
    double get_remaining_seconds() const;

  private:
    const std::size_t                                           m_pass_count;
    std::size_t                                                 m_rendered_pixels;
    std::size_t                                                 m_total_pixels;
    std::size_t                                                 m_rendered_tiles;
    std::size_t                                                 m_total_tiles;
    double                                                      m_elapsed;
    foundation::Stopwatch<foundation::DefaultWallclockTimer>    m_stopwatch;
};

//
// A tile callback that counts the progress of a render under a lock, as the rendering
// threads end tiles concurrently, and hands it to report() under the same lock after
// every tile within the render's extent: reports come in completion order.
//

class ProgressCountingTileCallback
  : public renderer::TileCallbackBase
{
  public:
    explicit ProgressCountingTileCallback(const std::size_t pass_count);

    // Runs before each pass; the clock starts with the first one only.
    void on_tiled_frame_begin(const renderer::Frame* frame) override;

    void on_tile_end(
        const renderer::Frame*  frame,
        const std::size_t       tile_x,
        const std::size_t       tile_y) override;

  protected:
    // Guards the progress, and whatever a derived callback reports from.
    std::mutex      m_mutex;

    virtual void report(const TileProgress& progress) = 0;

  private:
    TileProgress    m_progress;
};

//
// Makes the callback that logs the progress of a tiled render after every finished
// tile: the share of pixels done and an estimate of the remaining time. Every callback
// handed out is one shared callback, owned by the factory, so the counts cover the whole
// frame whatever thread finishes a tile; releasing a callback does nothing. The counts
// only grow: a factory serves one render of the given number of passes.
//

class ProgressTileCallbackFactory
  : public renderer::ITileCallbackFactory
{
  public:
    ProgressTileCallbackFactory(foundation::Logger& logger, const std::size_t pass_count);
    ~ProgressTileCallbackFactory() override;

    void release() override;

    // The shared callback; the factory keeps ownership.
    renderer::ITileCallback* create() override;

  private:
    std::unique_ptr<renderer::ITileCallback> m_callback;
};

}   // namespace shared
}   // namespace lanterrow
