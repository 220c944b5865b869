#pragma once

#include "foundation/core/exceptions/stringexception.h"

#include <string>

namespace renderer { class Entity; }

namespace renderer
{

//
// Thrown when an entity named by another one cannot be found. The exception's string
// is the unknown name; the context path is the path of the entity that named it,
// empty when none was given.
//

class ExceptionUnknownEntity
  : public foundation::StringException
{
  public:
    explicit ExceptionUnknownEntity(const char* name, const Entity* context = nullptr);

    const char* get_context_path() const;

  private:
    std::string m_context_path;
};

}   // namespace renderer
