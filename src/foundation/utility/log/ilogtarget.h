#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/log/logmessage.h"

#include <cstddef>

namespace foundation
{

// Receives the messages a logger lets through, as an evaluated header and message.
// A logger calls its targets under its own lock; a target must never log into it.
class ILogTarget
  : public IUnknown
{
  public:
    virtual void write(
        const LogMessage::Category  category,
        const char*                 file,
        const std::size_t           line,
        const char*                 header,
        const char*                 message) = 0;
};

}   // namespace foundation
