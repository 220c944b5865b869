#pragma once

#include "renderer/kernel/rendering/itilecallback.h"

#include <memory>

namespace renderer
{

//
// Makes callbacks that forward every event to one callback of each inserted factory,
// in insertion order. The factories are not owned: they must outlive this factory and
// every callback it made. A collection callback owns its member callbacks and releases
// them, in insertion order, when it is released.
//

class TileCallbackCollectionFactory
  : public ITileCallbackFactory
{
  public:
    TileCallbackCollectionFactory();

    ~TileCallbackCollectionFactory() override;

    void release() override;

    void insert(ITileCallbackFactory* factory);

    ITileCallback* create() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
