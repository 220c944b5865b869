#include "renderer/modeling/entity/entitymessagecontext.h"

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/string.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    std::string entity_message(const char* pattern, const char* kind, const Entity* entity)
    {
        return format(pattern, kind, entity->get_path().c_str());
    }
}

EntityDefMessageContext::EntityDefMessageContext(const char* kind, const Entity* entity)
  : MessageContext(entity_message("while defining {0} \"{1}\": ", kind, entity).c_str())
{
}

OnRenderBeginMessageContext::OnRenderBeginMessageContext(const char* kind, const Entity* entity)
  : MessageContext(entity_message("while preparing {0} \"{1}\" for rendering: ", kind, entity).c_str())
{
}

OnFrameBeginMessageContext::OnFrameBeginMessageContext(const char* kind, const Entity* entity)
  : MessageContext(entity_message("while preparing {0} \"{1}\" for rendering a frame: ", kind, entity).c_str())
{
}

}   // namespace renderer
