/*
 * Heap-allocated callbacks and their factory: each create() news a separate object, and release()
 * deletes the one it is called on.
 */
#include "renderer/kernel/rendering/nulltilecallback.h"

namespace renderer
{

void NullTileCallback::release()
{
    delete this;
}

void NullTileCallbackFactory::release()
{
    delete this;
}

ITileCallback* NullTileCallbackFactory::create()
{
    return new NullTileCallback();
}

}   // namespace renderer
