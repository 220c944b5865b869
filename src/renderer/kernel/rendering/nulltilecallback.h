#pragma once

#include "renderer/kernel/rendering/tilecallbackbase.h"

namespace renderer
{

// A tile callback that ignores every event. Keeps no state, so it needs no lock.
class NullTileCallback
  : public TileCallbackBase
{
  public:
    void release() override;
};

// Makes a new null callback at each create().
class NullTileCallbackFactory
  : public ITileCallbackFactory
{
  public:
    void release() override;

    ITileCallback* create() override;
};

}   // namespace renderer
