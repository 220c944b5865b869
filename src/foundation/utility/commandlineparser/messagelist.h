#pragma once

#include "foundation/utility/log/logmessage.h"

#include <memory>

namespace foundation { class Logger; }

namespace foundation
{

// Messages formatted now and written to a logger later.
class MessageList
{
  public:
    MessageList();
    MessageList(const MessageList& rhs);
    MessageList& operator=(const MessageList& rhs);
    ~MessageList();

    // The text is cut to 4095 characters. Outside text must go through "%s".
    void add(const LogMessage::Category category, const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // Writes every message, in order, with its category.
    void print(Logger& logger) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
