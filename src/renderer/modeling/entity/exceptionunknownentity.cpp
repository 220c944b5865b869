#include "renderer/modeling/entity/exceptionunknownentity.h"

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

namespace
{
    std::string context_path(const Entity* context)
    {
        return context != nullptr ? context->get_path().c_str() : "";
    }

    std::string message_prefix(const Entity* context)
    {
        return context != nullptr
            ? format("while defining \"{0}\": unknown entity", context_path(context))
            : "unknown entity";
    }
}

ExceptionUnknownEntity::ExceptionUnknownEntity(const char* name, const Entity* context)
  : StringException(message_prefix(context).c_str(), name)
  , m_context_path(context_path(context))
{
}

const char* ExceptionUnknownEntity::get_context_path() const
{
    return m_context_path.c_str();
}

}   // namespace renderer
