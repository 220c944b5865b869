#pragma once

#include "renderer/kernel/rendering/irenderercontroller.h"

#include <cstddef>
#include <memory>

namespace renderer { class Frame; }
namespace renderer { class ITileCallback; }

namespace renderer
{

//
// Wraps a controller so that tile events raised on rendering threads reach one tile
// callback on the thread that drives the render. Any thread may queue events; they are
// delivered in queueing order by exec_callbacks(), which on_progress(),
// on_rendering_success() and on_rendering_abort() call before forwarding the event.
// The other events and the status are forwarded unchanged.
//
// Neither the controller nor the callback is owned. The callback runs with the queue's
// lock held and must not queue events on this controller. When it throws, the event
// being delivered and the later ones stay queued and the exception propagates.
// Events still queued at destruction are dropped.
//

class SerialRendererController
  : public IRendererController
{
  public:
    struct PendingTileCallback
    {
        enum Type
        {
            TiledFrameBegin         = 0,
            TiledFrameEnd           = 1,
            TileBegin               = 2,
            TileEnd                 = 3,
            ProgressiveFrameUpdate  = 4
        };

        Type            m_type;
        const Frame*    m_frame;
        std::size_t     m_x;
        std::size_t     m_y;
    };

    SerialRendererController(
        IRendererController*    controller,
        ITileCallback*          tile_callback);

    ~SerialRendererController() override;

    void on_rendering_begin() override;
    void on_rendering_success() override;
    void on_rendering_abort() override;
    void on_rendering_pause() override;
    void on_rendering_resume() override;

    void on_frame_begin() override;
    void on_frame_end() override;

    void on_progress() override;

    Status get_status() const override;

    // Callable from any thread.
    void add_on_tiled_frame_begin_callback(const Frame* frame);
    void add_on_tiled_frame_end_callback(const Frame* frame);
    void add_on_tile_begin_callback(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y);
    void add_on_tile_end_callback(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y);
    void add_on_progressive_frame_update_callback(const Frame* frame);

    // Delivers every queued event to the tile callback, oldest first.
    void exec_callbacks();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    IRendererController*    m_controller;
    ITileCallback*          m_tile_callback;

    void add(const PendingTileCallback& pending);
};

}   // namespace renderer
