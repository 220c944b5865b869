#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class IBenchmarkCase; }

namespace foundation
{

class IBenchmarkCaseFactory
  : public NonCopyable
{
  public:
    virtual ~IBenchmarkCaseFactory() = default;

    // The name of the cases it makes.
    virtual const char* get_name() const = 0;

    // The caller owns the new case.
    virtual IBenchmarkCase* create() = 0;
};

}   // namespace foundation
