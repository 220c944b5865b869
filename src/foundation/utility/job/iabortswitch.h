#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// The flag that long operations poll to learn that they should stop early.
class IAbortSwitch
  : public NonCopyable
{
  public:
    virtual ~IAbortSwitch() = default;

    virtual bool is_aborted() const = 0;
};

}   // namespace foundation
