#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace foundation { class Logger; }
namespace lanterrow { namespace shared { class SuperLogger; } }
namespace renderer { class ITileCallbackFactory; }

namespace lanterrow {
namespace cli {

//
// Shows the progress of a tiled render on the console of the application's logger:
// the share done, the time elapsed, the pixel samples per second (when the number of
// samples per pixel is known) and the remaining time. On a terminal it is one line,
// rewritten in place as tiles end; elsewhere (a pipe, a log file) it is an info message
// when the first tile ends, then every few seconds, and when the last tile ends.
//
// While the display lives, the given logger (the library's global logger) reaches the
// application's console through the display, which clears the line before each message
// and draws it again after; the console target is restored on destruction. Tiles end
// on any rendering thread; the display locks its state. The loggers must outlive it.
//

class ProgressDisplay
  : public foundation::NonCopyable
{
  public:
    // samples_per_pixel is 0 when unknown.
    ProgressDisplay(
        shared::SuperLogger&    console,
        foundation::Logger&     logger,
        const bool              in_place,
        const std::size_t       pass_count,
        const std::size_t       samples_per_pixel);

    ~ProgressDisplay();

    // Its callbacks are one shared callback, owned by the display.
    renderer::ITileCallbackFactory& tile_callback_factory();

    // Leaves the line as last drawn, for the messages that follow the render.
    void finish();

    // True once a tile ended or a progressive frame was updated.
    bool is_anything_rendered() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace cli
}   // namespace lanterrow
