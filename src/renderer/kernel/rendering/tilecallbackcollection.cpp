/*
 * Fans each tile event out to a list of callbacks, so that code written for one callback can drive
 * several. The factory collects other factories through insert(); each create() then asks every
 * one of them for a callback and hands the results to a new collection. The collection keeps raw
 * pointers and forwards events in the calling thread, one member after another.
 */
#include "renderer/kernel/rendering/tilecallbackcollection.h"

#include <cstddef>
#include <vector>

namespace renderer
{

namespace
{
    class TileCallbackCollection
      : public ITileCallback
    {
      public:
        void release() override
        {
            // Members go first, since the list that names them dies with this object.
            for (ITileCallback* callback : m_callbacks)
                callback->release();

            // The collection comes from new in create(), so nothing may touch it after this.
            delete this;
        }

        void insert(ITileCallback* callback)
        {
            m_callbacks.push_back(callback);
        }

        void on_tiled_frame_begin(const Frame* frame) override
        {
            for (ITileCallback* callback : m_callbacks)
                callback->on_tiled_frame_begin(frame);
        }

        void on_tiled_frame_end(const Frame* frame) override
        {
            for (ITileCallback* callback : m_callbacks)
                callback->on_tiled_frame_end(frame);
        }

        void on_tile_begin(
            const Frame*        frame,
            const std::size_t   tile_x,
            const std::size_t   tile_y) override
        {
            for (ITileCallback* callback : m_callbacks)
                callback->on_tile_begin(frame, tile_x, tile_y);
        }

        void on_tile_end(
            const Frame*        frame,
            const std::size_t   tile_x,
            const std::size_t   tile_y) override
        {
            for (ITileCallback* callback : m_callbacks)
                callback->on_tile_end(frame, tile_x, tile_y);
        }

        void on_progressive_frame_update(const Frame* frame) override
        {
            for (ITileCallback* callback : m_callbacks)
                callback->on_progressive_frame_update(frame);
        }

      private:
        std::vector<ITileCallback*> m_callbacks;
    };
}

struct TileCallbackCollectionFactory::Impl
{
    // Read afresh by each create(): a factory inserted later changes only the collections made
    // after that.
    std::vector<ITileCallbackFactory*> m_factories;
};

TileCallbackCollectionFactory::TileCallbackCollectionFactory()
  : impl(new Impl())
{
}

TileCallbackCollectionFactory::~TileCallbackCollectionFactory() = default;

void TileCallbackCollectionFactory::release()
{
    delete this;
}

void TileCallbackCollectionFactory::insert(ITileCallbackFactory* factory)
{
    impl->m_factories.push_back(factory);
}

ITileCallback* TileCallbackCollectionFactory::create()
{
    TileCallbackCollection* collection = new TileCallbackCollection();

    try
    {
        for (ITileCallbackFactory* factory : impl->m_factories)
            collection->insert(factory->create());
    }
    catch (...)
    {
        // Also releases the members gathered so far: if the third factory throws, the callbacks of
        // the first two are released here before the exception goes on.
        collection->release();
        throw;
    }

    return collection;
}

}   // namespace renderer
