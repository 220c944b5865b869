#pragma once

#include "renderer/utility/messagecontext.h"

namespace renderer { class Entity; }

namespace renderer
{

//
// Message contexts that name an entity by its kind (for example "assembly instance")
// and its path.
//

// "while defining <kind> "<path>": "
class EntityDefMessageContext
  : public MessageContext
{
  public:
    EntityDefMessageContext(const char* kind, const Entity* entity);
};

// "while preparing <kind> "<path>" for rendering: "
class OnRenderBeginMessageContext
  : public MessageContext
{
  public:
    OnRenderBeginMessageContext(const char* kind, const Entity* entity);
};

// "while preparing <kind> "<path>" for rendering a frame: "
class OnFrameBeginMessageContext
  : public MessageContext
{
  public:
    OnFrameBeginMessageContext(const char* kind, const Entity* entity);
};

}   // namespace renderer
