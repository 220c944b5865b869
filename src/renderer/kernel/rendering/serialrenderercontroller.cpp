/*
 * Passes tile events from the threads that raise them to the thread that drives the render,
 * through one queue under one mutex. Producers append a record and return; the draining thread
 * holds the mutex until the queue is empty, so producers wait while callbacks run. A slow tile
 * callback can therefore hold up rendering threads.
 */
#include "renderer/kernel/rendering/serialrenderercontroller.h"

#include "renderer/kernel/rendering/itilecallback.h"

#include <deque>
#include <mutex>

namespace renderer
{

// The mutex guards every access to the deque, for appending as well as for draining.
struct SerialRendererController::Impl
{
    std::mutex                          m_mutex;
    std::deque<PendingTileCallback>     m_pending;
};

SerialRendererController::SerialRendererController(
    IRendererController*    controller,
    ITileCallback*          tile_callback)
  : impl(new Impl())
  , m_controller(controller)
  , m_tile_callback(tile_callback)
{
}

SerialRendererController::~SerialRendererController() = default;

void SerialRendererController::on_rendering_begin()
{
    m_controller->on_rendering_begin();
}

void SerialRendererController::on_rendering_success()
{
    // Drained first so that the tile callback has seen all events queued so far when the
    // controller learns of the success. If a callback throws, the success is not forwarded.
    exec_callbacks();
    m_controller->on_rendering_success();
}

void SerialRendererController::on_rendering_abort()
{
    // An abort does not discard events: tiles reported before it are still delivered.
    exec_callbacks();
    m_controller->on_rendering_abort();
}

void SerialRendererController::on_rendering_pause()
{
    // Does not drain: events queued by now wait for the next progress, success or abort event.
    m_controller->on_rendering_pause();
}

void SerialRendererController::on_rendering_resume()
{
    m_controller->on_rendering_resume();
}

void SerialRendererController::on_frame_begin()
{
    m_controller->on_frame_begin();
}

void SerialRendererController::on_frame_end()
{
    // Queued tile events are not delivered here, so the tile callback may get those of this frame
    // after the controller has seen its end.
    m_controller->on_frame_end();
}

void SerialRendererController::on_progress()
{
    exec_callbacks();
    m_controller->on_progress();
}

IRendererController::Status SerialRendererController::get_status() const
{
    // Takes no lock, so a status query does not wait for a delivery in progress.
    return m_controller->get_status();
}

// The record is copied but the frame is only pointed to, so the frame must stay alive until the
// event has been delivered.
void SerialRendererController::add(const PendingTileCallback& pending)
{
    const std::lock_guard<std::mutex> lock(impl->m_mutex);
    impl->m_pending.push_back(pending);
}

void SerialRendererController::add_on_tiled_frame_begin_callback(const Frame* frame)
{
    // The zeros merely fill the tile coordinates, which delivery does not read for events about a
    // whole frame.
    add({ PendingTileCallback::TiledFrameBegin, frame, 0, 0 });
}

void SerialRendererController::add_on_tiled_frame_end_callback(const Frame* frame)
{
    add({ PendingTileCallback::TiledFrameEnd, frame, 0, 0 });
}

void SerialRendererController::add_on_tile_begin_callback(
    const Frame*        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y)
{
    add({ PendingTileCallback::TileBegin, frame, tile_x, tile_y });
}

void SerialRendererController::add_on_tile_end_callback(
    const Frame*        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y)
{
    add({ PendingTileCallback::TileEnd, frame, tile_x, tile_y });
}

void SerialRendererController::add_on_progressive_frame_update_callback(const Frame* frame)
{
    add({ PendingTileCallback::ProgressiveFrameUpdate, frame, 0, 0 });
}

void SerialRendererController::exec_callbacks()
{
    // Held across the callbacks. The mutex is not recursive, which is why a callback must not
    // queue an event from inside its own delivery.
    const std::lock_guard<std::mutex> lock(impl->m_mutex);

    while (!impl->m_pending.empty())
    {
        // Refers to the element in the queue and dangles after pop_front(), so it must not be used
        // beyond that call.
        const PendingTileCallback& pending = impl->m_pending.front();

        switch (pending.m_type)
        {
          case PendingTileCallback::TiledFrameBegin:
            m_tile_callback->on_tiled_frame_begin(pending.m_frame);
            break;

          case PendingTileCallback::TiledFrameEnd:
            m_tile_callback->on_tiled_frame_end(pending.m_frame);
            break;

          case PendingTileCallback::TileBegin:
            m_tile_callback->on_tile_begin(pending.m_frame, pending.m_x, pending.m_y);
            break;

          case PendingTileCallback::TileEnd:
            m_tile_callback->on_tile_end(pending.m_frame, pending.m_x, pending.m_y);
            break;

          case PendingTileCallback::ProgressiveFrameUpdate:
            m_tile_callback->on_progressive_frame_update(pending.m_frame);
            break;
        }

        // Removed only once delivered, so that a throwing callback leaves it queued.
        impl->m_pending.pop_front();
    }
}

}   // namespace renderer
