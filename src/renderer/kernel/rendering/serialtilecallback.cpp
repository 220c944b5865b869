/*
 * Implements tile callbacks that turn each notification into an entry in a serial controller's
 * queue, and the factory that makes them. A callback's only state is the controller pointer, so
 * events of all callbacks from one factory end up in the same queue, in the order they are added.
 */
#include "renderer/kernel/rendering/serialtilecallback.h"

#include "renderer/kernel/rendering/serialrenderercontroller.h"

#include <cstddef>

namespace renderer
{

namespace
{
    // Queues each event on the controller; nothing reaches the final callback directly.
    class SerialTileCallback
      : public ITileCallback
    {
      public:
        explicit SerialTileCallback(SerialRendererController* controller)
          : m_controller(controller)
        {
        }

        void release() override
        {
            // Requires an object made with new, as create() does; the pointer is dead once this
            // returns.
            delete this;
        }

        void on_tiled_frame_begin(const Frame* frame) override
        {
            m_controller->add_on_tiled_frame_begin_callback(frame);
        }

        void on_tiled_frame_end(const Frame* frame) override
        {
            m_controller->add_on_tiled_frame_end_callback(frame);
        }

        void on_tile_begin(
            const Frame*        frame,
            const std::size_t   tile_x,
            const std::size_t   tile_y) override
        {
            m_controller->add_on_tile_begin_callback(frame, tile_x, tile_y);
        }

        void on_tile_end(
            const Frame*        frame,
            const std::size_t   tile_x,
            const std::size_t   tile_y) override
        {
            // Returns once the event is queued, possibly after waiting for a delivery in progress.
            // The final callback hears of the tile later.
            m_controller->add_on_tile_end_callback(frame, tile_x, tile_y);
        }

        void on_progressive_frame_update(const Frame* frame) override
        {
            m_controller->add_on_progressive_frame_update_callback(frame);
        }

      private:
        SerialRendererController* m_controller;
    };
}

SerialTileCallbackFactory::SerialTileCallbackFactory(SerialRendererController* controller)
  : m_controller(controller)
{
}

void SerialTileCallbackFactory::release()
{
    // Callbacks already created keep working, since each has its own copy of the controller
    // pointer.
    delete this;
}

ITileCallback* SerialTileCallbackFactory::create()
{
    // The caller takes over the callback and ends it with release().
    return new SerialTileCallback(m_controller);
}

}   // namespace renderer
