#pragma once

#include "renderer/kernel/rendering/itilecallback.h"

namespace renderer { class SerialRendererController; }

namespace renderer
{

//
// Makes tile callbacks that queue every event on a serial renderer controller, which
// delivers them on the thread that drives the render. The controller is not owned and
// must outlive the factory and its callbacks.
//

class SerialTileCallbackFactory
  : public ITileCallbackFactory
{
  public:
    explicit SerialTileCallbackFactory(SerialRendererController* controller);

    void release() override;

    ITileCallback* create() override;

  private:
    SerialRendererController* m_controller;
};

}   // namespace renderer
