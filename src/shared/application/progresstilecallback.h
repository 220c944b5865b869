#pragma once

#include "renderer/kernel/rendering/itilecallback.h"

#include <cstddef>
#include <memory>

namespace foundation { class Logger; }

namespace lanterrow {
namespace shared {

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
