#include "foundation/core/exceptions/stringexception.h"

#include "foundation/core/exceptions/fixedbuffer.h"
#include "foundation/platform/snprintf.h"

namespace foundation
{

StringException::StringException()
{
    m_string[0] = '\0';
    m_string[StringCapacity - 1] = '\0';
}

StringException::StringException(const char* message, const char* string)
{
    // Room for both full buffers and the separator, so the cut happens only once, below.
    char composed[MessageCapacity + StringCapacity + 2];
    portable_snprintf(composed, sizeof(composed), "%s: %s", message, string);
    set_message(composed);

    copy_to_fixed_buffer(m_string, StringCapacity, string);
}

const char* StringException::get_string() const
{
    return m_string;
}

}   // namespace foundation
