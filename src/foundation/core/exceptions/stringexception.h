#pragma once

#include "foundation/core/exceptions/exception.h"

#include <cstddef>

namespace foundation
{

// An exception about a named subject (a key, a file, an entity): handlers read the
// subject back to name it in their own messages.
class StringException
  : public Exception
{
  public:
    static constexpr std::size_t StringCapacity = 2048;

    // The message is "foundation::Exception", the string is empty.
    StringException();

    // The message is "<message>: <string>"; both it and the string are cut after 2047 characters.
    StringException(const char* message, const char* string);

    const char* get_string() const;

  private:
    char m_string[StringCapacity];
};

}   // namespace foundation
