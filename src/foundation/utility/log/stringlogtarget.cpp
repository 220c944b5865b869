#include "foundation/utility/log/stringlogtarget.h"

#include <cstring>
#include <string>

namespace foundation
{

struct StringLogTarget::Impl
{
    std::string m_str;
};

StringLogTarget::StringLogTarget()
  : impl(new Impl())
{
}

StringLogTarget::~StringLogTarget() = default;

void StringLogTarget::release()
{
    delete this;
}

void StringLogTarget::write(
    const LogMessage::Category  category,
    const char*                 file,
    const std::size_t           line,
    const char*                 header,
    const char*                 message)
{
    const char* begin = message;

    while (true)
    {
        const char* end = std::strchr(begin, '\n');

        impl->m_str += header;
        if (end != nullptr)
            impl->m_str.append(begin, end);
        else impl->m_str += begin;
        impl->m_str += '\n';

        if (end == nullptr)
            break;

        begin = end + 1;
    }
}

const char* StringLogTarget::get_string() const
{
    return impl->m_str.c_str();
}

StringLogTarget* create_string_log_target()
{
    return new StringLogTarget();
}

}   // namespace foundation
