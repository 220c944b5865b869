#pragma once

#include "foundation/utility/log/ilogtarget.h"

#include <cstdio>

namespace foundation
{

// Base of the targets that write to a standard I/O stream.
class FileLogTargetBase
  : public ILogTarget
{
  protected:
    // Writes every line of the message behind the same header.
    void write_message(
        std::FILE*                  file,
        const LogMessage::Category  category,
        const char*                 header,
        const char*                 message) const;
};

}   // namespace foundation
