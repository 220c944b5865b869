/*
 * Keeps log messages as text in memory: each write appends to one string, which the accessor
 * exposes without copying it.
 */
#include "foundation/utility/log/stringlogtarget.h"

#include "foundation/utility/string.h"

#include <string>
#include <vector>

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
    // Requires an object made with new; pointers from get_string() die with it.
    delete this;
}

void StringLogTarget::write(
    const LogMessage::Category  category,
    const char*                 file,
    const std::size_t           line,
    const char*                 header,
    const char*                 message)
{
    std::vector<std::string> lines;
    split(message, "\n", lines);

    // Every line gets its own header: header "H | " with message "a\nb" appends "H | a\nH | b\n".
    for (const std::string& line : lines)
    {
        impl->m_str += header;
        impl->m_str += line;
        impl->m_str += '\n';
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
