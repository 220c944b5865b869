#pragma once

#include "renderer/kernel/rendering/itilecallback.h"

namespace lanterrow { namespace studio { class RenderWidget; } }

namespace lanterrow {
namespace studio {

//
// Makes the tile callbacks that draw a render into a render widget. Each callback draws
// under the widget's lock on the library's thread and asks the GUI thread for a repaint
// by a queued signal. The widget must outlive the factory and its callbacks.
//

class QtTileCallbackFactory
  : public renderer::ITileCallbackFactory
{
  public:
    explicit QtTileCallbackFactory(RenderWidget* render_widget);

    void release() override;

    renderer::ITileCallback* create() override;

  private:
    RenderWidget* m_render_widget;
};

}   // namespace studio
}   // namespace lanterrow
