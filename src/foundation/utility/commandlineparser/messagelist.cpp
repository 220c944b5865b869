/*
 * Messages are formatted as they are added and stored as text with their category, so the
 * arguments need not outlive the call to add(). Copies duplicate the stored messages, and printing
 * leaves the list unchanged.
 */
#include "foundation/utility/commandlineparser/messagelist.h"

#include "foundation/platform/snprintf.h"
#include "foundation/utility/log/logger.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace foundation
{

struct MessageList::Impl
{
    struct Message
    {
        LogMessage::Category    m_category;
        std::string             m_text;
    };

    std::vector<Message> m_messages;
};

MessageList::MessageList()
  : impl(new Impl())
{
}

MessageList::MessageList(const MessageList& rhs)
  : impl(new Impl(*rhs.impl))
{
}

MessageList& MessageList::operator=(const MessageList& rhs)
{
    *impl = *rhs.impl;
    return *this;
}

MessageList::~MessageList() = default;

void MessageList::add(const LogMessage::Category category, const char* format, ...)
{
    char message[4096];
    // Keeps the buffer a valid string even if formatting writes nothing.
    message[0] = '\0';

    va_list args;
    va_start(args, format);
    portable_vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    impl->m_messages.push_back(Impl::Message{ category, message });
}

void MessageList::print(Logger& logger) const
{
    // The stored text goes through "%s" because a percent sign in it must not be formatted again.
    for (const Impl::Message& message : impl->m_messages)
        logger.write(message.m_category, __FILE__, __LINE__, "%s", message.m_text.c_str());
}

}   // namespace foundation
