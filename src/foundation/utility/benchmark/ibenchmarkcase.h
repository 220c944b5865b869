#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// One benchmark case: run() performs one repetition of the measured work.
class IBenchmarkCase
  : public NonCopyable
{
  public:
    virtual ~IBenchmarkCase() = default;

    virtual const char* get_name() const = 0;

    virtual void run() = 0;
};

}   // namespace foundation
