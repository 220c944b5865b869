/*
 * Stores each message inside the exception object through set_message(), so the pointer from
 * what() is valid only while that object lives.
 */
#include "foundation/core/exceptions/exception.h"

#include "foundation/core/exceptions/fixedbuffer.h"

namespace foundation
{

Exception::Exception()
{
    set_message("foundation::Exception");
}

Exception::Exception(const char* message)
{
    set_message(message);
}

const char* Exception::what() const noexcept
{
    return m_message;
}

void Exception::set_message(const char* message)
{
    copy_to_fixed_buffer(m_message, MessageCapacity, message);
}

}   // namespace foundation
