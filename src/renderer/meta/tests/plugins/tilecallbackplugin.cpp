//
// A display plug-in for the display suite: it makes a tile-callback factory that counts
// its releases and remembers the parameters it was given. The suite keeps the library
// open, so the state outlives each load.
//

#include "renderer/kernel/rendering/itilecallback.h"

namespace renderer { class ParamArray; }

extern "C"
{
    struct TileCallbackPluginState
    {
        int                         create_count;
        int                         release_count;
        const renderer::ParamArray* params;
    };
}

namespace
{
    TileCallbackPluginState g_state = { 0, 0, nullptr };

    class CountingTileCallbackFactory
      : public renderer::ITileCallbackFactory
    {
      public:
        void release() override
        {
            ++g_state.release_count;
            delete this;
        }

        // The suite never renders.
        renderer::ITileCallback* create() override
        {
            return nullptr;
        }
    };
}

extern "C"
{
    TileCallbackPluginState* tile_callback_plugin_state()
    {
        return &g_state;
    }

    renderer::ITileCallbackFactory* create_tile_callback_factory(const renderer::ParamArray* params)
    {
        ++g_state.create_count;
        g_state.params = params;
        return new CountingTileCallbackFactory();
    }
}
