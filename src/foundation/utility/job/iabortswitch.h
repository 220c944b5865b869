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

// True when there is a switch and it is set.
inline bool is_aborted(const IAbortSwitch* abort_switch)
{
    return abort_switch != nullptr && abort_switch->is_aborted();
}

}   // namespace foundation
